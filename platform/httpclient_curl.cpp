// The program's HTTPS client on libcurl: one easy handle behind a mutex, so connections are kept
// for reuse across the version request and the model tasks, with a TLS-handshake limit of its own.
#include "platform/httpclient.h"

#include <curl/curl.h>
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace vorbix {
namespace {

constexpr long maxredirects = 10;
constexpr const char *allowedprotocols = "http,https";
constexpr const char *acceptedencoding = "gzip";

using steadyclock = std::chrono::steady_clock;

// The client opens and closes its own sockets, so it can follow a connection's handshake. They are
// not inherited: a browser started by the download button must not hold the service's connections.
curl_socket_t opensocket(int family, int type, int protocol) {
#ifdef _WIN32
    SOCKET socket = ::socket(family, type, protocol);
    if (socket != INVALID_SOCKET)
        SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    return socket;
#else
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
#endif
}

int closesocket(curl_socket_t socket) {
#ifdef _WIN32
    return ::closesocket(socket);
#else
    return ::close(socket);
#endif
}

bool isconnected(curl_socket_t socket) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    return ::getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &length) == 0;
}

// libcurl has no TLS-handshake time-out of its own (its connect time-out covers TCP and TLS together).
// A connection being set up is followed from its sockets: the clock starts once one of them is
// connected and stops when libcurl is about to send the request, which it also signals on reused
// connections, so a reused or finished connection never trips it.
struct Handshake {
    std::set<curl_socket_t> sockets;  // opened for the connection being set up and not yet closed
    bool pending = false;
    std::optional<steadyclock::time_point> tcpconnected;

    void clear() {
        sockets.clear();
        pending = false;
        tcpconnected.reset();
    }
};

// Read errors that break a response off; once its headers were complete, its bytes so far are the answer.
bool iscutshort(CURLcode code) {
    switch (code) {
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return true;
    default:
        return false;
    }
}

class Curlclient final : public Httpclient {
public:
    explicit Curlclient(const Httplimits &limits) : limits(limits), easy(curl_easy_init()) {
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, maxredirects);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, allowedprotocols);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, allowedprotocols);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, acceptedencoding);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limits.connectseconds);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, limits.wholeseconds);
        curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, limits.idleseconds);
        if (!limits.cafile.empty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, limits.cafile.c_str());

        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onbody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onheader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, onopensocket);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, onclosesocket);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onprereq);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onprogress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    }

    // Closes the kept connections through onclosesocket, so it runs while every member still lives.
    ~Curlclient() override { curl_easy_cleanup(easy); }

    Curlclient(const Curlclient &) = delete;
    Curlclient &operator=(const Curlclient &) = delete;

    std::optional<std::string> get(const std::string &url) override {
        std::lock_guard hold(lock);
        body.clear();
        headersdone = false;
        handshake.clear();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        CURLcode code = curl_easy_perform(easy);
        std::string answer;
        answer.swap(body);
        // Decided by the result code, not the status: too many redirects fails though it ends on a 302,
        // and a response broken off after its headers keeps the bytes read.
        if (code == CURLE_OK || (iscutshort(code) && headersdone))
            return answer;
        return std::nullopt;
    }

private:
    static size_t onbody(char *data, size_t size, size_t count, void *self) {
        try {
            static_cast<Curlclient *>(self)->body.append(data, size * count);
        } catch (...) {
            return 0;  // out of memory: libcurl ends the transfer with a write error
        }
        return size * count;
    }

    // A header block ends with an empty line; one that follows a 1xx status line is not the answer's,
    // and its next status line starts the next block.
    static size_t onheader(char *data, size_t size, size_t count, void *self) {
        auto *client = static_cast<Curlclient *>(self);
        std::string_view line(data, size * count);
        if (line.starts_with("HTTP/"))
            client->headersdone = false;
        else if (line == "\r\n" || line == "\n")
            client->headersdone = true;
        return size * count;
    }

    static curl_socket_t onopensocket(void *self, curlsocktype, curl_sockaddr *address) {
        auto *client = static_cast<Curlclient *>(self);
        curl_socket_t socket = opensocket(address->family, address->socktype, address->protocol);
        if (socket != CURL_SOCKET_BAD) {
            if (!client->handshake.pending)
                client->handshake.clear();
            client->handshake.pending = true;
            client->handshake.sockets.insert(socket);
        }
        return socket;
    }

    static int onclosesocket(void *self, curl_socket_t socket) {
        static_cast<Curlclient *>(self)->handshake.sockets.erase(socket);
        return closesocket(socket);
    }

    static int onprereq(void *self, char *, char *, int, int) {
        static_cast<Curlclient *>(self)->handshake.clear();
        return CURL_PREREQFUNC_OK;
    }

    // libcurl calls this at least once a second while a handshake waits, so the limit holds to a second or two.
    static int onprogress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto *client = static_cast<Curlclient *>(self);
        Handshake &handshake = client->handshake;
        if (!handshake.pending)
            return 0;
        auto now = steadyclock::now();
        if (!handshake.tcpconnected) {
            for (curl_socket_t socket : handshake.sockets) {
                if (isconnected(socket)) {
                    handshake.tcpconnected = now;
                    break;
                }
            }
            return 0;
        }
        return now - *handshake.tcpconnected >= std::chrono::seconds(client->limits.tlsseconds) ? 1 : 0;
    }

    const Httplimits limits;
    std::mutex lock;  // one request at a time on the one handle
    CURL *easy;
    std::string body;
    bool headersdone = false;
    Handshake handshake;
};

}  // namespace

std::unique_ptr<Httpclient> makecurlclient(Httplimits limits) {
    static std::once_flag globalinit;
    std::call_once(globalinit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return std::make_unique<Curlclient>(limits);
}

}  // namespace vorbix
