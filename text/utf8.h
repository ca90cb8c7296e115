// The program's one UTF-8 walk: code points of a byte string, where every byte that does not
// begin a complete, shortest-form sequence of a non-surrogate code point up to U+10FFFF counts
// as one U+FFFD and decoding goes on at the next byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorbix::utf8 {

inline constexpr char32_t replacement = 0xFFFD;

struct Step {
    char32_t codepoint;  // U+FFFD for a bad byte
    std::size_t length;  // bytes taken from the text, at least 1
};

// The character that starts at text[pos]; pos < text.size().
Step next(std::string_view text, std::size_t pos);

// The UTF-8 form of a code point (a surrogate or a value above U+10FFFF gives U+FFFD's form).
std::string encode(char32_t codepoint);

// Number of characters the walk finds.
std::size_t count(std::string_view text);

// Bytes of the last character of a valid UTF-8 text; 0 for the empty text.
std::size_t lastlength(std::string_view text);

// What a label shows: the text up to its first NUL, re-encoded by the walk, so it is valid UTF-8.
std::string display(std::string_view text);

// Calls f(codepoint, bytes) for each character in order; bytes is the slice of the text it took.
template <class F>
void walk(std::string_view text, F &&f)
{
    for (std::size_t pos = 0; pos < text.size();) {
        Step s = next(text, pos);
        f(s.codepoint, text.substr(pos, s.length));
        pos += s.length;
    }
}

}  // namespace vorbix::utf8
