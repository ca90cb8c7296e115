// The context window: building, shifting, the request path with its escaping, and the blank test.
#include "text/context.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testnames.h"

using namespace vorbix;
using namespace std::string_literals;

namespace {

// Checks the five-word window that an input is cut into, the request path made from it and the
// test for a blank path part. Table rows run through one parameterised test: after() builds the
// window with makecontext and shifts the answers in, and the result goes to requestpath and
// blankcontext. Separate tests then take splitting, shifting and the blank test with more inputs.
// The model decides how many words count: exactly "lorvane" uses all five, while the other names
// used here use the last three.
struct Example {
    const char *name;
    std::string input;
    std::vector<std::string> answers;  // shifted in, in order
    std::string model;
    Context window;
    std::string path;
    bool blank;
};

// The example's name is in the test's name already; gtest's byte dump of it would only clutter it.
void PrintTo(const Example &e, std::ostream *out) { *out << e.name; }

// Each answer is shifted into the window left by the one before, so their order matters: "the cat
// sat on the mat" followed by three "_" leaves the, mat, _, _, _.
Context after(const Example &e)
{
    Context context = makecontext(e.input);
    for (const std::string &answer : e.answers)
        context = shiftcontext(context, answer);
    return context;
}

// Three words of padding in front, since the input has only two. It must stay above the table,
// which copies it while the file's globals are set up from top to bottom.
const Context helloworld = {"_", "_", "_", "hello", "world"};

// An answer shifted in after "hello world", for the escaping rows.
Example escaped(const char *name, std::string answer, const std::string &word)
{
    // The path is for a three-word model, so it holds hello, world and the answer; word is the
    // answer as it must look once escaped, "50%25" for "50%".
    return {name, "hello world", {answer}, "oru", {"_", "_", "hello", "world", answer}, "/ai/oru/hello_world_" + word,
            false};
}

// Words are joined with "_", so padding lengthens the run: "_", hello, world give "__hello_world",
// and with five words the run before hello is six long. The rows with a changed identifier expect
// the three-word path: another case, another length or a trailing NUL is not "lorvane".
const std::vector<Example> examples = {
    {"hello world three words", "hello world", {}, "oru", helloworld, "/ai/oru/__hello_world", false},
    {"hello world five words", "hello world", {}, "lorvane", helloworld, "/ai/lorvane/______hello_world", false},
    {"six words three", "the cat sat on the mat", {}, "vusk", {"cat", "sat", "on", "the", "mat"},
     "/ai/vusk/on_the_mat", false},
    {"six words five", "the cat sat on the mat", {}, "lorvane", {"cat", "sat", "on", "the", "mat"},
     "/ai/lorvane/cat_sat_on_the_mat", false},
    {"full stop shifted in", "the cat sat on the mat", {"."}, "vusk", {"sat", "on", "the", "mat", "."},
     "/ai/vusk/the_mat_.", false},
    {"two blanks give an empty word", "a  b", {}, "oru", {"_", "_", "a", "", "b"}, "/ai/oru/a__b", false},
    {"empty input three", "", {}, "oru", {"_", "_", "_", "_", ""}, "/ai/oru/____", false},
    {"empty input five", "", {}, "lorvane", {"_", "_", "_", "_", ""}, "/ai/lorvane/________", false},
    {"empty answer", "hello world", {""}, "vusk", {"_", "_", "hello", "world", ""}, "/ai/vusk/hello_world_", false},
    escaped("slash", "a/b", "a%2Fb"),
    escaped("percent", "50%", "50%25"),
    escaped("non ascii", "caf\xC3\xA9", "caf%C3%A9"),
    escaped("question mark", "why?", "why%3F"),
    escaped("apostrophe", "don't", "don't"),
    escaped("trailing line feed", "end\n", "end%0A"),
    escaped("every admitted mark", "-._~!$&'()*+,;=:@", "-._~!$&'()*+,;=:@"),
    escaped("blank hash and brackets", "a b#[]", "a%20b%23%5B%5D"),
    escaped("nul and bad bytes", "\0\xFF\xC3\x7F"s, "%00%FF%C3%7F"),
    {"identifier in upper case", "hello world", {}, "LORVANE", helloworld, "/ai/LORVANE/__hello_world", false},
    {"identifier capitalised", "hello world", {}, "Lorvane", helloworld, "/ai/Lorvane/__hello_world", false},
    {"identifier shorter", "hello world", {}, "lorvan", helloworld, "/ai/lorvan/__hello_world", false},
    {"identifier longer", "hello world", {}, "lorvanes", helloworld, "/ai/lorvanes/__hello_world", false},
    {"identifier with a nul", "hello world", {}, "lorvane\0"s, helloworld, "/ai/lorvane\0/__hello_world"s, false},
    {"three answers _ three", "the cat sat on the mat", {"_", "_", "_"}, "oru", {"the", "mat", "_", "_", "_"},
     "/ai/oru/_____", true},
    {"three answers _ five", "the cat sat on the mat", {"_", "_", "_"}, "lorvane", {"the", "mat", "_", "_", "_"},
     "/ai/lorvane/the_mat______", false},
    {"answers with blanks and slashes stay whole", "x", {"a b", "c/d"}, "oru", {"_", "_", "x", "a b", "c/d"},
     "/ai/oru/x_a%20b_c%2Fd", false},
};

class WorkedExample : public testing::TestWithParam<Example> {};

}  // namespace

