// The model, Clear and Stop tasks, run on the test thread against a scripted service, every
// operation, request, redraw request and pause logged in one sequence rather than slept and posted.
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
using fakes::Log;
using fakes::repeated;

namespace {

const Flags idle{false, false};

// The model task's start: the flag taken, the stop flag cleared, the output emptied with no redraw.
const Log begun{"busy taken", "clear stop", "replace: "};
const Log ended{"clear busy", "clear stop"};

// Each character of text typed: the stop flag read, the character appended, a redraw, the pause.
Log typed(const std::string &text, int pause)
{
    Log log;
    utf8::walk(text, [&](char32_t codepoint, std::string_view) {
        log.insert(log.end(), {"read stop: clear", "append: " + utf8::encode(codepoint), "redraw"});
        if (pause > 0)
            log.push_back("pause " + std::to_string(pause));
    });
    return log;
}

// One request cycle that ran to its end: the stop test, the request, the blank with no redraw, the typing.
Log cycle(const std::string &path, const std::string &answer, int pause)
{
    return joined({Log{"read stop: clear", "get " + path, "append:  "}, typed(answer, pause)});
}

// One step of the Clear task that removed removed.
Log removal(const std::string &removed)
{
    return {"read stop: clear", "shorten: " + removed, "redraw", "pause 20"};
}

class Tasks : public testing::Test, protected fakes::Recordedenv {
protected:
    void ask(const std::string &input, const std::string &model,
             std::vector<std::optional<std::string>> script)
    {
        http.script = std::move(script);
        askmodel(env(), input, model);
    }

    std::string url(const std::string &path) const { return fakes::origin + path; }

