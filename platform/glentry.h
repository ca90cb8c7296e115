// OpenGL entry points: the check that every OpenGL 3.2 core function can be found.
#pragma once

#include <functional>
#include <span>
#include <string>

namespace vorbix {

// The OpenGL 3.2 core-profile command names, sorted byte-wise.
std::span<const char *const> gl32functions();

using Gllookup = std::function<void *(const char *name)>;

// The first name (in the order above) that lookup cannot find, or "" when all are found.
std::string firstmissing(const Gllookup &lookup);

// The platform's lookup: GLFW's on Linux, wglGetProcAddress then opengl32.dll on Windows.
Gllookup platformlookup();

}  // namespace vorbix
