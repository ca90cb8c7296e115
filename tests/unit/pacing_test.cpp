// The pacing clock and the waiting rule, on a synthetic clock.
#include "ui/pacing.h"

#include <deque>
#include <random>

#include <gtest/gtest.h>

using namespace vorbix::ui;
using namespace std::chrono;

namespace {

const Clock::time_point t0{};
constexpr auto tick = Pacer::period;

// Runs frames of the given lengths back to back and gives the times at which they began.
std::vector<Clock::time_point> beginnings(const std::vector<Clock::duration> &lengths)
{
    Pacer pacer(t0);
    std::vector<Clock::time_point> begun;
    Clock::time_point now = t0;
    for (auto length : lengths) {
        begun.push_back(now);
        now += length;
        Clock::time_point next = pacer.next(now);
        EXPECT_GE(next, now);
        now = next;
    }
    return begun;
}

}  // namespace

TEST(Pacer, ShortFramesBeginOnEveryTick)
{
    auto begun = beginnings(std::vector<Clock::duration>(120, milliseconds(1)));
    for (std::size_t i = 1; i < begun.size(); ++i)
        EXPECT_EQ(begun[i], t0 + static_cast<int>(i) * tick) << i;
}

TEST(Pacer, TickDuringALongFrameIsHeldOnceAndTheRestDropped)
{
    Pacer pacer(t0);
    // A frame that ran across three ticks: the next one begins at once...
    Clock::time_point end = t0 + 3 * tick + milliseconds(2);
    EXPECT_EQ(pacer.next(end), end);
    // ...and the one after waits for the next tick, not for the dropped ones.
    Clock::time_point end2 = end + milliseconds(1);
    EXPECT_EQ(pacer.next(end2), t0 + 4 * tick);
}

TEST(Pacer, NeverMoreThanSixtyOneInAnySlidingSecond)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> us(100, 30000);
    std::vector<Clock::duration> lengths;
    for (int i = 0; i < 2000; ++i)
        lengths.push_back(microseconds(us(random)));
    auto begun = beginnings(lengths);
    std::deque<Clock::time_point> window;
    for (auto t : begun) {
        window.push_back(t);
        while (t - window.front() >= seconds(1))
            window.pop_front();
        ASSERT_LE(window.size(), 61u);
    }
    // And on average no more than 60 a second.
    double secondsrun = duration<double>(begun.back() - begun.front()).count();
    EXPECT_LE((begun.size() - 1) / secondsrun, 60.5);
}

TEST(Pacer, TicksDuringASleepOnEventsAreNotHeld)
{
    Pacer pacer(t0);
    EXPECT_EQ(pacer.next(t0 + milliseconds(2)), t0 + tick);
    // The loop then sleeps on events across the ticks at 16.7 and 33.3 ms, wakes at 40 ms and draws.
    pacer.woke(t0 + milliseconds(40));
    EXPECT_EQ(pacer.next(t0 + milliseconds(42)), t0 + 3 * tick);
}

TEST(Pacer, DrawsAtMostSixtyOneInAnySlidingSecondWithSleepsBetween)
{
    // Frames of random lengths, some after a sleep on events of random length, as input comes.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> drawus(500, 20000), sleepus(0, 40000), coin(0, 3);
    Pacer pacer(t0);
    Clock::time_point now = t0;
    std::deque<Clock::time_point> window;
    for (int i = 0; i < 5000; ++i) {
        if (coin(random) == 0) {
            now += microseconds(sleepus(random));
            pacer.woke(now);
        }
        window.push_back(now);  // the frame is drawn as soon as it begins
        while (now - window.front() >= seconds(1))
            window.pop_front();
        ASSERT_LE(window.size(), 61u) << i;
        now += microseconds(drawus(random));
        now = pacer.next(now);
    }
}

TEST(Caret, NextChangeBetweenShownAndHidden)
{
    struct Case {
        float anim;
        double seconds;
    } cases[] = {
        {-0.3f, 1.1},  // just edited: shown until 0.8 s of blinking time
        {0.0f, 0.8},   {0.5f, 0.3},  {0.8f, 0.0},  {0.9f, 0.3},
        {1.19f, 0.01}, {1.3f, 0.7},  {2.1f, 0.3},
    };
    for (auto c : cases)
        EXPECT_NEAR(caretchange(c.anim), c.seconds, 1e-4) << c.anim;
}

TEST(Waiting, SleepsOnlyWhenNothingIsDueAndWakesForTheCaret)
{
    struct Case {
        const char *name;
        Waitstate state;
        Waitkind kind;
        double seconds;
    } cases[] = {
        {"hidden: wait for any event", {.hidden = true, .framessinceinput = 0}, Waitkind::forever, 0},
        {"the frame right after input", {.framessinceinput = 0}, Waitkind::none, 0},
        {"the last of the three quick frames", {.framessinceinput = 2}, Waitkind::none, 0},
        {"after the three quick frames", {.framessinceinput = 3}, Waitkind::forever, 0},
        {"a new character is rebuilt at once", {.framessinceinput = 9, .rebuildpending = true}, Waitkind::none, 0},
        {"hidden with a rebuild pending", {.hidden = true, .rebuildpending = true}, Waitkind::forever, 0},
        {"caret shown: until 0.05 s after it hides",
         {.framessinceinput = 5, .caretblinking = true, .caretanim = 0.5f}, Waitkind::timed, 0.35},
        {"caret hidden: until 0.05 s after it shows",
         {.framessinceinput = 5, .caretblinking = true, .caretanim = 1.0f}, Waitkind::timed, 0.25},
        {"no field edited: the blink time does not count",
         {.framessinceinput = 5, .caretblinking = false, .caretanim = 0.5f}, Waitkind::forever, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Wait w = waitrule(c.state);
        EXPECT_EQ(w.kind, c.kind);
        if (c.kind == Waitkind::timed) {
            EXPECT_NEAR(w.seconds, c.seconds, 1e-4);
        }
    }
}
