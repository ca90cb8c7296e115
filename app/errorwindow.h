// The error window: the version request failed.
#pragma once

namespace vorbix {

void errorlayout();

}  // namespace vorbix
