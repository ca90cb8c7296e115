// Long wrapped labels cut into pieces that draw exactly as the whole text would.
#include "ui/textpieces.h"

#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

using namespace vorbix::ui;

namespace {

using Wrap = std::function<std::size_t(std::string_view text, std::size_t begin)>;

// The lines Dear ImGui's text renderer draws: a wrap ends a line and skips the blanks and one
// line feed after it; a line feed inside a line starts the next one.
std::vector<std::string> drawnlines(std::string_view text, const Wrap &wrap)
{
    std::vector<std::string> lines(1);
    std::size_t s = 0, eol = std::string::npos;
    while (s < text.size()) {
        if (eol == std::string::npos) {
            eol = wrap(text, s);
            if (eol == s)
                ++eol;
        }
        if (s >= eol) {
            lines.emplace_back();
            eol = std::string::npos;
            while (s < text.size() && (text[s] == ' ' || text[s] == '\t'))
                ++s;
            if (s < text.size() && text[s] == '\n')
                ++s;
            continue;
        }
        char c = text[s++];
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// A monospace wrap of width columns at blanks, the width starting afresh after a line feed.
Wrap monospace(std::size_t width)
{
    return [width](std::string_view text, std::size_t begin) {
        std::size_t col = 0, lastblank = std::string::npos;
        for (std::size_t p = begin; p < text.size(); ++p) {
            if (text[p] == '\n') {
                col = 0;
                lastblank = std::string::npos;
                continue;
            }
            if (text[p] == ' ')
                lastblank = p;
            if (++col > width)
                return lastblank != std::string::npos && lastblank > begin ? lastblank : p;
        }
        return text.size();
    };
}

std::vector<std::string_view> cut(std::string_view text, const Wrap &wrap, std::size_t maxbytes)
{
    return wrappieces(text, [&](std::size_t b) { return wrap(text, b); }, maxbytes);
}

void expectsamedrawing(std::string_view text, const Wrap &wrap, std::size_t maxbytes)
{
    auto pieces = cut(text, wrap, maxbytes);
    std::vector<std::string> whole = drawnlines(text, wrap);
    std::vector<std::string> joined;
    const char *previousend = text.data();
    for (auto piece : pieces) {
        EXPECT_LE(piece.size(), maxbytes);
        EXPECT_GE(piece.data(), previousend) << "pieces overlap";
        previousend = piece.data() + piece.size();
        auto lines = drawnlines(piece, wrap);
        // A piece that ends in a line feed draws no empty line after it.
        if (!piece.empty() && piece.back() == '\n' && lines.back().empty())
            lines.pop_back();
        joined.insert(joined.end(), lines.begin(), lines.end());
    }
    // Blanks after the last wrap draw nothing either way.
    while (!whole.empty() && whole.back().empty())
        whole.pop_back();
    while (!joined.empty() && joined.back().empty())
        joined.pop_back();
    EXPECT_EQ(joined, whole);
}

std::string words(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i % 7 == 0 ? "lorem" : i % 3 == 0 ? "ipsum dolor" : "sit") + std::string(" ");
    return text;
}

}  // namespace

TEST(Textpieces, ShortTextIsOnePiece)
{
    std::string text = "hello world";
    auto pieces = cut(text, monospace(4), 100);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], text);
}

TEST(Textpieces, CutsOnlyWhereALineBegins)
{
    std::string manyline;
    for (int i = 0; i < 300; ++i)
        manyline += "line " + std::to_string(i) + "\n";
    std::string letters(20000, 'a');
    std::string mixed = words(400) + "\n\n" + words(50) + "   \n" + words(300);
    struct Case {
        const char *name;
        std::string text;
        std::size_t width, maxbytes;
    } cases[] = {
        {"wrapped words", words(2000), 40, 500},
        {"line feeds only", manyline, 1000, 256},
        {"one long word", letters, 33, 1000},
        {"blanks and line feeds at wraps", mixed, 25, 300},
        {"the default size", words(4000) + words(3000), 60, piecebytes},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.text.size(), c.maxbytes);
        expectsamedrawing(c.text, monospace(c.width), c.maxbytes);
    }
}

TEST(Textpieces, NeverSplitsACharacterWhenNoLineBeginsInReach)
{
    // No wrap and no line feed: the only cuts are between characters.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";  // é 日 😀
    auto nowrap = [](std::string_view t, std::size_t) { return t.size(); };
    auto pieces = cut(text, nowrap, 1000);
    std::string joined;
    for (auto piece : pieces) {
        EXPECT_LE(piece.size(), 1000u);
        EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80) << "piece starts inside a character";
        joined += piece;
    }
    EXPECT_EQ(joined, text);
}

TEST(Textpieces, MatchesDearImGuisOwnWordWrap)
{
    ImGui::CreateContext();
    ImGuiIO &io = ImGui::GetIO();
    ImFont *font = io.Fonts->AddFontDefault();
    unsigned char *pixels;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    Wrap imguiwrap = [font](std::string_view text, std::size_t begin) {
        const char *base = text.data();
        return static_cast<std::size_t>(
            font->CalcWordWrapPositionA(1.0f, base + begin, base + text.size(), 380.0f) - base);
    };
    std::string text = words(3000) + "\n" + std::string(9000, 'x') + " end\n" + words(1000);
    expectsamedrawing(text, imguiwrap, piecebytes);
    ImGui::DestroyContext();
}
