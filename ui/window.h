// The master window and its frame loop: the program's one top-level window, made on the main
// thread, and the redraw request that any thread may call.
#pragma once

#include <functional>

#include "ui/fontatlas.h"

struct ImGuiStyle;

namespace vorbix::ui {

// The window's look, called by the widget layer at fixed steps on the main thread.
struct Look {
    std::function<void()> lookup;                             // first, before anything exists
    Atlasbuild buildatlas;                                    // at every build of an atlas
    std::function<void(ImGuiStyle &, float scale)> settheme;  // once, after the first atlas
};

// Makes the one window, not resizable, centred and shown, or ends the process with status 2
// and one line on the error stream.
void makewindow(const char *title, int width, int height, const Look &look);

// Calls layout once per drawn frame until the user closes the window, then releases the
// window, the window library and Dear ImGui's context.
void run(const std::function<void()> &layout);

// Wakes the frame loop for one more frame; from any thread; nothing before or after the loop.
void redraw();

}  // namespace vorbix::ui
