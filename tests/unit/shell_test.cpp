// Tests of shellopen on POSIX: a fake xdg-open first on PATH records the arguments it was started with.
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "testnames.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous, for a loaded machine: the fake opener is a two-line shell script.
constexpr auto patience = 20s;
constexpr auto pollstep = 10ms;

// Children of this process, zombies included, read from /proc.
int childcount()
{
    const std::string parent = std::to_string(getpid());
    int count = 0;
    for (const auto &entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // The name in parentheses may hold blanks; state and parent follow its closing parenthesis.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == parent)
            ++count;
    }
    return count;
}

std::string slurp(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One record as the fake opener writes it: the argument count, then each argument, one per line.
std::string record(const std::vector<std::string> &arguments)
{
    std::string text = std::to_string(arguments.size()) + "\n";
    for (const auto &argument : arguments)
        text += argument + "\n";
    return text;
}

class Shellopen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char *path = std::getenv("PATH"))
            savedpath = path;
        char pattern[] = "/tmp/vorbix-shell-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        bindir = dir / "bin";
        emptydir = dir / "empty";
        fs::create_directory(bindir);
        fs::create_directory(emptydir);
        log = dir / "calls.log";
        const fs::path opener = bindir / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" << log.string() << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
    }

    void TearDown() override
    {
        // Let the reaper finish before the folder goes, whatever the test's outcome.
        waitforchildren();
        setenv("PATH", savedpath.c_str(), 1);
        fs::remove_all(dir);
    }

    void usefakeopener() { setenv("PATH", (bindir.string() + ":" + savedpath).c_str(), 1); }

    bool waitforlog(const std::string &expected)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (slurp(log) != expected) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(pollstep);
        }
        return true;
    }

    bool waitforchildren()
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (childcount() != 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(pollstep);
        }
        return true;
    }

    std::string savedpath;
    fs::path dir, bindir, emptydir, log;
};

struct Addresscase {
    const char *what;
    std::string address;
};

void PrintTo(const Addresscase &c, std::ostream *os) { *os << c.what; }

// A shell handed the address as a command line would create this file.
const fs::path canary = "/tmp/vorbix-shell-canary";

class Shelladdress : public Shellopen, public ::testing::WithParamInterface<Addresscase> {
protected:
    void SetUp() override
    {
        Shellopen::SetUp();
        fs::remove(canary);
    }
};

TEST_P(Shelladdress, OpenerGetsExactlyTheAddressAsItsOnlyArgument)
{
    usefakeopener();
    const std::string address = GetParam().address;
    ASSERT_TRUE(vorbix::shellopen(address));
    EXPECT_TRUE(waitforlog(record({address}))) << slurp(log);
    EXPECT_TRUE(waitforchildren()) << "the opener was not reaped";
    EXPECT_FALSE(fs::exists(canary));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, Shelladdress,
    ::testing::Values(Addresscase{"plain", "https://www.mirvel.net/software/vorbix"},
                      Addresscase{"loopback", "http://127.0.0.1:8081/software/vorbix"},
                      Addresscase{"metacharacters",
                                  "https://x/;touch /tmp/vorbix-shell-canary;$(touch /tmp/vorbix-shell-canary)"
                                  "`touch /tmp/vorbix-shell-canary`|cat&&echo||true>out<in&*?[a]{b,c}~#!\\$HOME%s"},
                      Addresscase{"quotes and spaces", "it's \"quoted\"  and  spaced \t tab"},
                      Addresscase{"leading dash", "-n --help"},
                      Addresscase{"UTF-8", "https://b\xC3\xBC"
                                           "cher.example/\xE4\xBE\x8B"},
                      Addresscase{"empty", ""}),
    [](const ::testing::TestParamInfo<Addresscase> &info) { return vorbix::tests::testname(info.param.what); });

TEST_F(Shellopen, EachCallStartsOneOpener)
{
    usefakeopener();
    const std::string address = "https://www.mirvel.net/software/vorbix";
    std::string expected;
    for (int call = 0; call < 3; ++call) {
        ASSERT_TRUE(vorbix::shellopen(address));
        expected += record({address});
        // One at a time, so the records cannot interleave.
        ASSERT_TRUE(waitforlog(expected)) << slurp(log);
        ASSERT_TRUE(waitforchildren());
    }
    EXPECT_EQ(slurp(log), expected);
}

TEST_F(Shellopen, ReturnsWithoutWaitingForTheOpener)
{
    // An opener that outlives the call, as a browser would.
    const fs::path opener = bindir / "xdg-open";
    const fs::path gate = dir / "gate";
    std::ofstream(opener) << "#!/bin/sh\ni=0\nwhile [ ! -e '" << gate.string()
                          << "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i + 1)); done\n"
                          << "printf '%s\\n' \"$#\" \"$@\" >> '" << log.string() << "'\n";
    usefakeopener();
    ASSERT_TRUE(vorbix::shellopen("https://www.mirvel.net/software/vorbix"));
    // The opener cannot have finished: it waits for the gate, opened only now.
    EXPECT_EQ(slurp(log), "");
    std::ofstream(gate).put('\n');
    EXPECT_TRUE(waitforlog(record({"https://www.mirvel.net/software/vorbix"})));
    EXPECT_TRUE(waitforchildren()) << "the opener was not reaped";
}

TEST_F(Shellopen, OpenerInheritsNothingBeyondTheStandardStreams)
{
    // A pipe that is not close-on-exec stands for what a library of the program leaves open.
    int pipefds[2];
    ASSERT_EQ(pipe(pipefds), 0);
    const fs::path opener = bindir / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\npython3 -c 'import os; print(*[fd for fd in range(3, 1024) "
                             "if os.path.exists(\"/proc/self/fd/%d\" % fd)])' >> '"
                          << log.string() << "'\n";
    usefakeopener();
    ASSERT_TRUE(vorbix::shellopen("https://www.mirvel.net/software/vorbix"));
    EXPECT_TRUE(waitforlog("\n")) << "descriptors above 2 in the opener: " << slurp(log);
    close(pipefds[0]);
    close(pipefds[1]);
}

TEST_F(Shellopen, FalseWhenNoOpenerIsOnPath)
{
    setenv("PATH", emptydir.c_str(), 1);
    EXPECT_FALSE(vorbix::shellopen("https://www.mirvel.net/software/vorbix"));
    EXPECT_TRUE(waitforchildren());
    EXPECT_EQ(slurp(log), "");
}

}  // namespace
