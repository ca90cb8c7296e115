// The autocomplete state shared by the window, its click handlers and the background tasks.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

namespace vorbix {

class State {
public:
    // Busy and stop flags: see the task bodies for the order in which they are used.
    bool takebusy();   // true: the caller now holds the busy flag
    void endtask();    // clears the busy flag, then the stop flag
    void requeststop();
    void clearstop();
    bool stopping() const;

    // Output text, under the output lock for one operation at a time.
    void replaceoutput(std::string text);
    void appendoutput(std::string_view text);
    bool shortenoutput();  // removes the last whole character; false when empty
    std::string copyoutput() const;

    // Input text: main thread only; the input field edits it in place.
    std::string &inputtext() { return input; }
    std::string copyinput() const { return input; }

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
