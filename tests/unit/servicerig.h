// Rig of the HTTPS client's tests: temporary folders, a test CA, the stand-in service as a child
// process with its control port, and the machine's view of sockets from /proc.
#pragma once

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/httpclient.h"

// POSIX leaves it to the program to declare this. Standin hands it to posix_spawn, so the child
// runs with the environment of the test process.
extern char **environ;

namespace vorbix::rig {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using steadyclock = std::chrono::steady_clock;

// Owns one fresh folder and removes it with its contents on destruction. Copying is deleted
// because two owners would remove the same folder.
class Tempdir {
public:
    Tempdir()
    {
        std::string pattern = (fs::temp_directory_path() / "httpclient_test.XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so it needs a writable buffer, and
        // pattern holds the real path only after the call.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~Tempdir()
    {
        // The overload that takes an error code reports failure without throwing, since an
        // exception leaving a destructor would end the test program.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    Tempdir(const Tempdir &) = delete;
    Tempdir &operator=(const Tempdir &) = delete;
    fs::path path;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string readfile(const fs::path &file)
{
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A test CA with a server certificate for 127.0.0.1, and a self-signed one that nothing trusts.
struct Certificates {
    // Must stay the first member: the paths below are initialised from it in declaration order. It
    // also removes the keys and certificates when the object goes.
    Tempdir dir;
    fs::path ca = dir.path / "ca.pem";
    fs::path servercert = dir.path / "server.pem";
    fs::path serverkey = dir.path / "server.key";
    fs::path selfcert = dir.path / "self.pem";
    fs::path selfkey = dir.path / "self.key";

    Certificates()
    {
        std::string d = dir.path.string();
        std::string ssl = VORBIX_OPENSSL;
        std::string newkey = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        // The temporary stream closes at the end of this statement, so the extension file is
        // complete on disk before openssl reads it.
        std::ofstream(dir.path / "ext") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
        // The order matters: the CA comes first, then the server's key and signing request, then
        // the signing step, which reads the files of both. The last command stands alone. Paths go
        // into the command line unquoted, so the temporary folder's path must hold no blanks.
        const std::string commands[] = {
            ssl + " req -x509" + newkey + " -keyout " + d + "/ca.key -out " + d + "/ca.pem -days 2 -subj /CN=testca",
            ssl + " req" + newkey + " -keyout " + d + "/server.key -out " + d + "/server.csr -subj /CN=127.0.0.1",
            ssl + " x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
                "/ca.key -CAcreateserial -out " + d + "/server.pem -days 2 -extfile " + d + "/ext",
            ssl + " req -x509" + newkey + " -keyout " + d + "/self.key -out " + d +
                "/self.pem -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1",
        };
        for (const std::string &command : commands)
            if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
                throw std::runtime_error("openssl failed: " + command);
    }
};

// libcurl on its own handle, for the stand-in's control port only.
inline std::string control(int port, const std::string &path, const std::string &json = "")
{
    // The handle lives for this call only, so control requests share no connection with each
    // other.
    CURL *easy = curl_easy_init();
    std::string reply;
    std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // The asterisk turns proxies off for every host, including one named in the environment, so
    // control requests go straight to the loopback port.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
    // Setting the body makes the request a POST, even when json is empty as for /reset; only /log
    // stays a GET. libcurl keeps the pointer without copying, so json must live until the transfer
    // ends.
    if (path != "/log")
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, json.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    // The plus sign turns the lambda into a plain function pointer, which a variadic C function
    // needs. Returning fewer bytes than were given would make libcurl abort the transfer.
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION, +[](char *data, size_t size, size_t count, void *out) {
            static_cast<std::string *>(out)->append(data, size * count);
            return size * count;
        });
    CURLcode code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    if (code != CURLE_OK || status != 200)
        throw std::runtime_error("control " + path + " failed: " + reply);
    return reply;
}

struct Logged {
    std::string path;
    int connection;
};

// A snapshot taken by Standin::log(): requests keep the order of the text, and connections stays 0
// if the text has no such count.
struct Log {
    std::vector<Logged> requests;
    int connections = 0;
    std::string text;  // the whole log as the stand-in gave it, headers included
};

// The stand-in as a child process, ended by its pid when the test ends.
class Standin {
public:
    explicit Standin(std::vector<std::string> extra = {})
    {
        fs::path ready = dir.path / "ready";
        std::vector<std::string> args = {VORBIX_PYTHON3, VORBIX_STANDIN, "--port", "0", "--control-port", "0",
                                         "--ready-file", ready.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // posix_spawn wants mutable char pointers ending in a null. They point into args, which
        // must not change from here until the spawn.
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed)
            throw std::runtime_error("cannot start the stand-in");
        // Polls every 20 ms for up to 15 s. The child is ready once the file yields both port
        // numbers; a file that is there but still empty parses as fewer than two, and the loop
        // tries again.
        for (auto until = steadyclock::now() + 15s; steadyclock::now() < until; std::this_thread::sleep_for(20ms)) {
            if (fs::exists(ready) &&
                std::sscanf(readfile(ready).c_str(), "{\"port\": %d, \"controlport\": %d}", &port, &controlport) == 2)
                return;
            int status;
            // With WNOHANG the call gives 0 while the child runs and its pid once it has ended, so
            // an early exit is reported at once instead of after the full wait.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                throw std::runtime_error("the stand-in ended at start");
            }
        }
        throw std::runtime_error("the stand-in did not become ready");
    }
    ~Standin()
    {
        // A pid of 0 must not reach kill, which would then signal the whole process group. Waiting
        // afterwards reaps the child, and dir is removed only after this body, when the process is
        // gone.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    Standin(const Standin &) = delete;
    Standin &operator=(const Standin &) = delete;

    std::string url(const std::string &path, const std::string &scheme = "http") const
    {
        return scheme + "://127.0.0.1:" + std::to_string(port) + path;
    }
    void version(const std::string &json) const { control(controlport, "/version", json); }
    void models(const std::string &json) const { control(controlport, "/models", json); }
    void tls(const std::string &json) const { control(controlport, "/tls", json); }
    void proxy(const std::string &json) const { control(controlport, "/proxy", json); }
    void reset() const { control(controlport, "/reset"); }
    Log log() const
    {
        Log log;
        log.text = control(controlport, "/log");
        // The delimiter re is needed because the pattern itself contains a parenthesis followed by
        // a quote, which would end a plain raw string. For example, {"path": "/a", "connection": 2
        // becomes the request "/a" on connection 2.
        static const std::regex entry(R"re(\{"path": "([^"]*)", "connection": (\d+))re");
        for (std::sregex_iterator it(log.text.begin(), log.text.end(), entry), end; it != end; ++it)
            log.requests.push_back({(*it)[1], std::stoi((*it)[2])});
        std::smatch count;
        if (std::regex_search(log.text, count, std::regex(R"re("connections": (\d+))re")))
            log.connections = std::stoi(count[1]);
        return log;
    }

private:
    Tempdir dir;
    pid_t pid = 0;

public:
    int port = 0;
    int controlport = 0;
};

inline double secondssince(steadyclock::time_point start)
{
    return std::chrono::duration<double>(steadyclock::now() - start).count();
}

// Short limits, so the time-out tests take seconds.
inline Httplimits shortlimits()
{
    Httplimits limits;
    limits.connectseconds = 20;
    limits.tlsseconds = 1;
    limits.wholeseconds = 20;
    return limits;
}

// The socket inodes listed in a process's /proc/PID/fd.
inline std::set<std::string> socketsof(const std::string &listing)
{
    std::set<std::string> inodes;
    static const std::regex socket(R"(socket:\[(\d+)\])");
    for (std::sregex_iterator i(listing.begin(), listing.end(), socket), end; i != end; ++i)
        inodes.insert((*i)[1]);
    return inodes;
}

// The socket inodes a child process inherits, as a browser started by the program would.
inline std::set<std::string> inheritedsockets()
{
    std::string listing;
    // The shell replaces $$ with its own pid, so ls lists the shell's descriptors: those that
    // survived the exec because they were not close-on-exec. If popen fails, the set is empty,
    // just as when nothing is inherited.
    if (FILE *child = popen("ls -l /proc/$$/fd 2>/dev/null", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, child))
            listing += line;
        pclose(child);
    }
    return socketsof(listing);
}

// The inodes of this machine's TCP connections to the given port on 127.0.0.1.
inline std::set<std::string> connectionsto(int port)
{
    std::set<std::string> inodes;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // The first line holds the column titles.
    std::getline(table, line);
    char remote[64];
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, rem, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> rem >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
        if (rem == remote)
            inodes.insert(inode);
    }
    return inodes;
}

}  // namespace vorbix::rig
