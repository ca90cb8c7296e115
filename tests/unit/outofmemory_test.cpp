// A model task whose memory runs out ends as a failed request does. This executable replaces the global
// operator new so that, once armed, every allocation above a limit throws std::bad_alloc: the failure
// comes where the task's own code allocates, without exhausting real memory.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "fakes.h"

namespace {

std::atomic<std::size_t> allocationlimit{0};  // 0: unlimited

void *allocate(std::size_t size)
{
    std::size_t limit = allocationlimit.load();
    if (limit != 0 && size > limit)
        throw std::bad_alloc();
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void *allocate(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

}  // namespace

// Every form that pairs with free, so sanitizers see matching allocations and releases.
void *operator new(std::size_t size) { return allocate(size); }
void *operator new[](std::size_t size) { return allocate(size); }
void *operator new(std::size_t size, const std::nothrow_t &tag) noexcept { return allocate(size, tag); }
void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept { return allocate(size, tag); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

using namespace vorbix;

namespace {

constexpr std::size_t kib = 1024;

// One answer, or a request that itself runs out of memory; the limit is armed once the answer is made.
class Answeringclient : public Httpclient {
public:
    std::string answer;
    bool throws = false;
    std::size_t limit = 0;
    int requests = 0;

    std::optional<std::string> get(const std::string &) override
    {
        ++requests;
        std::optional<std::string> made(answer);
        allocationlimit = limit;
        if (throws)
            throw std::bad_alloc();
        return made;
    }
};

std::string repeated(std::string_view piece, std::size_t bytes)
{
    std::string out;
    while (out.size() < bytes)
        out += piece;
    return out;
}

}  // namespace

TEST(Outofmemory, AnyAllocationFailureInACycleEndsAsAFailedRequest)
{
    struct Case {
        const char *name;
        std::string answer;
        bool throws;
        std::size_t limit;
    } cases[] = {
        // The whole answer becomes the context's newest word.
        {"the shift of a long answer", std::string(kib * kib, 'w'), false, 64 * kib},
        // The output grows by doubling: past 30 KiB it asks for 60 KiB.
        {"the typing of a long answer", repeated("ab ", 32 * kib), false, 48 * kib},
        {"the request, inside the client", "there", true, 0},
    };
    for (const Case &c : cases) {
        State state;
        Answeringclient http;
        http.answer = c.answer;
        http.throws = c.throws;
        http.limit = c.limit;
        fakes::Flags lastredraw{true, true};
        int redraws = 0;
        // No allocation here: the hook runs while the limit is armed.
        Taskenv env{state, http, fakes::origin,
                    [&] {
                        ++redraws;
                        lastredraw = fakes::flagsof(state);
                    },
                    [](int) {}};
        askmodel(env, "hello world", "oru");
        allocationlimit = 0;

        EXPECT_EQ(http.requests, 1) << c.name;
        EXPECT_EQ(state.copyoutput(), "HTTP connection error.") << c.name;
        EXPECT_EQ(fakes::flagsof(state), (fakes::Flags{false, false})) << c.name;
        // The last redraw comes after both flags are clear, as after a failed GET.
        EXPECT_EQ(lastredraw, (fakes::Flags{false, false})) << c.name;
        EXPECT_GT(redraws, 0) << c.name;
    }
}
