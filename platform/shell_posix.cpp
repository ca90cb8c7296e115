// Opening an address with xdg-open, started from an argument vector with only the standard streams,
// and reaped in the background.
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
constexpr int firstunshared = 3;  // the first descriptor after stdin, stdout and stderr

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
    // Only the standard streams go to the opener: libcurl's wake-up socket pair, for one, is not
    // close-on-exec and would otherwise live on in the browser.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    pid_t child = 0;
    const bool started = posix_spawn_file_actions_addclosefrom_np(&actions, firstunshared) == 0 &&
                         posix_spawnp(&child, opener, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return false;
    try {
        std::thread(reap, child).detach();
    } catch (const std::system_error &) {
        // Without a thread the opener is reaped only at exit; the request itself was handed over.
    }
    return true;
}

}  // namespace vorbix
