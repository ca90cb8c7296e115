// Centring the window on the monitor that holds the largest part of it.
#include "ui/centring.h"

#include <algorithm>

namespace vorbix::ui {

namespace {
long long overlap(int a, int alen, int b, int blen)
{
    long long o = static_cast<long long>(std::min(a + alen, b + blen)) - std::max(a, b);
    return std::max(o, 0LL);
}
}  // namespace

std::optional<Point> centre(Rect win, const std::vector<std::optional<Rect>> &monitors)
{
    const Rect *best = nullptr;
    long long bestarea = 0;
    for (const auto &m : monitors) {
        if (!m)
            continue;
        long long area = overlap(win.x, win.w, m->x, m->w) * overlap(win.y, win.h, m->y, m->h);
        // Only a strictly larger area replaces the best, so the first of equals stays.
        if (area > bestarea) {
            bestarea = area;
            best = &*m;
        }
    }
    if (!best)
        return std::nullopt;
    // The whole monitor counts; integer division truncates towards zero.
    return Point{best->x + (best->w - win.w) / 2, best->y + (best->h - win.h) / 2};
}

}  // namespace vorbix::ui
