// The autocomplete window's layout; its buttons' handlers stay inside it.
#pragma once

namespace vorbix {

void loop();

}  // namespace vorbix
