// The autocomplete state: start values, the flags' rules, whole-character shortening, copies.
#include "app/state.h"

#include <string>

#include <gtest/gtest.h>

#include "fakes.h"

using namespace vorbix;
using namespace std::string_literals;
using fakes::Flags;
using fakes::flagsof;

TEST(State, StartsEmptyAndIdle)
{
    State state;
    EXPECT_EQ(state.copyoutput(), "");
    EXPECT_EQ(state.copyinput(), "");
    EXPECT_EQ(flagsof(state), (Flags{false, false}));
}

// A refused attempt must not release or toggle the flag, hence two refusals in a row before
// endtask frees it.
TEST(State, BusyFlagIsTakenOnceUntilTheTaskEnds)
{
    State state;
    EXPECT_TRUE(state.takebusy());
    EXPECT_FALSE(state.takebusy());
    EXPECT_FALSE(state.takebusy());
    state.endtask();
    EXPECT_TRUE(state.takebusy());
}

// Loggedstate records each operation in order, so the log proves that busy is cleared before stop.
// The flag check in the middle runs with quiet set, which keeps it out of the expected log; the
// last check needs no quiet, as the log has been compared by then.
TEST(State, EndingTheTaskClearsTheBusyFlagThenTheStopFlag)
{
    fakes::Log log;
    fakes::Loggedstate state(log);
    ASSERT_TRUE(state.takebusy());
    state.requeststop();
    state.quiet = true;
    EXPECT_EQ(flagsof(state), (Flags{true, true}));
    state.quiet = false;
    state.endtask();
    EXPECT_EQ(log, (fakes::Log{"busy taken", "request stop", "clear busy", "clear stop"}));
    EXPECT_EQ(flagsof(state), (Flags{false, false}));
}

// Requests do not add up: one clearstop undoes both.
TEST(State, StopRequestedWhileIdleStaysPending)
{
    State state;
    state.requeststop();
    state.requeststop();
    EXPECT_EQ(flagsof(state), (Flags{false, true}));
    state.clearstop();
    EXPECT_FALSE(state.stopping());
}

TEST(State, TakingAHeldBusyFlagLeavesTheStopFlag)
{
    State state;
    ASSERT_TRUE(state.takebusy());
    state.requeststop();
    EXPECT_FALSE(state.takebusy());
    EXPECT_TRUE(state.stopping());
}

// One text, the result expected from shortenoutput, and the text that must remain.
struct Shortening {
    std::string before;
    bool removed;
    std::string after;
};

// Byte values, so a test's name shows which text it shortens.
void PrintTo(const Shortening &s, std::ostream *out)
{
    // Going through unsigned char keeps bytes above 7F positive: C3 prints as c3, not as ffffffc3.
    for (unsigned char c : s.before)
        *out << std::hex << static_cast<int>(c) << ' ';
}

class Shorten : public testing::TestWithParam<Shortening> {};

TEST_P(Shorten, RemovesTheLastWholeCharacter)
{
    State state;
    state.replaceoutput(GetParam().before);
    EXPECT_EQ(state.shortenoutput(), GetParam().removed);
    EXPECT_EQ(state.copyoutput(), GetParam().after);
}

// Characters of one to four UTF-8 bytes: the euro sign loses three bytes at once and leaves the
// two of the accented letter whole. The s suffix keeps embedded zero bytes, which must count as
// characters and not as the end of the text.
INSTANTIATE_TEST_SUITE_P(Texts, Shorten,
                         testing::Values(Shortening{"", false, ""}, Shortening{"a", true, ""},
                                         Shortening{"abc", true, "ab"}, Shortening{"a\u00e9", true, "a"},
                                         Shortening{"\u00e9\u20ac", true, "\u00e9"},
                                         Shortening{"x\U0001F600", true, "x"},
                                         Shortening{"hi \uFFFD", true, "hi "},
                                         Shortening{"a\0"s, true, "a"}, Shortening{"\0\0"s, true, "\0"s}));

// The second call shows that a refused shortening leaves the state usable.
TEST(State, ShorteningAnEmptyOutputChangesNothing)
{
    State state;
    EXPECT_FALSE(state.shortenoutput());
    EXPECT_FALSE(state.shortenoutput());
    EXPECT_EQ(state.copyoutput(), "");
}

// Replacing discards everything appended before, and replacing with an empty text clears the
// output.
TEST(State, OutputOperationsReplaceAppendAndCopy)
{
    State state;
    state.appendoutput("he");
    state.appendoutput("llo");
    EXPECT_EQ(state.copyoutput(), "hello");
    state.replaceoutput("HTTP connection error.");
    EXPECT_EQ(state.copyoutput(), "HTTP connection error.");
    state.replaceoutput("");
    EXPECT_EQ(state.copyoutput(), "");
}

// Both texts are changed after the copy is taken, the input by writing through inputtext(); the
// earlier copy must keep its old value while a new one shows the change.
TEST(State, CopiesDoNotFollowLaterChanges)
{
    State state;
    state.replaceoutput("abc");
    const std::string output = state.copyoutput();
    state.appendoutput("d");
    EXPECT_EQ(output, "abc");

    state.inputtext() = "hello";
    const std::string input = state.copyinput();
    state.inputtext() += " world";
    EXPECT_EQ(input, "hello");
    EXPECT_EQ(state.copyinput(), "hello world");
}
