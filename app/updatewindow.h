// The update window: the service names another version than ours.
#pragma once

#include <string>

namespace vorbix {

// body: the whole answer to the version request, shown as it stands.
void updatelayout(const std::string &body);

}  // namespace vorbix
