// The autocomplete state: the flags with which the tasks take turns, and the output text under its lock.
#include "app/state.h"

#include <utility>

#include "text/utf8.h"

namespace vorbix {

bool State::takebusy() { return !busy.test_and_set(); }

void State::endtask()
{
    // Busy first: a stop requested while the flags still read as working is cleared with them,
    // not left pending for the next task.
    clearbusy();
    clearstop();
}

void State::clearbusy() { busy.clear(); }

void State::requeststop() { stop = true; }

void State::clearstop() { stop = false; }

bool State::stopping() const { return stop; }

void State::replaceoutput(std::string text)
{
    const std::lock_guard<std::mutex> hold(outputlock);
    output = std::move(text);
}

void State::appendoutput(std::string_view text)
{
    const std::lock_guard<std::mutex> hold(outputlock);
    output += text;
}

bool State::shortenoutput()
{
    const std::lock_guard<std::mutex> hold(outputlock);
    if (output.empty())
        return false;
    output.resize(output.size() - utf8::lastlength(output));
    return true;
}

std::string State::copyoutput() const
{
    const std::lock_guard<std::mutex> hold(outputlock);
    return output;
}

State &state()
{
    static State *const instance = new State;
    return *instance;
}

}  // namespace vorbix
