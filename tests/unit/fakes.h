// Fakes of the tasks' seams: a scripted service client, and a task environment that logs every
// operation on the state, every request, redraw request and pause in one sequence instead of
// sleeping and posting.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state.h"
#include "app/tasks.h"
#include "text/utf8.h"
#include "platform/httpclient.h"

namespace vorbix::fakes {

inline constexpr const char *origin = "http://service.test";

// One entry per operation, in the order the task made them: "busy taken", "read stop: clear",
// "append: h", "redraw", "pause 40", "get /ai/...", "clear busy", ...
using Log = std::vector<std::string>;

// Answers in script order; nullopt, or a request past the end of the script, is a failed GET.
class Scriptedclient : public Httpclient {
public:
    std::vector<std::optional<std::string>> script;
    std::function<void()> whilepending;  // runs inside the request, before it answers
    std::vector<std::string> urls;
    Log *log = nullptr;

    std::optional<std::string> get(const std::string &url) override
    {
        urls.push_back(url);
        if (log)
            log->push_back("get " + url.substr(url.starts_with(origin) ? std::string_view(origin).size() : 0));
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

// The real state, each operation logged as it is called; copies of the output are not logged.
class Loggedstate : public State {
public:
    explicit Loggedstate(Log &log) : log(log) {}

    bool quiet = false;  // while set nothing is logged: a test's own probes and set-up

    bool takebusy() override
    {
        const bool taken = State::takebusy();
        note(taken ? "busy taken" : "busy held");
        return taken;
    }
    void requeststop() override
    {
        note("request stop");
        State::requeststop();
    }
    void clearstop() override
    {
        note("clear stop");
        State::clearstop();
    }
    bool stopping() const override
    {
        const bool set = State::stopping();
        note(set ? "read stop: set" : "read stop: clear");
        return set;
    }
    void replaceoutput(std::string text) override
    {
        note("replace: " + text);
        State::replaceoutput(std::move(text));
    }
    void appendoutput(std::string_view text) override
    {
        note("append: " + std::string(text));
        State::appendoutput(text);
    }
    bool shortenoutput() override
    {
        const std::string before = State::copyoutput();
        const bool removed = State::shortenoutput();
        note(removed ? "shorten: " + before.substr(State::copyoutput().size()) : "shorten: nothing");
        return removed;
    }

protected:
    void clearbusy() override
    {
        note("clear busy");
        State::clearbusy();
    }

private:
    void note(std::string entry) const
    {
        if (!quiet)
            log.push_back(std::move(entry));
    }

    Log &log;
};

// Single-threaded task environment; the hooks let a test press Stop or change the state mid-task.
struct Recordedenv {
    Log log;
    Loggedstate state{log};
    Scriptedclient http;
    std::function<void()> onpause;  // after the pause is logged

    Taskenv env()
    {
        http.log = &log;
        return {state, http, origin, [this] { log.push_back("redraw"); },
                [this](int ms) {
                    log.push_back("pause " + std::to_string(ms));
                    if (onpause)
                        onpause();
                }};
    }

    // The flags now, without a trace in the log.
    Flags flags()
    {
        state.quiet = true;
        const Flags now = flagsof(state);
        state.quiet = false;
        return now;
    }

    // Sets the output text without a trace in the log.
    void given(std::string output)
    {
        state.quiet = true;
        state.replaceoutput(std::move(output));
        state.quiet = false;
    }

    // The pauses of the log, in order.
    std::vector<int> pauses() const
    {
        std::vector<int> found;
        for (const std::string &entry : log)
            if (entry.starts_with("pause "))
                found.push_back(std::stoi(entry.substr(6)));
        return found;
    }

    std::size_t count(std::string_view entry) const
    {
        std::size_t n = 0;
        for (const std::string &e : log)
            n += e == entry;
        return n;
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

template <class T>
std::vector<T> joined(std::initializer_list<std::vector<T>> parts)
{
    std::vector<T> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace vorbix::fakes
