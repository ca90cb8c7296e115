// The recorded character set of the window and the glyph ranges the font atlas is built from.
#include "ui/glyphs.h"

#include "text/utf8.h"

namespace vorbix::ui {

namespace {

// Printable ASCII but "!": the characters recorded before anything is shown, 94 bytes of UTF-8.
// The set only grows and each of them is one byte, so it is past 94 bytes as soon as it holds more.
constexpr char32_t firstprintable = U' ', lastprintable = U'~', unrecorded = U'!';
constexpr std::size_t startcount = 94;

// ImWchar is 16 bits: a larger code point cannot be in the atlas and is drawn as the fallback glyph.
constexpr char32_t largestglyph = 0xFFFF;

}  // namespace

Glyphs::Glyphs()
{
    for (char32_t c = firstprintable; c <= lastprintable; ++c)
        if (c != unrecorded)
            set.insert(c);
}

void Glyphs::record(std::string_view text)
{
    utf8::walk(text, [this](char32_t c, std::string_view) {
        if (set.insert(c).second)
            mark = true;
    });
}

std::vector<ImWchar> Glyphs::ranges() const
{
    if (set.size() <= startcount) {
        std::vector<ImWchar> out;
        for (const ImWchar *r = ImFontAtlas().GetGlyphRangesDefault(); *r; ++r)
            out.push_back(*r);
        out.push_back(0);
        return out;
    }
    ImFontGlyphRangesBuilder builder;
    for (char32_t c : set)
        // U+0000 would end the list at once and leave the font without a glyph.
        if (c != 0 && c <= largestglyph)
            builder.AddChar(static_cast<ImWchar>(c));
    ImVector<ImWchar> built;
    builder.BuildRanges(&built);
    return std::vector<ImWchar>(built.begin(), built.end());
}

Glyphs &glyphs()
{
    static Glyphs one;
    return one;
}

}  // namespace vorbix::ui
