// Tests of the libcurl client against the real stand-in service on 127.0.0.1: answers, failures,
// redirects, time limits, TLS, keep-alive and concurrent use.
#include "platform/httpclient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/servicerig.h"

namespace vorbix {
namespace {

using namespace rig;

constexpr const char *versionpath = "/software/version/vorbix";

class Httpclienttest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rig must not route loopback requests through a proxy of the machine.
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY"})
            unsetenv(name);
    }
};

TEST_F(Httpclienttest, BodyIsTheAnswerWhateverTheStatus)
{
    Standin standin;
    auto client = makecurlclient();
    const struct {
        const char *answer;
        std::string body;
    } cases[] = {
        {R"({"body": "2.2"})", "2.2"},
        {R"({"body": "2.2\n"})", "2.2\n"},
        {R"({"body": ""})", ""},
        {R"({"body": "2.2", "status": 404})", "2.2"},
        {R"({"body": "<html>server error</html>", "status": 500})", "<html>server error</html>"},
        {R"({"base64": "/wAx"})", std::string("\xff\0"
                                              "1",
                                              3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        standin.version(c.answer);
        // Wrapping the body in an optional keeps an empty answer, which is a success, distinct
        // from nullopt, which is a failure.
        EXPECT_EQ(client->get(standin.url(versionpath)), std::optional(c.body));
    }
}

TEST_F(Httpclienttest, SendsOnlyTheClientsDefaultHeadersAndDecodesGzip)
{
    Standin standin;
    auto client = makecurlclient();
    standin.models(R"({"script": [{"body": "gathered gzip words", "gzip": true}]})");
    EXPECT_EQ(client->get(standin.url("/ai/oru/__hello_world")), "gathered gzip words");
    Log log = standin.log();
    // The header search below runs over the whole log text, so it describes this request only
    // while the log holds no other.
    ASSERT_EQ(log.requests.size(), 1u);
    EXPECT_EQ(log.requests[0].path, "/ai/oru/__hello_world");
    // Matches each header where the log writes it as a pair, ["name", "value"].
    std::regex header(R"re(\["([^"]*)", "([^"]*)"\])re");
    std::set<std::string> names;
    for (std::sregex_iterator it(log.text.begin(), log.text.end(), header), end; it != end; ++it) {
        names.insert((*it)[1]);
        if ((*it)[1] == "Accept-Encoding") {
            EXPECT_EQ((*it)[2], "gzip");
        }
    }
    // Equality of the sets also rules out extras: any further header, such as a User-Agent, would
    // fail here.
    EXPECT_EQ(names, (std::set<std::string>{"Host", "Accept", "Accept-Encoding"}));
}

TEST_F(Httpclienttest, FollowsTenRedirectsAndFailsOnMore)
{
    Standin standin;
    auto client = makecurlclient();
    standin.version(R"({"body": "2.2", "redirect": 10})");
    EXPECT_EQ(client->get(standin.url(versionpath)), "2.2");
    // Ten redirects and the final answer make eleven requests.
    EXPECT_EQ(standin.log().requests.size(), 11u);

    for (const char *answer : {R"({"body": "2.2", "redirect": 11})", R"({"body": "2.2", "redirect": "endless"})"}) {
        SCOPED_TRACE(answer);
        // Empties the log, so that each pass counts its requests from zero.
        standin.reset();
        standin.version(answer);
        EXPECT_EQ(client->get(standin.url(versionpath)), std::nullopt);
        EXPECT_EQ(standin.log().requests.size(), 11u);  // the first request and ten followed hops
    }
}

TEST_F(Httpclienttest, FailsWhenNoAnswerIsObtained)
{
    Standin standin;
    auto client = makecurlclient();
    int unused;
    {
        // Finds a port where nobody listens: the port left at zero makes the system choose a free
        // one, getsockname reads it back, and closing the socket, which never listened, gives it
        // up again.
        int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length), 0);
        unused = ntohs(address.sin_port);
        close(probe);
    }
    const struct {
        const char *what;
        const char *answer;
        std::string url;
    } cases[] = {
        {"nothing listening", "", "http://127.0.0.1:" + std::to_string(unused) + versionpath},
        {"a protocol other than http and https", "", "ftp://127.0.0.1:" + std::to_string(standin.port) + "/"},
        {"a redirect to another protocol", R"({"status": 302, "headers": {"Location": "ftp://127.0.0.1:1/x"}})",
         standin.url(versionpath)},
        {"a connection dropped unanswered", R"({"drop": true})", standin.url(versionpath)},
        {"a reply that is not HTTP", R"({"raw": "garbage\r\n\r\n"})", standin.url(versionpath)},
        {"a connection closed inside the headers", R"({"raw": "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n"})",
         standin.url(versionpath)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // An empty answer marks a case whose URL never gets as far as a scripted reply.
        if (*c.answer)
            standin.version(c.answer);
        EXPECT_EQ(client->get(c.url), std::nullopt);
    }
}

TEST_F(Httpclienttest, DropOnAKeptConnectionFailsAndTheClientRecovers)
{
    Standin standin;
    auto client = makecurlclient();
    // The middle item drops the connection without a reply. It meets a connection kept from
    // "first", which is the situation in which libcurl tries again by itself.
    standin.models(R"({"script": ["first", {"drop": true}, "third"]})");
    EXPECT_EQ(client->get(standin.url("/ai/oru/__a_b")), "first");
    EXPECT_EQ(client->get(standin.url("/ai/oru/_a_b_first")), std::nullopt);
    EXPECT_EQ(client->get(standin.url("/ai/oru/__a_b")), "third");
    Log log = standin.log();
    // libcurl retried the dropped request once on a fresh connection; that was dropped too.
    ASSERT_EQ(log.requests.size(), 4u);
    // Requests 0 and 1 share the kept connection, request 2 is the retry on a second one and
    // request 3, the "third" answer, opens the last: four requests, three connections.
    EXPECT_EQ(log.requests[1].connection, log.requests[0].connection);
    EXPECT_NE(log.requests[2].connection, log.requests[1].connection);
    EXPECT_EQ(log.requests[2].path, log.requests[1].path);
    EXPECT_EQ(log.connections, 3);
}

// A model request's outcome with the given scripted answers (a JSON list's items), on a new client's
// first connection or, reused, on the connection that an earlier answer came on.
std::optional<std::string> outcome(const Standin &standin, bool reused, const std::string &answers)
{
    // Clears the script and the log of the call before, so requests[0] and requests[1] below
    // belong to this call.
    standin.reset();
    // With answers {"reset": true} and reused set, this builds {"script": ["first", {"reset":
    // true}]}; without reused, "first" is left out.
    standin.models(std::string(R"({"script": [)") + (reused ? R"("first", )" : "") + answers + "]}");
    // A new client for each call, since an older one might still hold a connection and the fresh
    // case would not be fresh.
    auto client = makecurlclient();
    if (reused) {
        EXPECT_EQ(client->get(standin.url("/ai/oru/__a_b")), "first");
    }
    std::optional<std::string> answer = client->get(standin.url("/ai/oru/_a_b_first"));
    if (reused) {
        Log log = standin.log();
        // gtest's fatal assertions need a function returning void. This one returns a value, so a
        // plain expectation and a guard protect the indexing.
        EXPECT_GE(log.requests.size(), 2u);
        if (log.requests.size() >= 2) {
            // If libcurl had quietly opened a new connection, the case would only repeat the fresh
            // one, so the reuse itself is checked.
            EXPECT_EQ(log.requests[1].connection, log.requests[0].connection) << "not on the kept connection";
        }
    }
    return answer;
}

TEST_F(Httpclienttest, ReadErrorAfterTheFinalHeadersKeepsTheBytesRead)
{
    Standin standin;
    // In the cut cases the connection ends after `cut` bytes of a longer body: "hello world" cut
    // at 5 gives "hello". Cut at 0 it gives an empty body, still an answer, because the final
    // headers had arrived. Text that is not gzip decodes to nothing and ends the same way.
    const struct {
        const char *answer;
        std::string body;
    } cases[] = {
        {R"({"body": "hello world", "cut": 5})", "hello"},
        {R"({"body": "2.2 and mo", "cut": 3})", "2.2"},
        {R"({"body": "2.2 and mo", "cut": 3, "reset": true})", "2.2"},
        {R"({"body": "hello world", "cut": 0})", ""},
        {R"({"body": "hello world", "cut": 0, "reset": true})", ""},
        {R"({"body": "not gzip at all", "headers": {"Content-Encoding": "gzip"}})", ""},
        // An interim response before the final one is passed over.
        {R"({"raw": "HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n2.2", "reset": true})",
         "2.2"},
        // So is a followed redirect.
        {R"({"status": 307, "headers": {"Location": "/ai/oru/there"}}, {"body": "2.2 and mo", "cut": 3, "reset": true})",
         "2.2"},
    };
    // Both kinds of connection are tried because libcurl may retry a request that fails on a
    // reused one, and the result must not depend on that.
    for (bool reused : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(reused ? "reused: " : "fresh: ") + c.answer);
            EXPECT_EQ(outcome(standin, reused, c.answer), std::optional(c.body));
        }
    }
}

