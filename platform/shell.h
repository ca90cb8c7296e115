// Opening an address with the system shell's default action (the user's web browser).
#pragma once

#include <string>

namespace vorbix {

// Returns false when the request could not be handed to the shell; never blocks on the browser.
bool shellopen(const std::string &address);

}  // namespace vorbix
