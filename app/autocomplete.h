// The autocomplete window's layout; the handlers of its buttons are private to its file.
#pragma once

namespace vorbix {

// The window's layout function, called by the frame loop (ui::run) once per drawn frame; for all
// its name it loops over nothing.
void loop();

}  // namespace vorbix