TEST_F(Httpclienttest, NoFinalResponseIsAFailure)
{
    Standin standin;
    const struct {
        const char *what;
        // Plural because a redirect case needs two script items: the redirect itself, then what
        // its target does.
        const char *answers;
    } cases[] = {
        {"103 Early Hints, then a reset",
         R"({"raw": "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n", "reset": true})"},
        {"100 Continue, then a reset", R"({"raw": "HTTP/1.1 100 Continue\r\n\r\n", "reset": true})"},
        {"103 Early Hints, then a close", R"({"raw": "HTTP/1.1 103 Early Hints\r\n\r\n"})"},
        {"301 to a reset", R"({"status": 301, "headers": {"Location": "/ai/oru/gone"}}, {"reset": true})"},
        {"302 to a reset", R"({"status": 302, "headers": {"Location": "/ai/oru/gone"}}, {"reset": true})"},
        {"303 to a reset", R"({"status": 303, "headers": {"Location": "/ai/oru/gone"}}, {"reset": true})"},
        {"307 to a reset", R"({"status": 307, "headers": {"Location": "/ai/oru/gone"}}, {"reset": true})"},
        {"308 to a reset", R"({"status": 308, "headers": {"Location": "/ai/oru/gone"}}, {"reset": true})"},
        {"302 to a reset after the interim response",
         R"({"status": 302, "headers": {"Location": "/ai/oru/gone"}}, {"raw": "HTTP/1.1 103 Early Hints\r\n\r\n", "reset": true})"},
    };
    for (bool reused : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(reused ? "reused: " : "fresh: ") + c.what);
            // Here nullopt is needed, not an empty string. Neither an interim response nor a
            // redirect that was followed counts as final, so there is nothing to keep bytes from.
            EXPECT_EQ(outcome(standin, reused, c.answers), std::nullopt);
        }
    }
}

