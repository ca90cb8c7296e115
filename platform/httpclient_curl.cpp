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
curl_socket_t opensocket(int family, int type, int protocol)
{
#ifdef _WIN32
    SOCKET socket = ::socket(family, type, protocol);
    if (socket != INVALID_SOCKET)
        SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    return socket;
#else
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
#endif
}

int closesocket(curl_socket_t socket)
{
#ifdef _WIN32
    return ::closesocket(socket);
#else
    return ::close(socket);
#endif
}

bool isconnected(curl_socket_t socket)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    return ::getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &length) == 0;
}

// libcurl has no TLS-handshake time-out of its own (its connect time-out covers TCP, a proxy's tunnel
// and TLS together). The clock starts when libcurl sets up the TLS session of a new connection, after
// any tunnel is up; a TLS back end without that hook starts it once one of the connection's sockets is
// connected. It stops when libcurl is about to send the request, which it also signals on reused
// connections, so a reused or finished connection never trips it.
struct Handshake {
    std::set<curl_socket_t> sockets;  // opened for the connection being set up and not yet closed
    bool pending = false;
    std::optional<steadyclock::time_point> started;

    void clear()
    {
        sockets.clear();
        pending = false;
        started.reset();
    }
};

// Read errors that break a response off; once its headers were complete, its bytes so far are the answer.
bool iscutshort(CURLcode code)
{
    switch (code) {
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return true;
    default: return false;
    }
}

class Curlclient final : public Httpclient {
public:
    // A handle libcurl could not make leaves the client failing every request.
    explicit Curlclient(const Httplimits &limits) : limits(limits), easy(curl_easy_init()), ready(easy != nullptr)
    {
        if (ready)
            configure();
    }

    // Closes the kept connections through onclosesocket, so it runs while every member still lives.
    ~Curlclient() override { curl_easy_cleanup(easy); }

    Curlclient(const Curlclient &) = delete;
    Curlclient &operator=(const Curlclient &) = delete;

    std::optional<std::string> get(const std::string &url) override
    {
        std::lock_guard hold(lock);
        // A URL libcurl refuses (one of several megabytes) fails here, before anything is sent.
        if (!ready || curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) != CURLE_OK)
            return std::nullopt;
        body.clear();
        headersdone = false;
        handshake.clear();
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
    // An option that every request's promises rest on: if libcurl refuses it, the client fails every
    // request rather than work without it.
    template <typename Value>
    void require(CURLoption option, Value value)
    {
        if (curl_easy_setopt(easy, option, value) != CURLE_OK)
            ready = false;
    }

    void configure()
    {
        // HTTP/2 is only where offered; a TLS back end without the session hook keeps the TLS clock
        // on the socket (see Handshake).
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
        sslhook = curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, onsslsession) == CURLE_OK &&
                  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this) == CURLE_OK;

        require(CURLOPT_NOSIGNAL, 1L);
        require(CURLOPT_FOLLOWLOCATION, 1L);
        require(CURLOPT_MAXREDIRS, maxredirects);
        require(CURLOPT_PROTOCOLS_STR, allowedprotocols);
        require(CURLOPT_REDIR_PROTOCOLS_STR, allowedprotocols);
        require(CURLOPT_ACCEPT_ENCODING, acceptedencoding);
        require(CURLOPT_CONNECTTIMEOUT, limits.connectseconds);
        require(CURLOPT_TIMEOUT, limits.wholeseconds);
        require(CURLOPT_MAXAGE_CONN, limits.idleseconds);
        if (!limits.cafile.empty())
            require(CURLOPT_CAINFO, limits.cafile.c_str());
        // A proxy's reply to CONNECT is never the answer: it stays out of onheader.
        require(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

        require(CURLOPT_WRITEFUNCTION, onbody);
        require(CURLOPT_WRITEDATA, this);
        require(CURLOPT_HEADERFUNCTION, onheader);
        require(CURLOPT_HEADERDATA, this);
        require(CURLOPT_OPENSOCKETFUNCTION, onopensocket);
        require(CURLOPT_OPENSOCKETDATA, this);
        require(CURLOPT_CLOSESOCKETFUNCTION, onclosesocket);
        require(CURLOPT_CLOSESOCKETDATA, this);
        require(CURLOPT_PREREQFUNCTION, onprereq);
        require(CURLOPT_PREREQDATA, this);
        require(CURLOPT_NOPROGRESS, 0L);
        require(CURLOPT_XFERINFOFUNCTION, onprogress);
        require(CURLOPT_XFERINFODATA, this);
    }

    // Called from onheader once a header block is complete, so the status and headers are its own.
    bool isfinal()
    {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200)
            return false;
        if (status < 300 || status >= 400)
            return true;
        // libcurl follows a 3xx that names a place to go; one without is the answer.
        curl_header *location = nullptr;
        return curl_easy_header(easy, "Location", 0, CURLH_HEADER, -1, &location) != CURLHE_OK || !*location->value;
    }

    static size_t onbody(char *data, size_t size, size_t count, void *self)
    {
        try {
            static_cast<Curlclient *>(self)->body.append(data, size * count);
        } catch (...) {
            return 0;  // out of memory: libcurl ends the transfer with a write error
        }
        return size * count;
    }

    // Each header block ends with an empty line: an interim 1xx response's, a followed redirect's and
    // the final response's. Only the last makes a later read error a body cut short.
    static size_t onheader(char *data, size_t size, size_t count, void *self)
    {
        auto *client = static_cast<Curlclient *>(self);
        std::string_view line(data, size * count);
        if (line == "\r\n" || line == "\n")
            client->headersdone = client->isfinal();
        return size * count;
    }

    static curl_socket_t onopensocket(void *self, curlsocktype, curl_sockaddr *address)
    {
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

    static int onclosesocket(void *self, curl_socket_t socket)
    {
        static_cast<Curlclient *>(self)->handshake.sockets.erase(socket);
        return closesocket(socket);
    }

    static CURLcode onsslsession(CURL *, void *, void *self)
    {
        static_cast<Curlclient *>(self)->handshake.started = steadyclock::now();
        return CURLE_OK;
    }

    static int onprereq(void *self, char *, char *, int, int)
    {
        static_cast<Curlclient *>(self)->handshake.clear();
        return CURL_PREREQFUNC_OK;
    }

    // libcurl calls this at least once a second while a handshake waits, so the limit holds to a second or two.
    static int onprogress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto *client = static_cast<Curlclient *>(self);
        Handshake &handshake = client->handshake;
        if (!handshake.pending)
            return 0;
        auto now = steadyclock::now();
        if (!handshake.started) {
            if (!client->sslhook) {
                for (curl_socket_t socket : handshake.sockets) {
                    if (isconnected(socket)) {
                        handshake.started = now;
                        break;
                    }
                }
            }
            return 0;
        }
        return now - *handshake.started >= std::chrono::seconds(client->limits.tlsseconds) ? 1 : 0;
    }

    const Httplimits limits;
    std::mutex lock;  // one request at a time on the one handle
    CURL *easy;
    bool ready;            // the handle exists and took every option it requires
    bool sslhook = false;  // the TLS back end calls onsslsession
    std::string body;
    bool headersdone = false;
    Handshake handshake;
};

}  // namespace

std::unique_ptr<Httpclient> makecurlclient(Httplimits limits)
{
    static std::once_flag globalinit;
    std::call_once(globalinit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return std::make_unique<Curlclient>(limits);
}

}  // namespace vorbix
