// The free fonts the look's tests and benchmark stand in for the system's, read as the lookup reads them.
#pragma once

#include "app/fontcheck.h"
#include "app/fontlookup.h"

namespace vorbix {

// Empty data when the file cannot be read.
inline Fontfile testfont(const char *stem, const char *path)
{
    return {stem, path, readfont(path).value_or(std::vector<unsigned char>())};
}

}  // namespace vorbix
