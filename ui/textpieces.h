// Splitting a long wrapped text into pieces that Dear ImGui draws one after another exactly as it
// would draw the whole: one draw of more than about 16,000 glyphs overflows its 16-bit indices.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace vorbix::ui {

inline constexpr std::size_t piecebytes = 8000;

// Where Dear ImGui ends the wrapped line that starts at begin (its word wrap), as an offset into
// the text; the text's end when the rest fits.
using Lineend = std::function<std::size_t(std::size_t begin)>;

// Pieces of at most maxbytes bytes, each beginning where a drawn line begins: after a line feed
// or after the blanks that the word wrap skips. Whatever lies between two pieces is what the
// wrap skips anyway. Valid UTF-8 in, whole characters in every piece.
std::vector<std::string_view> wrappieces(std::string_view text, const Lineend &lineend,
                                         std::size_t maxbytes = piecebytes);

}  // namespace vorbix::ui
