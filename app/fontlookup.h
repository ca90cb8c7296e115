// Finding the system fonts by the stems of their file names, once per run before the window exists.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vorbix {

struct Fontfile {
    std::string stem;                 // the stem that found it
    std::filesystem::path path;       // the file found
    std::vector<unsigned char> data;  // its bytes, checked to be a font Dear ImGui can load
};

// The stems in lookup order; the later fonts are merged into the first one added.
inline constexpr const char *fontstems[] = {"Calibri", "MSYH", "MSGOTHIC", "MALGUNSL"};

// Where the lookup looks; the program passes the process's own, tests temporary folders.
struct Fontplaces {
    std::filesystem::path workdir;  // an entry named exactly by the stem wins
    std::string windir;             // "" when the variable is unset
    std::string localappdata;
};

Fontplaces processfontplaces();

// The path a stem finds, or empty when it finds nothing.
std::filesystem::path findfont(const std::string &stem, const Fontplaces &places);

// Every stem in order; a file that cannot be read or is not a loadable font adds nothing.
std::vector<Fontfile> lookupfonts(const Fontplaces &places);

}  // namespace vorbix
