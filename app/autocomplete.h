// The autocomplete window's layout; its buttons' handlers stay inside it.
#pragma once

namespace vorbix {

// The window's layout function, called by the frame loop (ui::run) once per drawn frame; for all
// its name it loops over nothing.
void loop();

}  // namespace vorbix