TEST_P(WorkedExample, GivesItsWindowPathAndBlankTest)
{
    const Example &e = GetParam();
    const Context context = after(e);
    EXPECT_EQ(context, e.window);
    EXPECT_EQ(requestpath(context, e.model), e.path);
    EXPECT_EQ(blankcontext(context, e.model), e.blank);
}

INSTANTIATE_TEST_SUITE_P(Context, WorkedExample, testing::ValuesIn(examples),
                         [](const testing::TestParamInfo<Example> &info) {
                             // gtest takes only letters, digits and underscores in these names and
                             // needs them unique, so the rows' names, which hold blanks, cannot be
                             // used as they stand.
                             return vorbix::tests::testname(info.param.name);
                         });

// n blanks give n + 1 words, empty ones included, padded in front with "_" up to five or cut to
// the last five: four blanks alone give five empty words, and "1 2 3 4 5 6 " ends in an empty one.
// Tabs, line feeds and the no-break space stay inside a word.
TEST(MakeContext, SplitsAtTheBlankOnlyAndKeepsTheLastFiveWords)
{
    const std::vector<std::pair<std::string, Context>> cases = {
        {"word", {"_", "_", "_", "_", "word"}},
        {" ", {"_", "_", "_", "", ""}},
        {"a ", {"_", "_", "_", "a", ""}},
        {" a", {"_", "_", "_", "", "a"}},
        {"    ", {"", "", "", "", ""}},
        {"      ", {"", "", "", "", ""}},
        {"1 2 3 4", {"_", "1", "2", "3", "4"}},
        {"1 2 3 4 5", {"1", "2", "3", "4", "5"}},
        {"1 2 3 4 5 6 7", {"3", "4", "5", "6", "7"}},
        {"1 2 3 4 5 6 ", {"3", "4", "5", "6", ""}},
        {"a\tb\nc", {"_", "_", "_", "_", "a\tb\nc"}},
        {"a\xC2\xA0" "b", {"_", "_", "_", "_", "a\xC2\xA0" "b"}},
        {"_ x", {"_", "_", "_", "_", "x"}},
        {"a\0b c"s, {"_", "_", "_", "a\0b"s, "c"}},
    };
    for (const auto &[input, window] : cases)
        EXPECT_EQ(makecontext(input), window) << testing::PrintToString(input);
}

TEST(ShiftContext, DropsTheOldestAndLeavesTheGivenWindowAlone)
{
    const Context before = {"1", "2", "3", "4", "5"};
    // The line feed is kept, as an answer goes in whole and is not split or trimmed.
    const Context shifted = shiftcontext(before, "six\n");
    EXPECT_EQ(shifted, (Context{"2", "3", "4", "5", "six\n"}));
    EXPECT_EQ(before, (Context{"1", "2", "3", "4", "5"}));
}

// The part is blank when its joined words are exactly five underscores. An input of three blanks
// becomes "_" and four empty words: with four separators that makes five for the five-word model,
// while the last three words leave only their two separators.
TEST(BlankContext, InputsOfTheTableInBothForms)
{
    struct Row {
        std::string input;
        bool three;
        bool five;
    };
    const std::vector<Row> rows = {
        {"", false, false},
        {" ", false, false},
        {"   ", false, true},
        {"_", true, false},
        {"_ _", true, false},
        {"the cat _ _ _", true, false},
        {"__ ", true, false},
        {" __", true, false},
        {"_    ", false, true},
        {"    _", false, true},
        {"_____", false, false},
    };
    for (const Row &row : rows) {
        const Context context = makecontext(row.input);
        EXPECT_EQ(blankcontext(context, "oru"), row.three) << '"' << row.input << '"';
        EXPECT_EQ(blankcontext(context, "vusk"), row.three) << '"' << row.input << '"';
        EXPECT_EQ(blankcontext(context, "lorvane"), row.five) << '"' << row.input << '"';
    }
}

// Three words bring two separators, so they need three underscores among them, however spread;
// five words bring four and need just one. "__", "__" and "" make six in all and fail.
TEST(BlankContext, WindowsWhosePartIsFiveUnderscores)
{
    struct Row {
        Context window;
        bool three;
        bool five;
    };
    // The blank in "_ " and the literal text "%5F" both spoil the match: the percent sign is
    // itself escaped, giving "%255F", so the text never counts as an underscore.
    const std::vector<Row> rows = {
        {{"x", "y", "_", "_", "_"}, true, false},
        {{"x", "y", "__", "_", ""}, true, false},
        {{"x", "y", "", "__", "_"}, true, false},
        {{"x", "y", "_", "", "__"}, true, false},
        {{"x", "y", "___", "", ""}, true, false},
        {{"x", "y", "", "", "___"}, true, false},
        {{"_", "", "", "", ""}, false, true},
        {{"", "", "_", "", ""}, false, true},
        {{"", "", "", "", ""}, false, false},
        {{"_", "_", "_", "_", "_"}, true, false},
        {{"x", "y", "__", "__", ""}, false, false},
        {{"x", "y", "_", "_", "_ "}, false, false},
        {{"x", "y", "_", "_", "%5F"}, false, false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(blankcontext(row.window, "oru"), row.three) << testing::PrintToString(row.window);
        EXPECT_EQ(blankcontext(row.window, "lorvane"), row.five) << testing::PrintToString(row.window);
        // The test on the escaped part agrees, as escaping never makes or removes a "_".
        for (const char *model : {"oru", "lorvane"})
            EXPECT_EQ(blankcontext(row.window, model),
                      requestpath(row.window, model) == "/ai/"s + model + "/_____")
                << model << ' ' << testing::PrintToString(row.window);
    }
}