TEST_F(Httpclienttest, RedirectWithoutAPlaceToGoIsTheAnswer)
{
    Standin standin;
    for (bool reused : {false, true}) {
        SCOPED_TRACE(reused ? "reused" : "fresh");
        // Without a Location header the 302 can't be followed, so it is the final response. Its
        // body is treated like any other and cut after 3 bytes: "2.2".
        EXPECT_EQ(outcome(standin, reused, R"({"status": 302, "body": "2.2 and mo", "cut": 3, "reset": true})"), "2.2");
    }
}

TEST_F(Httpclienttest, UrlThatLibcurlRefusesFailsBeforeAnythingIsSent)
{
    Standin standin;
    auto client = makecurlclient();
    // About 1 MB is refused when the request is built, about 8 MB already when the URL is set.
    for (std::size_t length : {std::size_t(1) << 20, std::size_t(9) << 20}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(client->get(standin.url("/ai/oru/" + std::string(length, 'a'))), std::nullopt);
    }
    // The log is still empty, so both failures arose in the client, not from a reply.
    EXPECT_TRUE(standin.log().requests.empty());
    // The same client must still work after the two refusals.
    EXPECT_EQ(client->get(standin.url(versionpath)), "2.2");
}

TEST_F(Httpclienttest, KeepsOneConnectionForSeveralRequests)
{
    Standin standin;
    auto client = makecurlclient();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(client->get(standin.url(versionpath)), "2.2");
    Log log = standin.log();
    // The requests run one after another and each body is read to its end, which is what lets
    // libcurl use the connection again.
    EXPECT_EQ(log.connections, 1);
    ASSERT_EQ(log.requests.size(), 5u);
    for (const Logged &request : log.requests)
        EXPECT_EQ(request.connection, log.requests[0].connection);
}

