// Long wrapped labels cut into pieces that draw exactly as the whole text would, and cut again
// only where the text changed.
#include "ui/textpieces.h"

#include <string>

#include "text/utf8.h"
#include "ui/displaycopy.h"
#include "drawframes.h"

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

Lineend over(std::string_view text, const Wrap &wrap)
{
    return [text, wrap](std::size_t begin, std::size_t end) { return wrap(text.substr(0, end), begin); };
}

std::vector<std::string_view> cut(std::string_view text, const Wrap &wrap, std::size_t maxbytes)
{
    return wrappieces(text, over(text, wrap), maxbytes);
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

// Feeds the texts one after another through the display copy and the layout, as a label does, and
// checks after each that the pieces are those of a fresh split of the copy and that those reported
// unchanged are the first ones of the text before. Gives how many pieces were reused in all.
std::size_t expectsameasfresh(const std::vector<std::string> &texts, const Wrap &wrap, std::size_t maxbytes)
{
    Displaycopy copy;
    Piecelayout layout(maxbytes);
    std::vector<Piecelayout::Piece> before;
    std::size_t reused = 0;
    for (std::size_t step = 0; step < texts.size(); ++step) {
        SCOPED_TRACE("text " + std::to_string(step) + " of " + std::to_string(texts.size()));
        const Displaycopy::Change change = copy.update(texts[step]);
        const std::string &shown = copy.shown();
        EXPECT_EQ(shown, vorbix::utf8::display(texts[step]));
        const std::size_t unchanged = layout.update(shown, change.same, change.stable, over(shown, wrap));
        const std::vector<Piecelayout::Piece> &pieces = layout.pieces();
        EXPECT_LE(unchanged, std::min(before.size(), pieces.size()));
        for (std::size_t i = 0; i < unchanged && i < before.size() && i < pieces.size(); ++i)
            EXPECT_TRUE(pieces[i].begin == before[i].begin && pieces[i].end == before[i].end) << "piece " << i;
        const std::vector<std::string_view> fresh = cut(shown, wrap, maxbytes);
        if (pieces.size() != fresh.size()) {
            ADD_FAILURE() << pieces.size() << " pieces, a fresh split has " << fresh.size();
            return reused;
        }
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            const auto begin = static_cast<std::size_t>(fresh[i].data() - shown.data());
            if (pieces[i].begin != begin || pieces[i].end != begin + fresh[i].size()) {
                ADD_FAILURE() << "piece " << i << " is " << pieces[i].begin << ".." << pieces[i].end << ", fresh "
                              << begin << ".." << begin + fresh[i].size();
                return reused;
            }
        }
        before = pieces;
        reused += unchanged;
    }
    return reused;
}

// The text as it grows at its end, step bytes at a time (a step may end inside a character).
std::vector<std::string> growing(const std::string &text, std::size_t step)
{
    std::vector<std::string> out;
    for (std::size_t n = step; n < text.size() + step; n += step)
        out.push_back(text.substr(0, std::min(n, text.size())));
    return out;
}

}  // namespace

TEST(Textpieces, GrowingTextSplitsAsAFreshOne)
{
    std::string manyline;
    for (int i = 0; i < 200; ++i)
        manyline += "line " + std::to_string(i) + (i % 5 ? "\n" : "\n\n");
    std::string wide;
    for (int i = 0; i < 400; ++i)
        wide += i % 9 == 0 ? "\xC3\xA9t\xC3\xA9 " : i % 4 == 0 ? "\xE6\x97\xA5\xE6\x9C\xAC " : "\xF0\x9F\x98\x80x ";
    std::string broken = words(200);
    for (std::size_t i = 7; i < broken.size(); i += 41)
        broken[i] = i % 2 ? '\xE6' : '\x97';  // bad bytes and cut sequences among the words
    std::string blanks = words(150) + "      \n\n   \t" + words(100) + "\n" + std::string(700, ' ') + words(100);
    struct Case {
        const char *name;
        std::string text;
        std::size_t width, maxbytes, step;
        bool reuses;  // Dear ImGui finds the lines of a text that never wraps in one search to its end
    } cases[] = {
        {"words a byte at a time", words(300), 40, 500, 1, true},
        {"words in answers of 200 bytes", words(3000), 60, 2000, 200, true},
        {"line feeds that never wrap", manyline, 1000, 256, 3, false},
        {"one long word", std::string(5000, 'a'), 33, 1000, 7, true},
        {"characters of two to four bytes", wide, 30, 700, 1, true},
        {"bad bytes", broken, 25, 400, 1, true},
        {"blanks and line feeds at wraps", blanks, 25, 300, 2, true},
        {"a NUL", words(100) + std::string(1, '\0') + words(100), 20, 200, 5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.text.size(), c.maxbytes);
        const std::vector<std::string> texts = growing(c.text, c.step);
        const std::size_t reused = expectsameasfresh(texts, monospace(c.width), c.maxbytes);
        if (c.reuses) {
            EXPECT_GT(reused, 0u) << "nothing was kept from one text to the next";
        }
    }
}

