// The run's HTTPS client and the tasks' environment: the real client, sleep and redraw request.
#include "app/program.h"

#include <chrono>
#include <thread>

#include "app/state.h"
#include "app/origins.h"
#include "ui/window.h"

namespace vorbix {

Httpclient &client()
{
    static Httpclient *http = makecurlclient().release();
    return *http;
}

const Taskenv &taskenv()
{
    static const Taskenv *env = new Taskenv{
        state(),
        client(),
        serviceorigin,
        [] { ui::redraw(); },
        [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); },
    };
    return *env;
}

}  // namespace vorbix