TEST_F(Httpclienttest, KeptConnectionsAreNotInherited)
{
    Standin standin;
    auto client = makecurlclient();
    EXPECT_EQ(client->get(standin.url(versionpath)), "2.2");
    // The connection stays open for reuse...
    std::set<std::string> kept = connectionsto(standin.port);
    // With no kept socket the loop below would pass without checking anything.
    ASSERT_FALSE(kept.empty());
    // ...and no child process sees it.
    for (const std::string &inode : inheritedsockets())
        EXPECT_FALSE(kept.count(inode)) << "socket " << inode << " inherited";
    // Uses the connection once more. The count staying at 1 proves that the sockets examined above
    // belonged to the one that is reused.
    EXPECT_EQ(client->get(standin.url(versionpath)), "2.2");
    EXPECT_EQ(standin.log().connections, 1);
}

TEST_F(Httpclienttest, ClosesAConnectionIdleForTooLong)
{
    Standin standin;
    Httplimits limits;
    limits.idleseconds = 1;
    auto client = makecurlclient(limits);
    EXPECT_EQ(client->get(standin.url(versionpath)), "2.2");
    // Well past the one-second idle limit, so a slightly late clock can't decide the result.
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(client->get(standin.url(versionpath)), "2.2");
    // The idle connection was not used again; the second request opened its own.
    EXPECT_EQ(standin.log().connections, 2);
}

TEST_F(Httpclienttest, ServerThatNeverAnswersHitsTheWholeRequestLimit)
{
    Standin standin;
    Httplimits limits = shortlimits();
    // Overrides only the whole-request limit; the other limits stay as shortlimits() sets them.
    limits.wholeseconds = 2;
    auto client = makecurlclient(limits);
    standin.version(R"({"hang": true})");
    auto start = steadyclock::now();
    EXPECT_EQ(client->get(standin.url(versionpath)), std::nullopt);
    EXPECT_GE(secondssince(start), 1.5);
    // Lies below the 20 s that shortlimits() allows a whole request, so passing shows that the 2 s
    // set here ended the wait.
    EXPECT_LT(secondssince(start), 12.0);
}

TEST_F(Httpclienttest, ProxyComesFromTheEnvironment)
{
    Standin standin;
    auto client = makecurlclient();
    // The stand-in serves an absolute-form request by its path, so it can play the proxy.
    setenv("http_proxy", standin.url("").c_str(), 1);
    // Names under .invalid never resolve, so an answer can only have come through the proxy.
    EXPECT_EQ(client->get(std::string("http://vorbix.invalid") + versionpath), "2.2");
    // The variable belongs to the whole process, so it is removed as soon as the request is done.
    unsetenv("http_proxy");
    ASSERT_EQ(standin.log().requests.size(), 1u);
    EXPECT_EQ(standin.log().requests[0].path, versionpath);
}

