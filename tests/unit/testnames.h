// Readable names of parameterised tests: a case's label with every character GoogleTest does not
// allow in a name made an underscore.
#pragma once

#include <string>
#include <string_view>

namespace vorbix::tests {

inline std::string testname(std::string_view label)
{
    std::string name;
    for (char ch : label) {
        const bool allowed = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        name += allowed ? ch : '_';
    }
    return name;
}

}  // namespace vorbix::tests
