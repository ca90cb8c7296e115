// The ten error codes of GLFW 3.3 and their names; only the library's header is used.
#include "ui/errornames.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace vorbix::ui {

const char *errorname(int code)
{
    switch (code) {
    case GLFW_NOT_INITIALIZED: return "NotInitialized";
    case GLFW_NO_CURRENT_CONTEXT: return "NoCurrentContext";
    case GLFW_INVALID_ENUM: return "InvalidEnum";
    case GLFW_INVALID_VALUE: return "InvalidValue";
    case GLFW_OUT_OF_MEMORY: return "OutOfMemory";
    case GLFW_API_UNAVAILABLE: return "APIUnavailable";
    case GLFW_VERSION_UNAVAILABLE: return "VersionUnavailable";
    case GLFW_PLATFORM_ERROR: return "PlatformError";
    case GLFW_FORMAT_UNAVAILABLE: return "FormatUnavailable";
    case GLFW_NO_WINDOW_CONTEXT: return "NoWindowContext";
    default: return "UnknownError";
    }
}

}  // namespace vorbix::ui
