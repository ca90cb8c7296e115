// The OpenGL entry-point lookup on Windows: wglGetProcAddress, then the exports of opengl32.dll.
#include "platform/glentry.h"

#include <cstdint>
#include <windows.h>

namespace vorbix {

namespace {
// wglGetProcAddress answers with these instead of null for functions the driver leaves to opengl32.dll.
bool notfound(PROC proc)
{
    const auto value = reinterpret_cast<std::intptr_t>(proc);
    return value == 0 || value == 1 || value == 2 || value == 3 || value == -1;
}

HMODULE opengl32()
{
    static const HMODULE module = LoadLibraryExW(L"opengl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module;
}
}  // namespace

Gllookup platformlookup()
{
    return [](const char *name) -> void * {
        PROC proc = wglGetProcAddress(name);
        if (notfound(proc))
            proc = opengl32() ? GetProcAddress(opengl32(), name) : nullptr;
        return reinterpret_cast<void *>(proc);
    };
}

}  // namespace vorbix
