// The UTF-8 walk: decoding one character at a time, encoding, and the helpers built on them.
#include "text/utf8.h"

namespace vorbix::utf8 {

namespace {

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Step next(std::string_view text, std::size_t pos)
{
    const Step bad{replacement, 1};
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return {lead, 1};

    std::size_t length;
    char32_t codepoint;
    char32_t lowest;  // below this the form is overlong
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codepoint = lead & 0x1F;
        lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codepoint = lead & 0x0F;
        lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codepoint = lead & 0x07;
        lowest = 0x10000;
    } else {
        return bad;  // a continuation byte or 0xF8..0xFF
    }

    if (text.size() - pos < length)
        return bad;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!continuation(byte))
            return bad;
        codepoint = (codepoint << 6) | (byte & 0x3F);
    }
    if (codepoint < lowest || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF))
        return bad;
    return {codepoint, length};
}

std::string encode(char32_t codepoint)
{
    if (codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF))
        codepoint = replacement;
    std::string out;
    if (codepoint < 0x80) {
        out += static_cast<char>(codepoint);
    } else if (codepoint < 0x800) {
        out += static_cast<char>(0xC0 | (codepoint >> 6));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codepoint >> 12));
        out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codepoint >> 18));
        out += static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    }
    return out;
}

std::size_t count(std::string_view text)
{
    std::size_t n = 0;
    walk(text, [&n](char32_t, std::string_view) { ++n; });
    return n;
}

std::size_t lastlength(std::string_view text)
{
    // The last character begins at the last non-continuation byte among the final four; checking it
    // with next() keeps the answer the walk's own even for bad bytes, at constant cost.
    std::size_t length = 0;
    while (length < text.size() && length < 4) {
        ++length;
        if (!continuation(static_cast<unsigned char>(text[text.size() - length])))
            return next(text, text.size() - length).length == length ? length : 1;
    }
    return length == 0 ? 0 : 1;
}

std::string display(std::string_view text)
{
    const std::string_view shown = text.substr(0, text.find('\0'));
    std::string out;
    out.reserve(shown.size());
    walk(shown, [&out](char32_t codepoint, std::string_view) { out += encode(codepoint); });
    return out;
}

}  // namespace vorbix::utf8
