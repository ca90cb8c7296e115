// Opening an address with xdg-open, started from an argument vector and reaped in the background.
#include "platform/shell.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char **environ;

namespace vorbix {

namespace {
constexpr const char *opener = "xdg-open";

// Waits for the opener on a thread of its own, so the caller never waits for the browser and no zombie stays.
void reap(pid_t child)
{
    while (waitpid(child, nullptr, 0) == -1 && errno == EINTR) {
    }
}
}  // namespace

bool shellopen(const std::string &address)
{
    // The address is one argument of its own and never passes through a shell.
    char *argv[] = {const_cast<char *>(opener), const_cast<char *>(address.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) != 0) return false;
    try {
        std::thread(reap, child).detach();
    } catch (const std::system_error &) {
        // Without a thread the opener is reaped only at exit; the request itself was handed over.
    }
    return true;
}

}  // namespace vorbix