TEST_F(Httpclienttest, ConcurrentRequestsFromSeveralThreads)
{
    Standin standin;
    auto client = makecurlclient();
    // The default answer is the word after the context's last word in the stand-in's text.
    const std::vector<std::string> words = {"softly", "the", "river", "carried", "every", "fallen", "leaf", "past"};
    standin.models(R"({"endafter": 1000})");
    constexpr int threads = 6;
    constexpr int rounds = 5;
    // Sized before the threads start, so each one appends only to its own element and no lock is
    // needed.
    std::vector<std::vector<std::optional<std::string>>> answers(threads);
    std::vector<std::thread> workers;
    // The thread number is captured by value because the loop goes on changing it. The rest is
    // shared by reference, which holds because every thread is joined before the test ends.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // The remainder by 7 keeps the index at 6 or below, so the expected next word, one
            // further on, stays within the eight. Thread 5 in round 4 has 9 % 7 = 2: it sends
            // "river" and expects "carried".
            for (int r = 0; r < rounds; ++r)
                answers[t].push_back(client->get(standin.url("/ai/vusk/_x_" + words[(t + r) % 7])));
        });
    for (std::thread &worker : workers)
        worker.join();
    for (int t = 0; t < threads; ++t)
        for (int r = 0; r < rounds; ++r)
            EXPECT_EQ(answers[t][r], words[(t + r) % 7 + 1]) << "thread " << t << " round " << r;
    // Exactly 30 requests: none was lost and none was sent twice.
    EXPECT_EQ(standin.log().requests.size(), size_t(threads * rounds));
}

// The certificates are made once for a suite, not for each test. Proxied inherits the two static
// functions, so they run again for its suite, after this one's set has been deleted.
class Httpstest : public Httpclienttest {
protected:
    static void SetUpTestSuite() { certificates = new Certificates; }
    static void TearDownTestSuite()
    {
        delete certificates;
        certificates = nullptr;
    }
    static Certificates *certificates;

    Httplimits trusting() const
    {
        // The servers' certificates are signed by the test's own CA, which the client has to be
        // told about, or every handshake would be refused.
        Httplimits limits = shortlimits();
        limits.cafile = certificates->ca.string();
        return limits;
    }
};

Certificates *Httpstest::certificates = nullptr;

TEST_F(Httpstest, AnswersOverTlsWithATrustedCertificate)
{
    Standin standin({"--tls", certificates->servercert.string(), certificates->serverkey.string()});
    auto client = makecurlclient(trusting());
    EXPECT_EQ(client->get(standin.url(versionpath, "https")), "2.2");
    EXPECT_EQ(client->get(standin.url(versionpath, "https")), "2.2");
    // The second answer came over the same TLS connection, without another handshake.
    EXPECT_EQ(standin.log().connections, 1);
}

TEST_F(Httpstest, UntrustedCertificateFails)
{
    Standin standin({"--tls", certificates->selfcert.string(), certificates->selfkey.string()});
    // The certificate is self-signed, so neither the system's roots nor the test CA vouches for
    // it. The empty name selects the system's roots.
    for (const std::string &cafile : {std::string(), certificates->ca.string()}) {
        SCOPED_TRACE(cafile.empty() ? "system roots" : "the test CA");
        Httplimits limits = shortlimits();
        limits.cafile = cafile;
        EXPECT_EQ(makecurlclient(limits)->get(standin.url(versionpath, "https")), std::nullopt);
    }
    // The server's certificate is refused before any request is sent.
    EXPECT_TRUE(standin.log().requests.empty());
}

TEST_F(Httpstest, StalledHandshakeHitsTheTlsLimit)
{
    Standin standin({"--tls", certificates->servercert.string(), certificates->serverkey.string()});
    // The connection itself is accepted and only the handshake hangs, so the connect limit can't
    // be what ends the wait.
    standin.tls(R"({"handshake": "stall"})");
    auto client = makecurlclient(trusting());  // 1 s for TLS, 20 s for the connect and the whole request
    auto start = steadyclock::now();
    EXPECT_EQ(client->get(standin.url(versionpath, "https")), std::nullopt);
    EXPECT_GE(secondssince(start), 0.9);
    // Far below the 20 s limits, so a pass means that the TLS limit was the one that took effect.
    EXPECT_LT(secondssince(start), 10.0);
}

TEST_F(Httpstest, SlowAnswerAfterTheHandshakeIsNotCutByTheTlsLimit)
{
    Standin standin({"--tls", certificates->servercert.string(), certificates->serverkey.string()});
    auto client = makecurlclient(trusting());
    // On a fresh connection, then on the kept one: each waits three times the TLS limit.
    standin.models(R"({"script": [{"body": "softly", "delay": 3}, {"body": "the", "delay": 3}]})");
    EXPECT_EQ(client->get(standin.url("/ai/oru/__a_b", "https")), "softly");
    EXPECT_EQ(client->get(standin.url("/ai/oru/_a_b_softly", "https")), "the");
    // One connection shows that the second slow answer came on the kept one, where no handshake
    // takes place at all.
    EXPECT_EQ(standin.log().connections, 1);
}