    // Presses Stop from inside the nth pause.
    void stopatpause(std::size_t n)
    {
        onpause = [this, n] {
            if (pauses().size() == n)
                stoploop(env());
        };
    }
};

TEST_F(Tasks, HelloWorldThereEnd)
{
    ask("hello world", "oru", {"there", "END"});

    EXPECT_EQ(log, joined({begun, typed("hello world", 40), cycle("/ai/oru/__hello_world", "there", 50),
                           cycle("/ai/oru/hello_world_there", "END", 83), ended}));
    EXPECT_EQ(state.copyoutput(), "hello world there END");
    EXPECT_EQ(flags(), idle);
}

TEST_F(Tasks, OutputIsEmptiedAtTheStartWithoutARedraw)
{
    given("left from before");
    ask("", "oru", {"END"});
    EXPECT_EQ(log, joined({begun, cycle("/ai/oru/____", "END", 83), ended}));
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
    // After the thirtieth cycle the stop flag is not read again: the task ends.
    const Log tail(log.end() - 6, log.end());
    EXPECT_EQ(tail, joined({typed("0", 83), ended}));
    EXPECT_EQ(flags(), idle);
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
    EXPECT_EQ(flags(), idle);
}

INSTANTIATE_TEST_SUITE_P(Answers, Endanswers,
                         testing::Values(Endtest{"END", true}, Endtest{"NO ERRORS", true}, Endtest{"xERRORx", true},
                                         Endtest{"ERROR", true}, Endtest{"END\n", false}, Endtest{"end", false},
                                         Endtest{" END", false}, Endtest{"END\0"s, false}, Endtest{"error", false},
                                         Endtest{"ERRO", false}, Endtest{"", false}, Endtest{"ENDS", false}));

TEST_F(Tasks, EmptyAnswerAddsABlankAndNoPause)
{
    ask("hello world", "oru", {"", "END"});

    EXPECT_EQ(log, joined({begun, typed("hello world", 40), cycle("/ai/oru/__hello_world", "", 0),
                           cycle("/ai/oru/hello_world_", "END", 83), ended}));
    EXPECT_EQ(state.copyoutput(), "hello world  END");
}

TEST_F(Tasks, UnderscoreInputIsBlankForThreeWordsOnly)
{
    ask("_", "oru", {"END"});
    // The stop test before the cycle, then the blank context: no request.
    EXPECT_EQ(log, joined({begun, typed("_", 40), Log{"read stop: clear"}, ended}));
    EXPECT_EQ(state.copyoutput(), "_");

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
    EXPECT_EQ(pauses(), joined({repeated(3, 40), repeated(3, 83), repeated(3, 83), repeated(3, 83)}));
}

TEST_F(Tasks, CharactersOutsideAsciiArePacedByBytes)
{
    ask("", "oru", {"\u00e9", "END"});
    EXPECT_EQ(pauses(), joined({repeated(1, 125), repeated(3, 83)}));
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
    EXPECT_EQ(pauses(), joined({repeated(c.delay == 0 ? 0 : c.bytes, c.delay), repeated(3, 83)}));
    EXPECT_EQ(count("redraw"), c.bytes + 3);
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
    given("old");
    if (c.stopwhilepending)
        http.whilepending = [this] { stoploop(env()); };
    const std::size_t echoed = std::string("hello world").size();

    ask("hello world", "oru", c.script);

    EXPECT_EQ(http.urls.size(), c.requests);
    EXPECT_EQ(state.copyoutput(), "HTTP connection error.");
    // Both flags are free before the one redraw that shows the message, and nothing follows it.
    ASSERT_GE(log.size(), 4u);
    const Log tail(log.end() - 4, log.end());
    EXPECT_EQ(tail, (Log{"replace: HTTP connection error.", "clear busy", "clear stop", "redraw"}));
    EXPECT_EQ(count("clear busy"), 1u);
    std::size_t typed = 0;
    for (std::size_t i = 0; i + 1 < c.requests; ++i)
        typed += c.script[i]->size();
    EXPECT_EQ(count("redraw"), echoed + typed + 1);
    EXPECT_EQ(flags(), idle);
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
    // Seen before the fourth character, then again before the first cycle.
    EXPECT_EQ(log, joined({begun, typed("hel", 40), Log{"request stop", "read stop: set", "read stop: set"}, ended}));
    EXPECT_TRUE(http.urls.empty());
    EXPECT_EQ(state.copyoutput(), "hel");
    EXPECT_EQ(flags(), idle);
}

TEST_F(Tasks, StopBeforeACycleKeepsWhatWasTyped)
{
    stopatpause(2 + 5);  // the pause after the last character of "there"
    ask("hi", "oru", {"there", "more", "END"});
    EXPECT_EQ(log, joined({begun, typed("hi", 40), cycle("/ai/oru/____hi", "there", 50),
                           Log{"request stop", "read stop: set"}, ended}));
    EXPECT_EQ(state.copyoutput(), "hi there");
    EXPECT_EQ(flags(), idle);
}

TEST_F(Tasks, StopWhileARequestIsPendingEndsInTheBlank)
{
    http.whilepending = [this] { stoploop(env()); };
    ask("hi", "oru", {"there", "more", "END"});
    // The answer is still shifted in and its blank appended; the typing and the next cycle see the stop.
    EXPECT_EQ(log, joined({begun, typed("hi", 40),
                           Log{"read stop: clear", "get /ai/oru/____hi", "request stop", "append:  ", "read stop: set",
                               "read stop: set"},
                           ended}));
    EXPECT_EQ(state.copyoutput(), "hi ");
    EXPECT_EQ(flags(), idle);
}

TEST_F(Tasks, StopDuringTypingLeavesTheAnswerPartTyped)
{
    stopatpause(2 + 2);
    ask("hi", "oru", {"there", "more", "END"});
    EXPECT_EQ(http.urls.size(), 1u);
    EXPECT_EQ(state.copyoutput(), "hi th");
    EXPECT_EQ(flags(), idle);
}

TEST_F(Tasks, StopWhileIdleDoesNotReachTheNextModelTask)
{
    stoploop(env());
    EXPECT_EQ(flags(), (Flags{false, true}));
    ask("hi", "oru", {"END"});
    EXPECT_EQ(log, joined({Log{"request stop"}, begun, typed("hi", 40), cycle("/ai/oru/____hi", "END", 83), ended}));
    EXPECT_EQ(state.copyoutput(), "hi END");
}

TEST_F(Tasks, StopTouchesOnlyTheStopFlag)
{
    given("abc");
    ASSERT_TRUE(state.takebusy());
    stoploop(env());
    stoploop(env());
    EXPECT_EQ(log, (Log{"busy taken", "request stop", "request stop"}));
    EXPECT_EQ(flags(), (Flags{true, true}));
    EXPECT_EQ(state.copyoutput(), "abc");
}

TEST_F(Tasks, HeldBusyFlagMakesEitherTaskChangeNothing)
{
    given("abc");
    ASSERT_TRUE(state.takebusy());
    state.requeststop();
    log.clear();

    ask("hi", "oru", {"END"});
    clearoutput(env());

    EXPECT_EQ(log, (Log{"busy held", "busy held"}));
    EXPECT_EQ(state.copyoutput(), "abc");
    EXPECT_EQ(flags(), (Flags{true, true}));
}

TEST_F(Tasks, ClearRemovesWholeCharactersFromTheEnd)
{
    given("a\u00e9\u20ac\U0001F600");
    clearoutput(env());

    EXPECT_EQ(log, joined({Log{"busy taken"}, removal("\U0001F600"), removal("\u20ac"), removal("\u00e9"),
                           removal("a"), ended}));
    EXPECT_EQ(flags(), idle);
}

TEST_F(Tasks, ClearOfTheFailureMessageTakesTwentyTwoSteps)
{
    given("HTTP connection error.");
    clearoutput(env());
    EXPECT_EQ(pauses(), repeated(22, 20));
    EXPECT_EQ(state.copyoutput(), "");
}

TEST_F(Tasks, ClearOfAnEmptyOutputEndsAtOnce)
{
    stoploop(env());
    clearoutput(env());
    // Nothing to count, so the stop flag is not even read; the end clears it.
    EXPECT_EQ(log, joined({Log{"request stop", "busy taken"}, ended}));
    EXPECT_EQ(flags(), idle);
}

TEST_F(Tasks, StopWhileIdleMakesTheNextClearRemoveNothing)
{
    given("abc");
    stoploop(env());
    clearoutput(env());
    EXPECT_EQ(log, joined({Log{"request stop", "busy taken", "read stop: set"}, ended}));
    EXPECT_EQ(state.copyoutput(), "abc");
    EXPECT_EQ(flags(), idle);

    clearoutput(env());
    EXPECT_EQ(state.copyoutput(), "");
    EXPECT_EQ(pauses(), repeated(3, 20));
}

TEST_F(Tasks, StopDuringClearKeepsTheRest)
{
    given("abcde");
    stopatpause(2);
    clearoutput(env());
    EXPECT_EQ(log, joined({Log{"busy taken"}, removal("e"), removal("d"), Log{"request stop", "read stop: set"},
                           ended}));
    EXPECT_EQ(state.copyoutput(), "abc");
    EXPECT_EQ(flags(), idle);
}

TEST_F(Tasks, StopAfterTheLastRemovalIsClearedAtTheEnd)
{
    given("ab");
    stopatpause(2);
    clearoutput(env());
    // No step follows the last pause, so the stop is never read: ending the task clears it.
    EXPECT_EQ(log, joined({Log{"busy taken"}, removal("b"), removal("a"), Log{"request stop"}, ended}));
    EXPECT_EQ(flags(), idle);
}

TEST_F(Tasks, ClearStopsWhenTheOutputRunsOutEarly)
{
    // Cannot happen while the busy flag works; the task must still end cleanly.
    given("abc");
    onpause = [this] { given(""); };
    clearoutput(env());
    EXPECT_EQ(log, joined({Log{"busy taken"}, removal("c"), Log{"read stop: clear", "shorten: nothing"}, ended}));
    EXPECT_EQ(flags(), idle);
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
