// When frames begin: the 60 Hz pacing clock and the rule for how long the loop may sleep
// before the next frame. Pure logic; the frame loop feeds it the clock and the window's state.
#pragma once

#include <chrono>
#include <cstdint>

namespace vorbix::ui {

using Clock = std::chrono::steady_clock;

// A ticker of 60 ticks a second. A tick that comes while a frame is drawn is held, so the next
// frame begins at once; further ticks are dropped, and so are the ticks that come while the loop
// sleeps on events (the frame that wakes is drawn at once). Frames are drawn at most 60 times a
// second, 61 in a sliding second counting the held tick.
class Pacer {
public:
    static constexpr Clock::duration period = std::chrono::nanoseconds(16'666'666);

    explicit Pacer(Clock::time_point start) : start(start) {}

    // Called when a frame has ended at now: when the next frame may begin (now when a tick is held).
    Clock::time_point next(Clock::time_point now);

    // Called when the loop wakes at now from a wait for events.
    void woke(Clock::time_point now);

private:
    Clock::time_point start;
    std::int64_t consumed = 0;  // index of the last tick handed out; tick k comes at start + k * period
};

// What the loop knows before it waits for events.
struct Waitstate {
    bool hidden = false;          // minimized, hidden or of zero size: nothing is drawn
    int framessinceinput = 0;     // drawn frames since the last mouse-button, wheel, key, char, move or resize event
    bool rebuildpending = false;  // the last drawn frame recorded a character the atlas lacks
    bool caretblinking = false;   // the last drawn frame had a text field being edited
    float caretanim = 0;          // that field's blink time, in seconds
};

enum class Waitkind { none, forever, timed };

struct Wait {
    Waitkind kind;
    double seconds = 0;  // for timed: the longest wait
};

Wait waitrule(const Waitstate &state);

// Seconds from a blink time until the caret next changes between shown and hidden; the caret
// shows while the blink time is <= 0 or its remainder modulo 1.2 s is <= 0.8 s.
double caretchange(float anim);

}  // namespace vorbix::ui
