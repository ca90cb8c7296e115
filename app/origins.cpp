// The origins, from the build settings VORBIX_SERVICE_ORIGIN and VORBIX_SITE_ORIGIN.
#include "app/origins.h"

namespace vorbix {

const char *const serviceorigin = VORBIX_SERVICE_ORIGIN;
const char *const siteorigin = VORBIX_SITE_ORIGIN;

}  // namespace vorbix
