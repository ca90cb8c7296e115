// Where the window goes: centred on the monitor that overlaps it most. Pure logic.
#pragma once

#include <optional>
#include <vector>

namespace vorbix::ui {

struct Rect {
    int x, y, w, h;
};

struct Point {
    int x, y;
};

// Monitors in the window library's order; nullopt for one without a current video mode.
// The new client position, or nullopt when no monitor overlaps the window.
std::optional<Point> centre(Rect window, const std::vector<std::optional<Rect>> &monitors);

}  // namespace vorbix::ui
