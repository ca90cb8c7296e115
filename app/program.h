// What the whole run shares: the one HTTPS client and the environment of the background tasks.
#pragma once

#include "app/tasks.h"
#include "platform/httpclient.h"

namespace vorbix {

// Made on first use and never destroyed, so tasks still running at the exit find them intact.
Httpclient &client();
const Taskenv &taskenv();

}  // namespace vorbix
