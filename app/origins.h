// The service and web site origins: build settings, fixed when the program is linked. Each executable
// defines them (app/origins.cpp with its own settings), not the app library: a new program that links
// the library without them fails to link.
#pragma once

namespace vorbix {

extern const char *const serviceorigin;  // scheme and host of the version and model service
extern const char *const siteorigin;     // scheme and host of the web site with the download page

}  // namespace vorbix
