// The free fonts the look's tests and benchmark stand in for the system's, read whole into memory.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "app/fontlookup.h"

namespace vorbix {

inline Fontfile testfont(const char *stem, const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    return {stem, path, {text.begin(), text.end()}};
}

}  // namespace vorbix