// A plain stand-in as the proxy of https requests, from the environment.
class Proxied : public Httpstest {
protected:
    void SetUp() override
    {
        // Must come first: the base class clears every proxy variable, including the one set next.
        Httpstest::SetUp();
        setenv("HTTPS_PROXY", proxy.url("").c_str(), 1);
    }
    // The variable outlives the fixture otherwise, and would point at a proxy that has stopped.
    void TearDown() override { unsetenv("HTTPS_PROXY"); }

    // Counts the tunnels asked for, by the CONNECT requests in the proxy's log text. Requests
    // inside a tunnel are encrypted and never appear there.
    int connects() const
    {
        std::string text = proxy.log().text;
        static const std::regex connect(R"re("method": "CONNECT")re");
        return int(std::distance(std::sregex_iterator(text.begin(), text.end(), connect), std::sregex_iterator()));
    }

    Standin proxy;
    // Built anew for each test, from certificates that SetUpTestSuite must already have made.
    Standin origin{{"--tls", certificates->servercert.string(), certificates->serverkey.string()}};
};

TEST_F(Proxied, AnswersThroughTheTunnel)
{
    auto client = makecurlclient(trusting());
    EXPECT_EQ(client->get(origin.url(versionpath, "https")), "2.2");
    EXPECT_EQ(client->get(origin.url(versionpath, "https")), "2.2");
    // One tunnel carries both requests, while the origin's own log shows two.
    EXPECT_EQ(connects(), 1);
    EXPECT_EQ(origin.log().requests.size(), 2u);
}

TEST_F(Proxied, RefusedTunnelIsAFailure)
{
    for (int status : {403, 407, 502}) {
        for (bool reused : {false, true}) {
            SCOPED_TRACE(std::to_string(status) + (reused ? ", after an answer through the proxy" : ", fresh"));
            // Clears the log and the refusal of the pass before. Otherwise the first request of a
            // reused pass would be refused and the count would be off.
            proxy.reset();
            auto client = makecurlclient(trusting());
            if (reused) {
                EXPECT_EQ(client->get(origin.url(versionpath, "https")), "2.2");
            }
            // Set only now, so that in a reused pass the first request still gets its tunnel.
            proxy.proxy(R"({"refuse": )" + std::to_string(status) + "}");
            // Another origin, so that the kept tunnel cannot serve it.
            EXPECT_EQ(client->get(std::string("https://vorbix.invalid") + versionpath), std::nullopt);
            // The refused attempt alone, or that and the tunnel opened for the first answer.
            EXPECT_EQ(connects(), reused ? 2 : 1);
        }
    }
}

TEST_F(Proxied, TlsLimitStartsOnceTheTunnelIsUp)
{
    // 1 s for TLS: a tunnel that takes 2 s to open leaves it whole.
    proxy.proxy(R"({"delay": 2})");
    auto start = steadyclock::now();
    // If the TLS limit ran from the start of the request, this would fail after 1 s, before the
    // tunnel was open.
    EXPECT_EQ(makecurlclient(trusting())->get(origin.url(versionpath, "https")), "2.2");
    EXPECT_GE(secondssince(start), 1.9);

    // The proxy's delay is still in force, so the wait should be 2 s for the tunnel and 1 s for
    // the stalled handshake, about 3 s together.
    origin.tls(R"({"handshake": "stall"})");
    start = steadyclock::now();
    // A new client, so the tunnel opened above can't be used again and the handshake really takes
    // place.
    EXPECT_EQ(makecurlclient(trusting())->get(origin.url(versionpath, "https")), std::nullopt);
    EXPECT_GE(secondssince(start), 2.9);
    EXPECT_LT(secondssince(start), 10.0);
}

}  // namespace
}  // namespace vorbix
