// The background tasks that the buttons start: askmodel, clearoutput and stoploop.
#pragma once

#include <functional>
#include <string>

#include "app/state.h"
#include "platform/httpclient.h"

namespace vorbix {

// What a task reaches beyond the state; the program passes the real ones, tests fakes.
struct Taskenv {
    State &state;
    Httpclient &http;
    std::string origin;              // prefixed to every request path
    std::function<void()> redraw;    // wakes the frame loop; any thread
    std::function<void(int)> pause;  // sleeps the calling thread for whole milliseconds
};

void askmodel(const Taskenv &env, std::string input, std::string model);
void clearoutput(const Taskenv &env);
// Asks the task that holds the busy flag to stop; for all its name it stops no loop, the frame
// loop least of all.
void stoploop(const Taskenv &env);

// Runs body on a detached background thread; false when the system cannot start one.
bool starttask(std::function<void()> body);

}  // namespace vorbix
