// The UTF-8 walk against valid and invalid sequences, and encode, count, lastlength and display.
#include "text/utf8.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testnames.h"

using namespace vorbix;
using namespace std::string_literals;

namespace {

// A table of byte strings, each paired with the characters it must decode to, drives three
// parameterized tests: one for the walk and count, one for lastlength, and one for display. Plain
// tests then cover next at chosen positions, encode at its length boundaries and across the code
// point range, and lastlength and display on texts of their own. The parameterized display test
// builds its expectation with encode, so the literal bytes in the Encode and Display tables are
// what pin the actual output.
constexpr char32_t bad = utf8::replacement;

struct Character {
    char32_t codepoint;
    std::size_t length;
    bool operator==(const Character &) const = default;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Character.
// The cast is needed because a char32_t cannot be streamed as a number, and std::dec keeps the
// length decimal: {0xE9, 2} prints as U+E9/2.
void PrintTo(const Character &c, std::ostream *os)
{
    *os << "U+" << std::hex << std::uppercase << static_cast<unsigned long>(c.codepoint) << std::dec << "/"
        << c.length;
}

std::vector<Character> walked(std::string_view text)
{
    std::vector<Character> out;
    utf8::walk(text, [&](char32_t codepoint, std::string_view bytes) {
        out.push_back({codepoint, bytes.size()});
    });
    return out;
}

// n bad bytes in a row.
std::vector<Character> badbytes(std::size_t n)
{
    return std::vector<Character>(n, Character{bad, 1});
}

struct WalkCase {
    const char *name;
    // A std::string rather than a char pointer, so that a case can hold a NUL byte.
    std::string text;
    std::vector<Character> expected;
};

// The case's name is in the test's name already; gtest's byte dump of the case would only clutter it.
void PrintTo(const WalkCase &c, std::ostream *out) { *out << c.name; }

// A hex escape swallows every hex digit after it, hence split literals such as "\xBF" "b"; the s
// suffix keeps a NUL that would otherwise end the text. A rejected sequence costs one bad byte at
// a time: E0 9F BF decodes to 0x7FF, below the three-byte minimum 0x800, so E0 is bad alone, then
// 9F and BF are bad as lone continuations, giving badbytes(3).
const std::vector<WalkCase> walkcases = {
    {"empty", "", {}},
    {"ascii", "Az", {{'A', 1}, {'z', 1}}},
    {"nul is a character", "\0"s, {{0, 1}}},
    {"delete", "\x7F", {{0x7F, 1}}},
    {"two bytes lowest", "\xC2\x80", {{0x80, 2}}},
    {"two bytes highest", "\xDF\xBF", {{0x7FF, 2}}},
    {"three bytes lowest", "\xE0\xA0\x80", {{0x800, 3}}},
    {"last before surrogates", "\xED\x9F\xBF", {{0xD7FF, 3}}},
    {"first after surrogates", "\xEE\x80\x80", {{0xE000, 3}}},
    {"a real replacement character", "\xEF\xBF\xBD", {{0xFFFD, 3}}},
    {"four bytes lowest", "\xF0\x90\x80\x80", {{0x10000, 4}}},
    {"four bytes highest", "\xF4\x8F\xBF\xBF", {{0x10FFFF, 4}}},
    {"mixed", "caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80",
     {{'c', 1}, {'a', 1}, {'f', 1}, {0xE9, 2}, {' ', 1}, {0x20AC, 3}, {0x1F600, 4}}},
    {"overlong nul", "\xC0\x80", badbytes(2)},
    {"overlong two bytes", "\xC1\xBF", badbytes(2)},
    {"overlong slash in three", "\xE0\x80\xAF", badbytes(3)},
    {"overlong three bytes highest", "\xE0\x9F\xBF", badbytes(3)},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", badbytes(4)},
    {"high surrogate", "\xED\xA0\x80", badbytes(3)},
    {"low surrogate", "\xED\xBF\xBF", badbytes(3)},
    {"just above U+10FFFF", "\xF4\x90\x80\x80", badbytes(4)},
    {"lead F5", "\xF5\x80\x80\x80", badbytes(4)},
    {"lead F7", "\xF7\xBF\xBF\xBF", badbytes(4)},
    {"five-byte form", "\xF8\x88\x80\x80\x80", badbytes(5)},
    {"truncated then ascii keeps the ascii", "\xE2(", {{bad, 1}, {'(', 1}}},
    {"truncated three at end", "\xE2\x82", badbytes(2)},
    {"truncated three before ascii", "\xE2\x82(", {{bad, 1}, {bad, 1}, {'(', 1}}},
    {"truncated four at end", "\xF0\x9F\x98", badbytes(3)},
    {"truncated two at end", "a\xC3", {{'a', 1}, {bad, 1}}},
    {"lead before a whole character", "\xC3\xC3\xA9", {{bad, 1}, {0xE9, 2}}},
    {"truncated four before a whole four", "\xF0\x9F\xF0\x9F\x98\x80", {{bad, 1}, {bad, 1}, {0x1F600, 4}}},
    {"lone continuation", "\x80", badbytes(1)},
    {"continuations between ascii", "a\x80\xBF" "b", {{'a', 1}, {bad, 1}, {bad, 1}, {'b', 1}}},
    {"extra continuation", "\xC3\xA9\xA9", {{0xE9, 2}, {bad, 1}}},
    {"FF", "\xFF", badbytes(1)},
    {"FE before ascii", "\xFE" "a", {{bad, 1}, {'a', 1}}},
};

class Walk : public testing::TestWithParam<WalkCase> {};

}  // namespace

TEST_P(Walk, GivesTheCharactersOfTheTable)
{
    const WalkCase &c = GetParam();
    EXPECT_EQ(walked(c.text), c.expected);
    EXPECT_EQ(utf8::count(c.text), c.expected.size());
}

TEST_P(Walk, LastLengthIsTheWalksLastCharacter)
{
    const WalkCase &c = GetParam();
    // back() on an empty vector is undefined, so the empty case is answered first. For the
    // truncated E2 82 the expected length is 1, not 2, since each byte is a bad character of its
    // own.
    EXPECT_EQ(utf8::lastlength(c.text), c.expected.empty() ? 0 : c.expected.back().length);
}

TEST_P(Walk, DisplayReencodesEveryCharacterBeforeTheFirstNul)
{
    const WalkCase &c = GetParam();
    std::string expected;
    for (const Character &ch : c.expected) {
        // Only a real NUL byte decodes to 0. The overlong C0 80 appears in the table as two bad
        // characters, so it does not end the text and shows as two replacements.
        if (ch.codepoint == 0)
            break;
        expected += utf8::encode(ch.codepoint);
    }
    EXPECT_EQ(utf8::display(c.text), expected);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Walk, testing::ValuesIn(walkcases),
                         [](const testing::TestParamInfo<WalkCase> &info) {
                             // gtest allows only letters, digits and underscores in a parameter
                             // name, while the table's names contain spaces and signs, so they
                             // pass through testname first.
                             return vorbix::tests::testname(info.param.name);
                         });

TEST(Walk, StartsAtTheGivenPosition)
{
    // Offsets: 'a' at 0, C3 A9 at 1 and 2, E2 at 3, '(' at 4. Cutting the view to two bytes leaves
    // C3 without its continuation.
    const std::string text = "a\xC3\xA9\xE2(";
    EXPECT_EQ(utf8::next(text, 1).codepoint, 0xE9u);
    EXPECT_EQ(utf8::next(text, 1).length, 2u);
    // A continuation byte reached on its own is a bad byte, even inside a valid character.
    EXPECT_EQ(utf8::next(text, 2).codepoint, bad);
    EXPECT_EQ(utf8::next(text, 2).length, 1u);
    // The sequence would run past the end of the view: bad, not read beyond it.
    EXPECT_EQ(utf8::next(std::string_view(text).substr(0, 2), 1).length, 1u);
}

TEST(Encode, GivesTheShortestForm)
{
    // Values on both sides of each change of length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and
    // 0x10000.
    const std::vector<std::pair<char32_t, std::string>> cases = {
        {0, "\0"s},
        {'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto &[codepoint, bytes] : cases)
        EXPECT_EQ(utf8::encode(codepoint), bytes) << static_cast<unsigned long>(codepoint);
}

TEST(Encode, SurrogatesAndValuesAboveTheRangeGiveTheReplacement)
{
    // Both ends of the high and the low surrogates, then values from just past the limit up to the
    // largest a char32_t holds.
    for (char32_t codepoint : {char32_t{0xD800}, char32_t{0xDBFF}, char32_t{0xDC00}, char32_t{0xDFFF},
                               char32_t{0x110000}, char32_t{0x7FFFFFFF}, char32_t{0xFFFFFFFF}})
        EXPECT_EQ(utf8::encode(codepoint), "\xEF\xBF\xBD") << static_cast<unsigned long>(codepoint);
}

TEST(Encode, EveryCodePointDecodesBackToItself)
{
    for (char32_t codepoint = 0; codepoint <= 0x10FFFF; ++codepoint) {
        // encode turns surrogates into U+FFFD, so they cannot come back as themselves.
        if (codepoint >= 0xD800 && codepoint <= 0xDFFF)
            continue;
        const std::string bytes = utf8::encode(codepoint);
        const utf8::Step step = utf8::next(bytes, 0);
        ASSERT_EQ(step.codepoint, codepoint);
        // The length check matters for U+FFFD itself: a bad byte yields the same code point, but
        // with length 1 instead of 3.
        ASSERT_EQ(step.length, bytes.size());
    }
}

TEST(LastLength, OfOneToFourByteCharacters)
{
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0},
        {"a", 1},
        {"ab", 1},
        {"\0"s, 1},
        {"caf\xC3\xA9", 2},
        {"\xC3\xA9" "a", 1},
        {"x\xE2\x82\xAC", 3},
        {"\xE2\x82\xAC\xE2\x82\xAC", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"ab\xF0\x9F\x98\x80", 4},
        {"\xF0\x9F\x98\x80" "a", 1},
    };
    for (const auto &[text, length] : cases)
        EXPECT_EQ(utf8::lastlength(text), length) << testing::PrintToString(text);
}

TEST(LastLength, RemovingTheLastCharacterRepeatedlyEmptiesTheTextInCountSteps)
{
    std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
    std::size_t steps = 0;
    // The text's size falls 11, 10, 6, 3, 1, 0 while expected falls from 5. A lastlength of 0
    // would leave the text unchanged, and the asserts end the test instead of letting it loop
    // forever.
    for (std::size_t expected = utf8::count(text); !text.empty(); --expected) {
        ASSERT_EQ(utf8::count(text), expected);
        text.resize(text.size() - utf8::lastlength(text));
        ++steps;
        ASSERT_LE(steps, 5u);
    }
    EXPECT_EQ(steps, 5u);
}

TEST(Display, EndsAtTheFirstNulAndReplacesBadBytes)
{
    // The cut at the NUL comes before decoding, so FF 00 FF shows one replacement, not two.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"\0"s, ""},
        {"ab\0cd"s, "ab"},
        {"\xE2(", "\xEF\xBF\xBD("},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xFF\xFEok", "\xEF\xBF\xBD\xEF\xBF\xBDok"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xFF\0\xFF"s, "\xEF\xBF\xBD"},
        {"100% ## \n", "100% ## \n"},
    };
    for (const auto &[text, shown] : cases)
        EXPECT_EQ(utf8::display(text), shown) << testing::PrintToString(text);
}
