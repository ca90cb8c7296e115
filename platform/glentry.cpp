// The OpenGL 3.2 core-profile command list and the check that a lookup finds each of its names.
#include "platform/glentry.h"

namespace vorbix {

namespace {
// Generated from the Khronos registry by scripts/glnames.py; already sorted byte-wise.
constexpr const char *const gl32names[] = {
#include "platform/gl32names.inc"
};
}  // namespace

std::span<const char *const> gl32functions() { return gl32names; }

std::string firstmissing(const Gllookup &lookup)
{
    for (const char *name : gl32names) {
        if (lookup(name) == nullptr)
            return name;
    }
    return "";
}

}  // namespace vorbix
