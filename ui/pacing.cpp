// The pacing clock and the waiting rule of the frame loop.
#include "ui/pacing.h"

#include <cmath>

namespace vorbix::ui {

namespace {
constexpr int quickframes = 3;  // frames drawn without sleeping after an input event
// Dear ImGui's caret: shown 0.8 s, hidden 0.4 s, compared in floats as it does.
constexpr float blinkcycle = 1.2f;
constexpr float blinkshown = 0.8f;
constexpr double caretlag = 0.05;  // wake this long after the caret changes, so the frame shows the change
}  // namespace

Clock::time_point Pacer::next(Clock::time_point now)
{
    std::int64_t latest = (now - start) / period;
    if (latest > consumed) {
        // A tick came while the frame was drawn: it was held.
        consumed = latest;
        return now;
    }
    consumed += 1;
    return start + consumed * period;
}

void Pacer::woke(Clock::time_point now)
{
    // Otherwise the frame after the one that wakes would follow it at once, on a tick of the sleep.
    std::int64_t latest = (now - start) / period;
    if (latest > consumed)
        consumed = latest;
}

double caretchange(float anim)
{
    if (anim <= 0)
        return blinkshown - anim;
    float phase = std::fmod(anim, blinkcycle);
    return phase <= blinkshown ? blinkshown - phase : blinkcycle - phase;
}

Wait waitrule(const Waitstate &s)
{
    if (s.hidden)
        return {Waitkind::forever};
    if (s.framessinceinput < quickframes || s.rebuildpending)
        return {Waitkind::none};
    if (!s.caretblinking)
        return {Waitkind::forever};
    double limit = caretchange(s.caretanim) + caretlag;
    if (limit <= 0)
        return {Waitkind::none};
    return {Waitkind::timed, limit};
}

}  // namespace vorbix::ui
