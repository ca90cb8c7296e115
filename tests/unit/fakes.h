// Fakes of the tasks' seams: a scripted service client that logs its URLs, and a task environment
// whose pauses and redraw requests are logged instead of slept and posted.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state.h"
#include "app/tasks.h"
#include "text/utf8.h"
#include "platform/httpclient.h"

namespace vorbix::fakes {

inline constexpr const char *origin = "http://service.test";

// Answers in script order; nullopt, or a request past the end of the script, is a failed GET.
class Scriptedclient : public Httpclient {
public:
    std::vector<std::optional<std::string>> script;
    std::function<void()> whilepending;  // runs inside the request, before it answers
    std::vector<std::string> urls;

    std::optional<std::string> get(const std::string &url) override
    {
        urls.push_back(url);
        if (whilepending)
            whilepending();
        if (urls.size() > script.size())
            return std::nullopt;
        return script[urls.size() - 1];
    }
};

// What the state shows at one moment; probing the busy flag takes it, so the probe gives it back.
struct Flags {
    bool busy;
    bool stop;
    bool operator==(const Flags &) const = default;
};

inline Flags flagsof(State &state)
{
    const bool stop = state.stopping();
    const bool busy = !state.takebusy();
    if (!busy) {
        state.endtask();
        if (stop)
            state.requeststop();
    }
    return {busy, stop};
}

// One redraw request as the frame loop would see it.
struct Redraw {
    std::string output;
    Flags flags;
};

// Single-threaded task environment; the hooks let a test press Stop or look at the state mid-task.
struct Recordedenv {
    State state;
    Scriptedclient http;
    std::vector<int> pauses;
    std::vector<Redraw> redraws;
    std::function<void()> onpause;  // after the pause is logged

    Taskenv env()
    {
        return {state, http, origin,
                [this] { redraws.push_back({state.copyoutput(), flagsof(state)}); },
                [this](int ms) {
                    pauses.push_back(ms);
                    if (onpause)
                        onpause();
                }};
    }
};

inline bool validutf8(const std::string &text)
{
    std::string again;
    utf8::walk(text, [&again](char32_t codepoint, std::string_view) { again += utf8::encode(codepoint); });
    return again == text;
}

// n copies of value, for expected pause logs.
inline std::vector<int> repeated(std::size_t n, int value)
{
    return std::vector<int>(n, value);
}

inline std::vector<int> joined(std::vector<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace vorbix::fakes