TEST(Textpieces, ChangedTextSplitsAsAFreshOne)
{
    const std::string text = words(400);
    std::vector<std::string> shrinking;  // as Clear takes one character after another
    for (std::size_t n = text.size(); n + 300 > text.size(); --n)
        shrinking.push_back(text.substr(0, n));
    std::string middle = text;
    middle[middle.size() / 2] = '\n';
    struct Case {
        const char *name;
        std::vector<std::string> texts;
        bool reuses;  // the lines before the change stay
    } cases[] = {
        {"shortened at its end", shrinking, true},
        {"changed in the middle", {text, middle, text}, true},
        {"replaced by another", {text, words(50) + text}, false},
        {"emptied and grown again", {text, "", text.substr(0, 100), text}, false},
        {"cut inside a character",
         {text + "\xE6\x97\xA5" + text, text + "\xE6\x97", text + "\xE6\x97\xA5" + text},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t reused = expectsameasfresh(c.texts, monospace(30), 500);
        if (c.reuses) {
            EXPECT_GT(reused, 0u) << "nothing was kept before the change";
        }
    }
}

TEST(Textpieces, ClearedLayoutSplitsForANewWrap)
{
    // Another width or font: the caller clears, and the same text splits as it does afresh.
    const std::string text = words(1000);
    Displaycopy copy;
    const Displaycopy::Change change = copy.update(text);
    Piecelayout layout(500);
    layout.update(copy.shown(), change.same, change.stable, over(copy.shown(), monospace(40)));
    const std::vector<Piecelayout::Piece> wide = layout.pieces();
    layout.clear();
    EXPECT_EQ(layout.update(copy.shown(), copy.shown().size(), change.stable, over(copy.shown(), monospace(13))), 0u);
    const std::vector<std::string_view> fresh = cut(copy.shown(), monospace(13), 500);
    auto ends = [](const std::vector<Piecelayout::Piece> &pieces) {
        std::vector<std::size_t> out;
        for (const Piecelayout::Piece &p : pieces)
            out.push_back(p.end);
        return out;
    };
    std::vector<std::size_t> freshends;
    for (std::string_view piece : fresh)
        freshends.push_back(static_cast<std::size_t>(piece.data() - copy.shown().data()) + piece.size());
    EXPECT_EQ(ends(layout.pieces()), freshends);
    EXPECT_NE(ends(wide), freshends);
}

TEST(Displaycopy, FollowsTheTextAsItGrowsAndChanges)
{
    // Each text is compared with utf8::display of it; the bytes reported same and stable hold.
    std::string valid = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\xEF\xBF\xBD z";
    std::string bad = "x\xE6\x97y\x80\xFF\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80w";
    struct Case {
        const char *name;
        std::vector<std::string> texts;
    } cases[] = {
        {"valid characters a byte at a time", growing(valid + valid, 1)},
        {"bad bytes a byte at a time", growing(bad + valid + bad, 1)},
        {"a NUL, then more", growing("ab\xE6\x97" + std::string(1, '\0') + "cd\xE6", 1)},
        {"shortened a byte at a time",
         [&] {
             std::vector<std::string> out = growing(valid + bad, 1);
             out.insert(out.end(), out.rbegin(), out.rend());
             return out;
         }()},
        {"changed before a NUL", {"ab" + std::string(1, '\0') + "c", "xb" + std::string(1, '\0') + "c", "xb"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Displaycopy copy;
        std::string before;
        // Each text and the stable start of its copy, which every text that extends it shows too.
        std::vector<std::pair<std::string, std::string>> stableparts;
        for (const std::string &text : c.texts) {
            SCOPED_TRACE(::testing::PrintToString(text));
            const Displaycopy::Change change = copy.update(text);
            const std::string shown = vorbix::utf8::display(text);
            ASSERT_EQ(copy.shown(), shown);
            ASSERT_LE(change.same, std::min(before.size(), shown.size()));
            EXPECT_EQ(shown.substr(0, change.same), before.substr(0, change.same));
            ASSERT_LE(change.stable, shown.size());
            for (const auto &[source, part] : stableparts) {
                if (text.starts_with(source)) {
                    EXPECT_TRUE(shown.starts_with(part)) << ::testing::PrintToString(source);
                }
            }
            stableparts.emplace_back(text, shown.substr(0, change.stable));
            before = shown;
        }
    }
}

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
    Wrap nowrap = [](std::string_view t, std::size_t) { return t.size(); };
    auto pieces = cut(text, nowrap, 1000);
    std::string joined;
    for (auto piece : pieces) {
        EXPECT_LE(piece.size(), 1000u);
        EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80) << "piece starts inside a character";
        joined += piece;
    }
    EXPECT_EQ(joined, text);
}

// Dear ImGui's word wrap with its built-in font, 380 pixels wide.
class Imguiwrap : public ::testing::Test {
protected:
    void SetUp() override
    {
        vorbix::headlesscontext();
        ImGuiIO &io = ImGui::GetIO();
        ImFont *font = io.Fonts->AddFontDefault();
        unsigned char *pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        wrap = [font](std::string_view text, std::size_t begin) {
            const char *base = text.data();
            return static_cast<std::size_t>(
                font->CalcWordWrapPositionA(1.0f, base + begin, base + text.size(), 380.0f) - base);
        };
    }
    void TearDown() override { ImGui::DestroyContext(); }

    Wrap wrap;
};

TEST_F(Imguiwrap, MatchesDearImGuisOwnWordWrap)
{
    std::string text = words(3000) + "\n" + std::string(9000, 'x') + " end\n" + words(1000);
    expectsamedrawing(text, wrap, piecebytes);
}

TEST_F(Imguiwrap, GrowsInAnswersAsAFreshSplit)
{
    // An output typed in answers: the words, a blank and the next answer, seen every few characters.
    std::string text = words(2000) + "\n" + std::string(9000, 'x') + " end\n" + words(3000);
    const std::vector<std::string> texts = growing(text, 997);
    const std::size_t reused = expectsameasfresh(texts, wrap, piecebytes);
    // All but the last piece or two of each text were kept from the one before.
    std::size_t pieces = 0;
    for (const std::string &t : texts)
        pieces += cut(t, wrap, piecebytes).size();
    EXPECT_GE(reused + 2 * texts.size(), pieces);
}
