// The update window: the service names another version than ours.
#pragma once

#include <string>

namespace vorbix {

// body: the whole answer to the version request, shown as it stands.
void updatelayout(const std::string &body);
void opendownloadpage();

// The download page's address: the one text both shown and opened.
std::string downloadaddress();

}  // namespace vorbix
