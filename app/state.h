// The autocomplete state shared by the window, its click handlers and the background tasks.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

namespace vorbix {

// The operations are virtual so that a test can log the order in which a task calls them.
class State {
public:
    virtual ~State() = default;

    // Busy and stop flags: see the task bodies for the order in which they are used.
    virtual bool takebusy();  // true: the caller now holds the busy flag
    void endtask();           // clears the busy flag, then the stop flag
    virtual void requeststop();
    virtual void clearstop();
    virtual bool stopping() const;

    // Output text, under the output lock for one operation at a time.
    virtual void replaceoutput(std::string text);
    virtual void appendoutput(std::string_view text);
    virtual bool shortenoutput();  // removes the last whole character; false when empty
    virtual std::string copyoutput() const;

    // Input text: main thread only; the input field edits it in place.
    std::string &inputtext() { return input; }
    std::string copyinput() const { return input; }

protected:
    virtual void clearbusy();

private:
    std::string input;
    mutable std::mutex outputlock;
    std::string output;
    std::atomic_flag busy;
    std::atomic<bool> stop{false};
};

// The one instance for the whole run; never destroyed, so tasks that outlive the window are safe.
State &state();

}  // namespace vorbix
