// The model, Clear and Stop tasks, run on the test thread against a scripted service, with the
// pauses and redraw requests logged rather than slept and posted.
#include "app/tasks.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fakes.h"

using namespace vorbix;
using namespace std::string_literals;
using fakes::Flags;
using fakes::joined;
using fakes::repeated;

namespace {

const Flags working{true, false};
const Flags idle{false, false};

class Tasks : public testing::Test, protected fakes::Recordedenv {
protected:
    void ask(const std::string &input, const std::string &model,
             std::vector<std::optional<std::string>> script)
    {
        http.script = std::move(script);
        askmodel(env(), input, model);
    }

    std::string url(const std::string &path) const { return fakes::origin + path; }

    // Presses Stop from inside the pause that makes the log n long.
    void stopatpause(std::size_t n)
    {
        onpause = [this, n] {
            if (pauses.size() == n)
                stoploop(env());
        };
    }

    std::vector<std::string> shownoutputs() const
    {
        std::vector<std::string> shown;
        for (const fakes::Redraw &r : redraws)
            shown.push_back(r.output);
        return shown;
    }
};

TEST_F(Tasks, HelloWorldThereEnd)
{
    ask("hello world", "oru", {"there", "END"});

    EXPECT_EQ(http.urls, (std::vector<std::string>{url("/ai/oru/__hello_world"), url("/ai/oru/hello_world_there")}));
    EXPECT_EQ(state.copyoutput(), "hello world there END");
    EXPECT_EQ(pauses, joined({repeated(11, 40), repeated(5, 50), repeated(3, 83)}));
    ASSERT_EQ(redraws.size(), 19u);
    EXPECT_EQ(redraws[10].output, "hello world");
    EXPECT_EQ(redraws[11].output, "hello world t");  // the blank came without a redraw of its own
    EXPECT_EQ(redraws[18].output, "hello world there END");
    for (const fakes::Redraw &r : redraws)
        EXPECT_EQ(r.flags, working);
    EXPECT_EQ(fakes::flagsof(state), idle);
}

TEST_F(Tasks, OutputIsEmptiedAtTheStartWithoutARedraw)
{
    state.replaceoutput("left from before");
    ask("", "oru", {"END"});
    EXPECT_EQ(http.urls, (std::vector<std::string>{url("/ai/oru/____")}));
    EXPECT_EQ(shownoutputs(), (std::vector<std::string>{" E", " EN", " END"}));
    EXPECT_EQ(state.copyoutput(), " END");
}

TEST_F(Tasks, ThirtyAnswersMakeThirtyRequests)
{
    std::vector<std::optional<std::string>> script;
    std::string expected = "go";
    for (int i = 1; i <= 31; ++i)
        script.push_back("w" + std::to_string(i));
    for (int i = 1; i <= 30; ++i)
        expected += " w" + std::to_string(i);

    ask("go", "vusk", script);

    EXPECT_EQ(http.urls.size(), 30u);
    EXPECT_EQ(http.urls.back(), url("/ai/vusk/w27_w28_w29"));
    EXPECT_EQ(state.copyoutput(), expected);
    EXPECT_EQ(fakes::flagsof(state), idle);
}

struct Endtest {
    std::string answer;
    bool ends;
};

void PrintTo(const Endtest &c, std::ostream *out) { *out << testing::PrintToString(c.answer); }

class Endanswers : public Tasks, public testing::WithParamInterface<Endtest> {};

TEST_P(Endanswers, EndOnlyOnErrorAnywhereOrExactlyEnd)
{
    const Endtest &c = GetParam();
    ask("hi", "oru", {c.answer, "END"});

    std::string typed;
    utf8::walk(c.answer, [&typed](char32_t cp, std::string_view) { typed += utf8::encode(cp); });
    EXPECT_EQ(http.urls.size(), c.ends ? 1u : 2u);
    EXPECT_EQ(state.copyoutput(), "hi " + typed + (c.ends ? "" : " END"));
    EXPECT_EQ(fakes::flagsof(state), idle);
}

INSTANTIATE_TEST_SUITE_P(Answers, Endanswers,
                         testing::Values(Endtest{"END", true}, Endtest{"NO ERRORS", true}, Endtest{"xERRORx", true},
                                         Endtest{"ERROR", true}, Endtest{"END\n", false}, Endtest{"end", false},
                                         Endtest{" END", false}, Endtest{"END\0"s, false}, Endtest{"error", false},
                                         Endtest{"ERRO", false}, Endtest{"", false}, Endtest{"ENDS", false}));

TEST_F(Tasks, EmptyAnswerAddsABlankAndNoPause)
{
    ask("hello world", "oru", {"", "END"});

    EXPECT_EQ(state.copyoutput(), "hello world  END");
    EXPECT_EQ(pauses, joined({repeated(11, 40), repeated(3, 83)}));
    ASSERT_EQ(http.urls.size(), 2u);
    EXPECT_EQ(http.urls[1], url("/ai/oru/hello_world_"));
}

TEST_F(Tasks, UnderscoreInputIsBlankForThreeWordsOnly)
{
    ask("_", "oru", {"END"});
    EXPECT_TRUE(http.urls.empty());
    EXPECT_EQ(state.copyoutput(), "_");
    EXPECT_EQ(pauses, repeated(1, 40));
    EXPECT_EQ(fakes::flagsof(state), idle);

    ask("_", "lorvane", {"END"});
    EXPECT_EQ(http.urls, (std::vector<std::string>{url("/ai/lorvane/_________")}));
    EXPECT_EQ(state.copyoutput(), "_ END");
}

TEST_F(Tasks, LongInputIsEchoedWholeAndAsksForItsLastWords)
{
    ask("one two three four five six seven", "lorvane", {"END"});
    EXPECT_EQ(http.urls, (std::vector<std::string>{url("/ai/lorvane/three_four_five_six_seven")}));
    EXPECT_EQ(state.copyoutput(), "one two three four five six seven END");
}

TEST_F(Tasks, BadBytesAreTypedAsReplacementAndKeptInTheContext)
{
    ask("a\xE2(", "oru", {"x\xFFy", "a\0b"s, "END"});

    EXPECT_EQ(state.copyoutput(), "a\uFFFD( x\uFFFDy a\0b END"s);
    EXPECT_TRUE(fakes::validutf8(state.copyoutput()));
    EXPECT_EQ(http.urls, (std::vector<std::string>{url("/ai/oru/____a%E2("), url("/ai/oru/__a%E2(_x%FFy"),
                                                   url("/ai/oru/a%E2(_x%FFy_a%00b")}));
    // Delays follow the answer's bytes, pauses its characters.
    EXPECT_EQ(pauses, joined({repeated(3, 40), repeated(3, 83), repeated(3, 83), repeated(3, 83)}));
}

TEST_F(Tasks, CharactersOutsideAsciiArePacedByBytes)
{
    ask("", "oru", {"\u00e9", "END"});
    EXPECT_EQ(pauses, joined({repeated(1, 125), repeated(3, 83)}));
    EXPECT_EQ(state.copyoutput(), " \u00e9 END");
}

struct Pacing {
    std::size_t bytes;
    int delay;  // 0: no pause at all
};

void PrintTo(const Pacing &c, std::ostream *out) { *out << c.bytes << " bytes"; }

class Answerpacing : public Tasks, public testing::WithParamInterface<Pacing> {};

TEST_P(Answerpacing, DelayIsTheSpanDividedByTheBytesRoundedDown)
{
    const Pacing &c = GetParam();
    ask("", "oru", {std::string(c.bytes, 'a'), "END"});
    EXPECT_EQ(pauses, joined({repeated(c.delay == 0 ? 0 : c.bytes, c.delay), repeated(3, 83)}));
    EXPECT_EQ(redraws.size(), c.bytes + 3);
}

INSTANTIATE_TEST_SUITE_P(Lengths, Answerpacing,
                         testing::Values(Pacing{1, 250}, Pacing{2, 125}, Pacing{3, 83}, Pacing{5, 50}, Pacing{10, 25},
                                         Pacing{84, 2}, Pacing{125, 2}, Pacing{126, 1}, Pacing{250, 1},
                                         Pacing{251, 0}, Pacing{1000, 0}));

struct Failure {
    const char *name;
    std::vector<std::optional<std::string>> script;
    bool stopwhilepending;
    std::size_t requests;
};

void PrintTo(const Failure &c, std::ostream *out) { *out << c.name; }

class Failures : public Tasks, public testing::WithParamInterface<Failure> {};

TEST_P(Failures, LeaveOnlyTheMessageAndFreeFlagsBeforeTheOneRedraw)
{
    const Failure &c = GetParam();
    state.replaceoutput("old");
    if (c.stopwhilepending)
        http.whilepending = [this] { stoploop(env()); };
    const std::size_t echoed = std::string("hello world").size();

    ask("hello world", "oru", c.script);

    EXPECT_EQ(http.urls.size(), c.requests);
    EXPECT_EQ(state.copyoutput(), "HTTP connection error.");
    ASSERT_FALSE(redraws.empty());
    const fakes::Redraw &last = redraws.back();
    EXPECT_EQ(last.output, "HTTP connection error.");
    EXPECT_EQ(last.flags, idle);
    for (std::size_t i = 0; i + 1 < redraws.size(); ++i)
        EXPECT_EQ(redraws[i].flags, working) << "redraw " << i;
    std::size_t typed = 0;
    for (std::size_t i = 0; i + 1 < c.requests; ++i)
        typed += c.script[i]->size();
    EXPECT_EQ(redraws.size(), echoed + typed + 1);
    EXPECT_EQ(fakes::flagsof(state), idle);
}

INSTANTIATE_TEST_SUITE_P(Cycles, Failures,
                         testing::Values(Failure{"first", {std::nullopt}, false, 1},
                                         Failure{"later", {"there", "is", std::nullopt, "END"}, false, 3},
                                         Failure{"stop_pending", {std::nullopt}, true, 1}),
                         [](const testing::TestParamInfo<Failure> &info) { return info.param.name; });

TEST_F(Tasks, StopDuringEchoSendsNothing)
{
    stopatpause(3);
    ask("hello world", "oru", {"there", "END"});
    EXPECT_TRUE(http.urls.empty());
    EXPECT_EQ(state.copyoutput(), "hel");
    EXPECT_EQ(pauses, repeated(3, 40));
    EXPECT_EQ(fakes::flagsof(state), idle);
}

TEST_F(Tasks, StopBeforeACycleKeepsWhatWasTyped)
{
    stopatpause(2 + 5);  // the pause after the last character of "there"
    ask("hi", "oru", {"there", "more", "END"});
    EXPECT_EQ(http.urls.size(), 1u);
    EXPECT_EQ(state.copyoutput(), "hi there");
    EXPECT_EQ(fakes::flagsof(state), idle);
}

TEST_F(Tasks, StopWhileARequestIsPendingEndsInTheBlank)
{
    http.whilepending = [this] { stoploop(env()); };
    ask("hi", "oru", {"there", "more", "END"});
    EXPECT_EQ(http.urls.size(), 1u);
    EXPECT_EQ(state.copyoutput(), "hi ");
    EXPECT_EQ(pauses, repeated(2, 40));
    EXPECT_EQ(fakes::flagsof(state), idle);
}

TEST_F(Tasks, StopDuringTypingLeavesTheAnswerPartTyped)
{
    stopatpause(2 + 2);
    ask("hi", "oru", {"there", "more", "END"});
    EXPECT_EQ(http.urls.size(), 1u);
    EXPECT_EQ(state.copyoutput(), "hi th");
    EXPECT_EQ(fakes::flagsof(state), idle);
}

TEST_F(Tasks, StopWhileIdleDoesNotReachTheNextModelTask)
{
    stoploop(env());
    EXPECT_EQ(fakes::flagsof(state), (Flags{false, true}));
    ask("hi", "oru", {"END"});
    EXPECT_EQ(state.copyoutput(), "hi END");
    EXPECT_EQ(http.urls.size(), 1u);
}

TEST_F(Tasks, StopTouchesOnlyTheStopFlag)
{
    state.replaceoutput("abc");
    ASSERT_TRUE(state.takebusy());
    stoploop(env());
    stoploop(env());
    EXPECT_EQ(fakes::flagsof(state), (Flags{true, true}));
    EXPECT_EQ(state.copyoutput(), "abc");
    EXPECT_TRUE(redraws.empty());
    EXPECT_TRUE(pauses.empty());
}

TEST_F(Tasks, HeldBusyFlagMakesEitherTaskChangeNothing)
{
    state.replaceoutput("abc");
    ASSERT_TRUE(state.takebusy());
    state.requeststop();

    ask("hi", "oru", {"END"});
    clearoutput(env());

    EXPECT_EQ(state.copyoutput(), "abc");
    EXPECT_EQ(fakes::flagsof(state), (Flags{true, true}));
    EXPECT_TRUE(http.urls.empty());
    EXPECT_TRUE(redraws.empty());
    EXPECT_TRUE(pauses.empty());
}

TEST_F(Tasks, ClearRemovesWholeCharactersFromTheEnd)
{
    state.replaceoutput("a\u00e9\u20ac\U0001F600");
    clearoutput(env());

    EXPECT_EQ(shownoutputs(), (std::vector<std::string>{"a\u00e9\u20ac", "a\u00e9", "a", ""}));
    EXPECT_EQ(pauses, repeated(4, 20));
    for (const fakes::Redraw &r : redraws)
        EXPECT_EQ(r.flags, working);
    EXPECT_EQ(fakes::flagsof(state), idle);
}

TEST_F(Tasks, ClearOfTheFailureMessageTakesTwentyTwoSteps)
{
    state.replaceoutput("HTTP connection error.");
    clearoutput(env());
    EXPECT_EQ(pauses, repeated(22, 20));
    EXPECT_EQ(state.copyoutput(), "");
}

TEST_F(Tasks, ClearOfAnEmptyOutputEndsAtOnce)
{
    stoploop(env());
    clearoutput(env());
    EXPECT_TRUE(redraws.empty());
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(fakes::flagsof(state), idle);
}

TEST_F(Tasks, StopWhileIdleMakesTheNextClearRemoveNothing)
{
    state.replaceoutput("abc");
    stoploop(env());
    clearoutput(env());
    EXPECT_EQ(state.copyoutput(), "abc");
    EXPECT_TRUE(redraws.empty());
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(fakes::flagsof(state), idle);

    clearoutput(env());
    EXPECT_EQ(state.copyoutput(), "");
    EXPECT_EQ(pauses, repeated(3, 20));
}

TEST_F(Tasks, StopDuringClearKeepsTheRest)
{
    state.replaceoutput("abcde");
    stopatpause(2);
    clearoutput(env());
    EXPECT_EQ(state.copyoutput(), "abc");
    EXPECT_EQ(redraws.size(), 2u);
    EXPECT_EQ(fakes::flagsof(state), idle);
}

TEST_F(Tasks, StopAfterTheLastRemovalIsClearedAtTheEnd)
{
    state.replaceoutput("ab");
    stopatpause(2);
    clearoutput(env());
    EXPECT_EQ(state.copyoutput(), "");
    EXPECT_EQ(fakes::flagsof(state), idle);
}

TEST_F(Tasks, ClearStopsWhenTheOutputRunsOutEarly)
{
    // Cannot happen while the busy flag works; the task must still end cleanly.
    state.replaceoutput("abc");
    onpause = [this] { state.replaceoutput(""); };
    clearoutput(env());
    EXPECT_EQ(redraws.size(), 1u);
    EXPECT_EQ(pauses, repeated(1, 20));
    EXPECT_EQ(fakes::flagsof(state), idle);
}

TEST(Starttask, RunsTheBodyOnAnotherThreadWithoutWaiting)
{
    // Shared with the task, which may outlive this test if it fails.
    struct Shared {
        std::atomic<bool> release{false};
        std::atomic<bool> done{false};
        std::atomic<std::thread::id> ranon{};
    };
    auto shared = std::make_shared<Shared>();
    ASSERT_TRUE(starttask([shared] {
        shared->ranon = std::this_thread::get_id();
        while (!shared->release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        shared->done = true;
    }));
    // starttask came back while the body was still held: it did not wait for it.
    EXPECT_FALSE(shared->done);
    shared->release = true;
    for (int i = 0; i < 10000 && !shared->done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(shared->done);
    EXPECT_NE(shared->ranon.load(), std::this_thread::get_id());
}

}  // namespace
