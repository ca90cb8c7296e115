// Opening an address with ShellExecuteW, from shell32.dll loaded out of the system directory only.
#include "platform/shell.h"

#include <climits>
#include <cstdint>
#include <string>
#include <windows.h>

namespace vorbix {

namespace {
using Shellexecute = HINSTANCE(WINAPI *)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

// ShellExecuteW reports success with a value above this one.
constexpr std::intptr_t lastfailure = 32;

// Loaded on first use and looked up by name, so no other folder can supply shell32.dll.
Shellexecute shellexecute()
{
    static const Shellexecute function = [] {
        HMODULE shell32 = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (shell32 == nullptr)
            return Shellexecute{};
        // Through the generic function pointer type, which converts to any other without a warning.
        return reinterpret_cast<Shellexecute>(reinterpret_cast<void (*)()>(GetProcAddress(shell32, "ShellExecuteW")));
    }();
    return function;
}

// Invalid UTF-8 becomes U+FFFD; false when the text is too long to convert.
bool widen(const std::string &text, std::wstring &wide)
{
    wide.clear();
    if (text.empty())
        return true;
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length) == length;
}
}  // namespace

bool shellopen(const std::string &address)
{
    std::wstring wide;
    Shellexecute open = shellexecute();
    if (open == nullptr || !widen(address, wide))
        return false;
    HINSTANCE result = open(nullptr, nullptr, wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<std::intptr_t>(result) > lastfailure;
}

}  // namespace vorbix
