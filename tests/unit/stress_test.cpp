// Hundreds of model, Clear and Stop tasks started at once on real threads, while another thread
// copies the output as frames do: one task works at a time and every copy is a whole state.
#include "app/tasks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fakes.h"

using namespace vorbix;

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

const std::string input = "hello world";
const std::string answeringmodel = "oru";
const std::string failingmodel = "vusk";
// What an unstopped "oru" task leaves, bad byte typed as U+FFFD; every copy is a prefix of it or of the message.
const std::string fulltext = "hello world there caf\u00e9 \uFFFD! \U0001F600 END";
const std::string message = "HTTP connection error.";

// Marks the stretches in which only the task holding the busy flag may be; a second one inside
// at the same time means two tasks work at once.
class Exclusive {
public:
    void enter()
    {
        if (inside.fetch_add(1) != 0)
            overlaps.fetch_add(1);
    }
    void leave() { inside.fetch_sub(1); }
    int overlapsseen() const { return overlaps.load(); }

private:
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
};

// Answers each request from the end of its path, so a task's answers depend on its context only.
class Stressclient : public Httpclient {
public:
    explicit Stressclient(Exclusive &exclusive) : exclusive(exclusive) {}

    std::optional<std::string> get(const std::string &url) override
    {
        exclusive.enter();
        requests.fetch_add(1);
        std::this_thread::sleep_for(microseconds(200));
        std::optional<std::string> answer = answerfor(url);
        exclusive.leave();
        return answer;
    }

    std::atomic<int> requests{0};

private:
    static std::optional<std::string> answerfor(std::string_view url)
    {
        if (url.find("/ai/" + failingmodel + "/") != std::string_view::npos)
            return std::nullopt;
        if (url.ends_with("hello_world"))
            return "there";
        if (url.ends_with("_there"))
            return "caf\xC3\xA9";
        if (url.ends_with("caf%C3%A9"))
            return "\xFF!";
        if (url.ends_with("%FF!"))
            return "\xF0\x9F\x98\x80";
        return "END";
    }

    Exclusive &exclusive;
};

// Everything the tasks reach; left alive on purpose if some task never finished.
struct World {
    State state;
    Exclusive exclusive;
    Stressclient http{exclusive};
    std::atomic<int> pauses{0};
    std::atomic<int> redraws{0};
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    Taskenv env{state, http, fakes::origin, [this] { redraws.fetch_add(1); },
                [this](int) {
                    exclusive.enter();
                    pauses.fetch_add(1);
                    std::this_thread::sleep_for(microseconds(100));
                    exclusive.leave();
                }};

    void start(std::function<void()> body)
    {
        started.fetch_add(1);
        if (!starttask([this, body = std::move(body)] {
                body();
                finished.fetch_add(1);
            }))
            finished.fetch_add(1);
    }

    bool waitforall(milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (finished.load() != started.load()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(milliseconds(1));
        }
        return true;
    }
};

enum class Kind { answering, failing, clear, stop };

struct Copies {
    long made = 0;
    long bad = 0;
    std::string firstbad;
};

Copies copyuntil(const State &state, const std::atomic<bool> &done)
{
    Copies copies;
    while (!done.load()) {
        const std::string copy = state.copyoutput();
        ++copies.made;
        const bool whole = fulltext.starts_with(copy) || message.starts_with(copy);
        if (!whole || !fakes::validutf8(copy)) {
            if (copies.bad++ == 0)
                copies.firstbad = copy;
        }
        std::this_thread::yield();
    }
    return copies;
}

TEST(Stress, ManyTasksAtOnceTakeTurnsAndLeaveWholeStates)
{
    auto world = std::make_unique<World>();
    std::vector<Kind> kinds;
    kinds.insert(kinds.end(), 150, Kind::answering);
    kinds.insert(kinds.end(), 50, Kind::failing);
    kinds.insert(kinds.end(), 150, Kind::clear);
    kinds.insert(kinds.end(), 30, Kind::stop);
    std::shuffle(kinds.begin(), kinds.end(), std::mt19937(20260101));

    std::atomic<bool> done{false};
    Copies copies;
    std::thread copier([&] { copies = copyuntil(world->state, done); });

    // In waves, so that several tasks get to work in one run, each wave started all at once.
    constexpr std::size_t wave = 10;
    for (std::size_t first = 0; first < kinds.size(); first += wave) {
        for (std::size_t i = first; i < std::min(first + wave, kinds.size()); ++i) {
            const Taskenv &env = world->env;
            switch (kinds[i]) {
            case Kind::answering: world->start([&env] { askmodel(env, input, answeringmodel); }); break;
            case Kind::failing: world->start([&env] { askmodel(env, input, failingmodel); }); break;
            case Kind::clear: world->start([&env] { clearoutput(env); }); break;
            case Kind::stop: world->start([&env] { stoploop(env); }); break;
            }
        }
        std::this_thread::sleep_for(milliseconds(3));
    }

    const bool allfinished = world->waitforall(milliseconds(30000));
    done = true;
    copier.join();
    if (!allfinished)
        world.release();  // a task still runs and may touch it
    ASSERT_TRUE(allfinished) << "tasks still running";

    EXPECT_EQ(world->exclusive.overlapsseen(), 0) << "two tasks worked at once";
    EXPECT_GT(copies.made, 0);
    EXPECT_EQ(copies.bad, 0) << "first bad copy: " << copies.firstbad;
    EXPECT_TRUE(fulltext.starts_with(world->state.copyoutput()) || message.starts_with(world->state.copyoutput()));
    ASSERT_TRUE(world->state.takebusy()) << "the busy flag was left set";
    world->state.endtask();

    // Alone, a task runs to its end: the run above did real work on the same state.
    world->start([&env = world->env] { askmodel(env, input, answeringmodel); });
    ASSERT_TRUE(world->waitforall(milliseconds(30000)));
    EXPECT_EQ(world->state.copyoutput(), fulltext);
    EXPECT_EQ(fakes::flagsof(world->state), (fakes::Flags{false, false}));
}

TEST(Stress, SimultaneousTakersFindExactlyOneWinner)
{
    // Repeated, since one round rarely starts every thread at the same instant.
    for (int round = 0; round < 50; ++round) {
        State state;
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::atomic<int> taken{0};
        std::vector<std::thread> takers;
        for (int i = 0; i < 8; ++i)
            takers.emplace_back([&] {
                ready.fetch_add(1);
                while (!go.load())
                    std::this_thread::yield();
                if (state.takebusy())
                    taken.fetch_add(1);
            });
        while (ready.load() != 8)
            std::this_thread::yield();
        go = true;
        for (std::thread &t : takers)
            t.join();
        ASSERT_EQ(taken.load(), 1) << "round " << round;
    }
}

}  // namespace
