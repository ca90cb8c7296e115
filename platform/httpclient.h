// The HTTPS client seam: one GET, giving the whole body or nothing when no answer was obtained.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace vorbix {

class Httpclient {
public:
    virtual ~Httpclient() = default;
    // Safe to call from any thread. nullopt: the request failed (resolve, connect, TLS, time-outs,
    // too many redirects, malformed answer). Otherwise every body byte read, whatever the status,
    // even when reading broke off part way.
    virtual std::optional<std::string> get(const std::string &url) = 0;
};

struct Httplimits {
    long connectseconds = 30;  // TCP connect
    long tlsseconds = 10;      // TLS handshake, after the TCP connect
    long wholeseconds = 60;    // the whole request; reaching it is a failure
    long idleseconds = 90;     // an idle kept-alive connection is closed after this
    std::string cafile;        // empty: the system's trusted roots (tests point it at their own CA)
};

// The program's client on libcurl: client defaults, no headers of our own, redirects (at most 10,
// http and https only), proxies from the environment, HTTP/2 where offered, gzip, system roots.
std::unique_ptr<Httpclient> makecurlclient(Httplimits limits = {});

}  // namespace vorbix
