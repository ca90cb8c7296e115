// The HTTPS client seam: one GET, giving the whole body or nothing when no answer was obtained.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace vorbix {

class Httpclient {
public:
    virtual ~Httpclient() = default;
    // Safe to call from any thread. nullopt: the request failed (resolve, connect, proxy tunnel, TLS,
    // time-outs, too many redirects, malformed answer, or a failure before any final response: after
    // an interim 1xx response or a followed redirect). Otherwise every body byte read of the final
    // response, whatever its status, even when reading broke off part way.
    virtual std::optional<std::string> get(const std::string &url) = 0;
};

struct Httplimits {
    long connectseconds = 30;  // TCP connect
    long tlsseconds = 10;      // TLS handshake, after any proxy tunnel (the TCP connect where the TLS back end
                               // has no session hook)
    long wholeseconds = 60;    // the whole request; reaching it is a failure
    long idleseconds = 90;     // an idle kept-alive connection is closed after this
    std::string cafile;        // empty: the system's trusted roots (tests point it at their own CA)
};

// The program's client on libcurl: client defaults, no headers of our own, redirects (at most 10,
// http and https only), proxies from the environment, HTTP/2 where offered, gzip, system roots.
std::unique_ptr<Httpclient> makecurlclient(Httplimits limits = {});

}  // namespace vorbix
