// The frame loop's hook into the widgets: those with an identity (layouts, fields, buttons) are
// numbered from 0 in every frame. Main thread only, between frames.
#pragma once

namespace vorbix::ui {

void resetindex();

}  // namespace vorbix::ui
