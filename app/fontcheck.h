// Reading a found font file and checking that Dear ImGui's builder can load it, so a file that is
// too large or not a font is skipped before it reaches the atlas, where either would abort.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vorbix {

// The largest font file taken. Dear ImGui holds a font's size in an int, so 2 GiB would overflow it,
// and every atlas keeps a copy of each font; the largest CJK collections in use are 20 to 30 MB.
inline constexpr std::uintmax_t fontlimit = std::uintmax_t(64) << 20;

// The bytes of a regular file of at most fontlimit bytes, read whole; nothing for a larger file, a
// folder, a device or a file that cannot be read. A larger file is never opened.
std::optional<std::vector<unsigned char>> readfont(const std::filesystem::path &path);

// The check Dear ImGui's build makes (face 0 of the file, then stb_truetype's init), which aborts there.
bool loadable(const std::vector<unsigned char> &data);

}  // namespace vorbix
