// The OpenGL entry-point lookup through GLFW, for the window's current context.
#include "platform/glentry.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace vorbix {

// On GLX this never returns null, even for unknown names; on other back ends null means missing.
Gllookup platformlookup()
{
    return [](const char *name) -> void * { return reinterpret_cast<void *>(glfwGetProcAddress(name)); };
}

}  // namespace vorbix
