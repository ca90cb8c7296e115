// The recorded character set: what it starts with, what recording adds, the mark, and the glyph ranges.
#include "ui/glyphs.h"

#include <gtest/gtest.h>

using vorbix::ui::Glyphs;
using Ranges = std::vector<ImWchar>;

namespace {

Ranges defaultranges()
{
    Ranges out;
    // ImGui's ranges are pairs of first and last character ended by a zero, which stops the loop
    // and is added again after it. The table is static inside ImGui, so it outlives the temporary
    // atlas.
    for (const ImWchar *r = ImFontAtlas().GetGlyphRangesDefault(); *r; ++r)
        out.push_back(*r);
    out.push_back(0);
    return out;
}

}  // namespace

TEST(Glyphs, StartsWithPrintableAsciiButTheExclamationMark)
{
    Glyphs g;
    // True from the start, before anything is recorded, until built() is called for the first
    // time.
    EXPECT_TRUE(g.rebuilding());
    // Space to '~' is 0x20 to 0x7E, 95 characters, less the exclamation mark.
    EXPECT_EQ(g.characters().size(), 94u);
    EXPECT_EQ(g.characters().count(U'!'), 0u);
    for (char32_t c = U' '; c <= U'~'; ++c)
        if (c != U'!') {
            EXPECT_EQ(g.characters().count(c), 1u) << unsigned(c);
        }
    EXPECT_EQ(*g.characters().begin(), U' ');
    EXPECT_EQ(*g.characters().rbegin(), U'~');
    // With nothing added, the ranges are the atlas's default ones and not the 94 characters.
    EXPECT_EQ(g.ranges(), defaultranges());
}

TEST(Glyphs, TheMarkFollowsAdditionsOnly)
{
    Glyphs g;
    g.built();
    EXPECT_FALSE(g.rebuilding());
    // All of these characters are in the starting set, so nothing is added and the mark stays
    // down.
    g.record("Ask Model: oru vusk lorvane ~ {}");
    EXPECT_FALSE(g.rebuilding());
    g.record("");
    EXPECT_FALSE(g.rebuilding());
    g.record("caf\xC3\xA9");
    EXPECT_TRUE(g.rebuilding());
    g.built();
    // The accented letter was recorded before and 't' is ASCII. A repeat does not raise the mark
    // again, and the count stays at 94 + 1.
    g.record("\xC3\xA9t\xC3\xA9");
    EXPECT_FALSE(g.rebuilding());
    EXPECT_EQ(g.characters().size(), 95u);
}

TEST(Glyphs, AnyFurtherCharacterSwitchesToExactlyTheRecordedOnes)
{
    // `want` holds inclusive pairs and an ending 0. The starting set alone would be 0x20 to 0x20
    // and 0x22 to 0x7E; recording '!' (0x21) joins them into 0x20 to 0x7E.
    struct Case {
        const char *name;
        std::string text;
        std::set<char32_t> added;
        Ranges want;
    } cases[] = {
        {"the exclamation mark closes the gap", "!", {U'!'}, {0x20, 0x7E, 0}},
        {"a Latin-1 letter leaves the rest of Latin-1 out", "\xC3\xA9", {0xE9}, {0x20, 0x20, 0x22, 0x7E, 0xE9, 0xE9, 0}},
        {"neighbouring characters make one range", "\xE4\xB8\xAD\xE4\xB8\xAC\xE4\xB8\xAE",
         {0x4E2C, 0x4E2D, 0x4E2E}, {0x20, 0x20, 0x22, 0x7E, 0x4E2C, 0x4E2E, 0}},
        {"U+0000 is recorded but never in the ranges", std::string("a\0b", 3), {0}, {0x20, 0x20, 0x22, 0x7E, 0}},
        {"characters above U+FFFF are recorded but cannot be in the ranges", "\xF0\x9F\x98\x80", {0x1F600},
         {0x20, 0x20, 0x22, 0x7E, 0}},
        {"each bad byte is one U+FFFD and swallows nothing", "\xE2!\xFF", {0xFFFD, U'!'},
         {0x20, 0x7E, 0xFFFD, 0xFFFD, 0}},
        {"a lone continuation byte", "\x80", {0xFFFD}, {0x20, 0x20, 0x22, 0x7E, 0xFFFD, 0xFFFD, 0}},
    };
    for (const Case &c : cases) {
        Glyphs g;
        // Lowers the starting mark, so that the one checked below can only come from record().
        g.built();
        g.record(c.text);
        EXPECT_TRUE(g.rebuilding()) << c.name;
        std::set<char32_t> added;
        // Keeps what the text added to the starting set. The exclamation mark is tested by itself
        // because it is printable ASCII yet not there at the start.
        for (char32_t ch : g.characters())
            if (ch < U' ' || ch > U'~' || ch == U'!')
                added.insert(ch);
        EXPECT_EQ(added, c.added) << c.name;
        EXPECT_EQ(g.ranges(), c.want) << c.name;
    }
}

TEST(Glyphs, RangesNeverHoldZeroBeforeTheirEnd)
{
    Glyphs g;
    // The text holds U+0000, U+0001, U+007F, U+0080, U+FFFF and U+10FFFF, the edges of what a
    // range can name. The explicit length keeps the leading zero from ending the string.
    g.record(std::string("\0\x01\x7F\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF", 13));
    Ranges r = g.ranges();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back(), 0);
    // ImGui stops reading at the first zero, so one in the middle would hide every range after it.
    for (std::size_t i = 0; i + 1 < r.size(); ++i)
        EXPECT_NE(r[i], 0) << i;
    // U+007F and U+0080 follow on from 0x7E and extend that range to 0x80. U+0000 and U+10FFFF are
    // left out.
    EXPECT_EQ(r, (Ranges{0x01, 0x01, 0x20, 0x20, 0x22, 0x80, 0xFFFF, 0xFFFF, 0}));
}
