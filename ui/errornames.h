// Names of the window library's error codes, as the start-up failure line shows them. Pure logic.
#pragma once

namespace vorbix::ui {

// "APIUnavailable" for GLFW_API_UNAVAILABLE and so on; "UnknownError" for a code GLFW 3.3 lacks.
const char *errorname(int code);

}  // namespace vorbix::ui
