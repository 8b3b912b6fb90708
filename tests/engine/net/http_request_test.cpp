/*
 * Runs web requests against a real HTTP server on loopback and checks the outcome of each one. A
 * fixture registers the server's pages and starts it. A test then builds a request, sends it and
 * steps the world's frames until the request has finished. Page handlers run on server threads
 * while callbacks run inside world.Step(), so what a handler reports back travels through atomics
 * or the server's hit counter. Settings are made once a World exists. The last tests do the same
 * over TLS, with a certificate made for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/world.h"
#include "engine/net/net_settings.h"
#include "engine/net/request_pump.h"
#include "engine/net/web_request.h"
#include "tests/engine/net/net_test_support.h"

namespace orin::net {
namespace {

using testing::LoopbackServer;
using testing::ScratchFolder;
using testing::StepUntil;

// 65536 bytes. The oversized pages and the expected error text are derived from this number, so
// changing it moves the limit and the tests together.
constexpr std::size_t kCap = 64 * 1024;

// Shares one server, one world and one file root per test. Members are destroyed in reverse order,
// so their order here is part of the design: the world goes first, then the server, then the
// scratch folder.
class HttpRequestTest : public ::testing::Test {
protected:
    // Handlers are registered before Start(), because from then on the listening thread reads
    // them.
    void SetUp() override {
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        Settings().allowLoopbackHttp = true;
        Settings().maxResponseBytes = kCap;
        // The text is a marker: the redirect test searches replies for SECRET to see whether file
        // contents came back through an HTTP redirect.
        testing::WriteFile(data.path() / "secret.bytes", "SECRET-TABLE-BYTES");
        SetFileRoot(data.path().string());

        auto& s = server.server();
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        // Packs method, content type and body into one string, so a single comparison covers all
        // three.
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("POST|" + req.get_header_value("Content-Type") + "|" + req.body, "application/octet-stream");
        });
        // The same path answers GET with a bare word, which lets a redirected POST show which
        // method it arrived with.
        s.Get("/echo", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("GET", "application/octet-stream");
        });
        // httplib returns an empty string for a header that is absent, so a missing Authorization
        // shows up as "auth=;".
        s.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("auth=" + req.get_header_value("Authorization") + ";token=" +
                                req.get_header_value("X-Token") + ";agent=" + req.get_header_value("User-Agent"),
                            "text/plain");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        // Holds a server thread until Release() or the eight second limit of WaitForRelease().
        // LoopbackServer::Stop() releases it too, so teardown does not sit out that limit.
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            server.WaitForRelease();
            res.set_content("late", "text/plain");
        });
        // set_content sends a Content-Length, here 65537, one byte over the cap.
        s.Get("/big-length", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kCap + 1, 'x'), "application/octet-stream");
        });
        // Exactly 65536 bytes, the largest body that must still be accepted.
        s.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kCap, 'y'), "application/octet-stream");
        });
        // Chunked transfer announces no length, so the client can only notice the excess by
        // counting what arrives.
        s.Get("/big-chunked", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
                // The offset is what earlier calls have already written. It is stored on a server
                // thread and read by the test after the request ends.
                chunkedBytesOffered = offset;
                // The stop lies at 64 MiB, that is 16384 chunks of 4096 bytes, so a client that
                // ignores the cap fails the test instead of reading forever.
                if (offset >= 1024 * kCap) {  // a well-behaved client stops long before
                    sink.done();
                    return true;
                }
                const std::string chunk(4096, 'z');
                // A failed write returns false, which ends the provider once the client has closed
                // the connection.
                return sink.write(chunk.data(), chunk.size());
            });
        });
        // Unpacks to 1 MiB, sixteen times the cap, while the compressed form stays far below it.
        // Only a limit on the unpacked bytes catches this page.
        s.Get("/bomb", [this](const httplib::Request& req, httplib::Response& res) {
            // Remembers whether the client offered gzip; without that offer the page would go out
            // plain and prove nothing about unpacking.
            bombAcceptedGzip = req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
            res.set_content(std::string(16 * kCap, '0'), "text/plain");  // compresses to a few KiB
        });
        // Made here: server threads must not touch the world.
        const std::string secretUrl = FileUrl("secret.bytes");
        s.Get("/to-file", [secretUrl](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(secretUrl);
        });
        // A file outside the file root. The test looks for "root:" in the reply, which is how such
        // a file usually begins.
        s.Get("/to-root-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        s.Get("/to-external", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://example.invalid/hello");
        });
        // Same host and port as the server, so the scheme is what makes this target unacceptable.
        // The port is read when the page is asked for, because during SetUp() it is not bound yet.
        s.Get("/to-ftp", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1:" + std::to_string(server.port()) + "/hello");
        });
        // The number is how many redirects remain: /chain/3 leads to /chain/2, /chain/1 and then
        // /hello, which makes three redirects.
        s.Get(R"(/chain/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            res.set_redirect(left <= 1 ? "/hello" : "/chain/" + std::to_string(left - 1));
        });
        // The path chooses the redirect status, so /post-redirect/307 answers 307 with /echo as
        // its target.
        s.Post(R"(/post-redirect/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect("/echo", std::stoi(req.matches[1]));
        });
        s.Get("/to-other-origin", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://localhost:" + std::to_string(server.port()) + "/headers");
        });
        s.Get("/to-same-origin", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/headers");
        });
        // A fatal failure in SetUp() makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server.Start());
    }

    // Sends the request and steps frames until its callback has run. Returns the same pointer, so
    // a caller may keep its own copy and ignore the result.
    std::shared_ptr<WebRequest> Run(std::shared_ptr<WebRequest> request) {
        int calls = 0;
        request->Send([&calls](WebRequest&) { ++calls; });
        EXPECT_TRUE(StepUntil(world, [&] { return calls > 0; })) << request->url();
        // One more frame gives a wrongly repeated callback the chance to show up in the count
        // below.
        world.Step(1.0 / 60.0);
        EXPECT_EQ(calls, 1) << request->url();
        return request;
    }
    std::shared_ptr<WebRequest> Get(const std::string& path) { return Run(WebRequest::Get(server.Url(path))); }

    // The server outlives the world, so the pump closes its connections
    // before the server waits for them.
    std::atomic<std::size_t> chunkedBytesOffered{0};
    // Written by a handler on a server thread and read by the test, hence atomic.
    std::atomic<bool> bombAcceptedGzip{false};
    ScratchFolder data{"vela-net-http"};
    LoopbackServer server;
    World world;
    ScopedThrowingAsserts asserts;
    std::vector<std::string> errors;
};

// Headers and bodies must pass through unchanged in both directions, including bytes that are not
// text.
TEST_F(HttpRequestTest, GetAndPostCarryHeadersAndBodiesByteExact) {
    auto hello = Get("/hello");
    EXPECT_EQ(hello->result(), RequestResult::Success);
    EXPECT_EQ(hello->responseCode(), 200);
    EXPECT_EQ(hello->text(), "hello world");
    EXPECT_EQ(hello->error(), "");
    EXPECT_TRUE(hello->isDone());

    auto headers = WebRequest::Get(server.Url("/headers"));
    headers->SetRequestHeader("X-Token", "first");
    headers->SetRequestHeader("x-token", "abc 123");  // replaces, whatever the case
    Run(headers);
    // The agent string is sent without the test setting it, and only the second value given for
    // the token arrives.
    EXPECT_EQ(headers->text(), "auth=;token=abc 123;agent=Vela/0.1");

    // The length is spelled out because the literal holds a NUL, where a plain conversion would
    // stop after 7 bytes. 7 for the JSON, 2 for the odd bytes and 5 for the tail make 14.
    const std::string body("{\"a\":1}\0\xff tail", 14);
    // No content type is given, so the echo shows the default, application/json.
    auto post = Run(WebRequest::Post(server.Url("/echo"), body));
    EXPECT_EQ(post->result(), RequestResult::Success);
    EXPECT_EQ(post->text(), "POST|application/json|" + body);

    auto typed = Run(WebRequest::Post(server.Url("/echo"), "k=v", "application/x-www-form-urlencoded"));
    EXPECT_EQ(typed->text(), "POST|application/x-www-form-urlencoded|k=v");
}

// A 404 counts as a failed request, yet the reply did arrive, so its code and body stay readable
// next to the error text.
TEST_F(HttpRequestTest, AnErrorStatusIsAProtocolErrorThatKeepsTheBody) {
    auto r = Get("/missing");
    EXPECT_EQ(r->result(), RequestResult::ProtocolError);
    EXPECT_EQ(r->responseCode(), 404);
    EXPECT_EQ(r->text(), "no such page");
    EXPECT_NE(r->error().find("404"), std::string::npos);
}

// Addresses are judged before a connection is made: a refused one ends with an error and leaves
// the server's hit counter alone.
TEST_F(HttpRequestTest, OnlyHttpsAndLoopbackHttpAreFetched) {
    const std::string port = std::to_string(server.port());
    // Covers other schemes, plain http to hosts off loopback, a space and a line break inside the
    // address, addresses without a scheme, and the empty string. Many entries carry the live port,
    // so a request that slipped through as http would be counted.
    const std::vector<std::string> refused = {
        "ftp://127.0.0.1:" + port + "/hello",
        "gopher://127.0.0.1:" + port + "/hello",
        "dict://127.0.0.1:" + port + "/hello",
        "telnet://127.0.0.1:" + port,
        "smb://127.0.0.1:" + port + "/share",
        "ldap://127.0.0.1:" + port + "/",
        "tftp://127.0.0.1:" + port + "/x",
        "scp://127.0.0.1:" + port + "/x",
        "javascript:alert(1)",
        "http://example.invalid/hello",        // plain http off loopback
        "http://10.0.0.1:" + port + "/hello",
        "http://127.0.0.1:" + port + "/he llo",
        "http://127.0.0.1:" + port + "/hello\r\nX-Evil: 1",
        "127.0.0.1:" + port + "/hello",
        "//127.0.0.1:" + port + "/hello",
        "",
    };
    for (const auto& url : refused) {
        auto r = Run(WebRequest::Get(url));
        EXPECT_EQ(r->result(), RequestResult::ConnectionError) << url;
        EXPECT_NE(r->error().find("address refused"), std::string::npos) << url << ": " << r->error();
    }
    // Hits are counted before routing, so even a request for an unknown path would show here.
    EXPECT_EQ(server.hits(), 0);

    auto upper = Run(WebRequest::Get("HtTp://127.0.0.1:" + port + "/hello"));
    EXPECT_EQ(upper->text(), "hello world");
    auto named = Run(WebRequest::Get("http://localhost:" + port + "/hello"));
    EXPECT_EQ(named->text(), "hello world");

    // Turning the setting off closes the address that has worked so far. The count stays at 2,
    // from the two fetches just above.
    Settings().allowLoopbackHttp = false;
    auto off = Run(WebRequest::Get(server.Url("/hello")));
    EXPECT_EQ(off->result(), RequestResult::ConnectionError);
    EXPECT_EQ(server.hits(), 2);
}

// A bad header fails the whole request; it is not dropped while the rest goes out.
TEST_F(HttpRequestTest, HeadersWithLineBreaksAreNeverSent) {
    // The values hold a line break and a NUL (length 3 given, or the string would end at "a"). The
    // names hold a space, hold a colon, or are empty.
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"X-Token", "a\r\nX-Evil: 1"}, {"X-Token", std::string("a\0b", 3)}, {"X Token", "a"},
             {"X-Token:", "a"}, {"", "a"}}) {
        auto r = WebRequest::Get(server.Url("/headers"));
        r->SetRequestHeader(name, value);
        Run(r);
        EXPECT_EQ(r->result(), RequestResult::ConnectionError) << name;
    }
    EXPECT_EQ(server.hits(), 0);
}

// The page would hold its answer for up to eight seconds, so an end after about one second can
// only come from the client's own limit.
TEST_F(HttpRequestTest, ASlowServerEndsAtTheTotalTimeout) {
    Settings().totalTimeoutMs = 1000;
    auto r = WebRequest::Get(server.Url("/slow"));
    int calls = 0;
    r->Send([&](WebRequest& done) {
        ++calls;
        EXPECT_EQ(&done, r.get());
    });
    world.Step(1.0 / 60.0);
    EXPECT_FALSE(r->isDone());  // the frame did not wait for the server
    // The eight seconds only bound the wait. StepUntil() returns in the first frame after which
    // the callback has run.
    ASSERT_TRUE(StepUntil(world, [&] { return calls > 0; }, 8.0));
    EXPECT_EQ(r->result(), RequestResult::ConnectionError);
    EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
    EXPECT_EQ(calls, 1);
}

// Starting a server and stopping it again yields a port number that was free a moment ago and has
// no listener now.
TEST_F(HttpRequestTest, AClosedPortIsAConnectionError) {
    LoopbackServer closed;
    closed.server().Get("/", [](const httplib::Request&, httplib::Response&) {});
    ASSERT_TRUE(closed.Start());
    const std::string url = closed.Url("/");
    closed.Stop();
    auto r = Run(WebRequest::Get(url));
    EXPECT_EQ(r->result(), RequestResult::ConnectionError);
    // Only the presence of a text is checked, not its wording.
    EXPECT_FALSE(r->error().empty());
}

// The cap is inclusive: 65536 bytes succeed and 65537 fail.
TEST_F(HttpRequestTest, BodiesOverTheCapFailWithOrWithoutALengthHeader) {
    auto exact = Get("/exact");
    EXPECT_EQ(exact->result(), RequestResult::Success);
    EXPECT_EQ(exact->data().size(), kCap);

    // One page for each way of going over: a length announced up front, a chunked body without
    // one, and a small compressed body that grows when unpacked.
    for (const char* path : {"/big-length", "/big-chunked", "/bomb"}) {
        auto r = Get(path);
        EXPECT_EQ(r->result(), RequestResult::DataProcessingError) << path;
        EXPECT_NE(r->error().find(std::to_string(kCap)), std::string::npos) << r->error();
        // What was received before the cut is discarded, so a caller cannot mistake a part for the
        // whole body.
        EXPECT_TRUE(r->data().empty()) << path;
    }
    // The chunked body was cut off near the cap (plus what the socket
    // buffers took), not read to its end.
    EXPECT_LT(chunkedBytesOffered.load(), 1024 * kCap);
    // The bomb came compressed; the cap counted what it unpacked to.
    EXPECT_TRUE(bombAcceptedGzip.load());
}

// A target named by a server passes the same address rules as one given by the caller. File
// addresses are refused here as well, although a request may open them directly.
TEST_F(HttpRequestTest, RedirectsAreCheckedLikeNewAddresses) {
    for (const char* path : {"/to-file", "/to-root-file", "/to-external", "/to-ftp"}) {
        auto r = Get(path);
        EXPECT_EQ(r->result(), RequestResult::ConnectionError) << path;
        EXPECT_NE(r->error().find("redirect to a"), std::string::npos) << path << ": " << r->error();
        EXPECT_EQ(r->text().find("SECRET"), std::string::npos);
        EXPECT_EQ(r->text().find("root:"), std::string::npos);
    }
    // The error names the scheme that was refused. This extra request is the fifth hit counted
    // below.
    EXPECT_NE(Get("/to-file")->error().find("file:"), std::string::npos);
    EXPECT_EQ(server.hits(), 5);  // the redirecting pages only
}

// Three redirects reach the page and a fourth ends the request. Afterwards url() still gives the
// address asked for, while finalUrl() gives the full address that answered, even though the
// Location was only a path.
TEST_F(HttpRequestTest, AtMostThreeRedirectsAreFollowed) {
    auto three = Get("/chain/3");
    EXPECT_EQ(three->result(), RequestResult::Success);
    EXPECT_EQ(three->text(), "hello world");
    EXPECT_EQ(three->finalUrl(), server.Url("/hello"));
    EXPECT_EQ(three->url(), server.Url("/chain/3"));

    auto four = Get("/chain/4");
    EXPECT_EQ(four->result(), RequestResult::ConnectionError);
    EXPECT_NE(four->error().find("too many redirects"), std::string::npos) << four->error();
}

// 301, 302 and 303 turn the POST into a GET. 307 and 308 repeat it with the same method, content
// type and body.
TEST_F(HttpRequestTest, RedirectedPostsFollowTheStatusRules) {
    const struct {
        int status;
        std::string answer;
    } cases[] = {{301, "GET"}, {302, "GET"}, {303, "GET"}, {307, "POST|text/plain|payload"},
                 {308, "POST|text/plain|payload"}};
    for (const auto& c : cases) {
        auto r = Run(WebRequest::Post(server.Url("/post-redirect/" + std::to_string(c.status)), "payload", "text/plain"));
        EXPECT_EQ(r->result(), RequestResult::Success) << c.status << " " << r->error();
        EXPECT_EQ(r->text(), c.answer) << c.status;
    }
}

// Authorization follows a redirect within one origin and is dropped when the host changes. Headers
// set under other names, such as X-Token, go along in both cases.
TEST_F(HttpRequestTest, CredentialsStayWithTheirOrigin) {
    auto same = WebRequest::Get(server.Url("/to-same-origin"));
    same->SetRequestHeader("Authorization", "Bearer s3");
    same->SetRequestHeader("X-Token", "t");
    Run(same);
    EXPECT_EQ(same->text(), "auth=Bearer s3;token=t;agent=Vela/0.1");

    auto other = WebRequest::Get(server.Url("/to-other-origin"));
    other->SetRequestHeader("Authorization", "Bearer s3");
    other->SetRequestHeader("X-Token", "t");
    Run(other);
    EXPECT_EQ(other->text(), "auth=;token=t;agent=Vela/0.1");
}

// Odd numbers fetch /hello and even ones post their own number, so a swapped answer is noticed:
// request 4 must read "POST|application/json|4".
TEST_F(HttpRequestTest, ManyRequestsRunSideBySide) {
    std::vector<std::shared_ptr<WebRequest>> requests;
    int calls = 0;
    for (int i = 0; i < 24; ++i) {
        auto r = i % 2 ? WebRequest::Get(server.Url("/hello")) : WebRequest::Post(server.Url("/echo"), std::to_string(i));
        r->Send([&](WebRequest&) { ++calls; });
        requests.push_back(r);
    }
    ASSERT_TRUE(StepUntil(world, [&] { return calls == 24; }));
    for (int i = 0; i < 24; ++i) {
        const auto& r = requests[static_cast<std::size_t>(i)];
        EXPECT_EQ(r->result(), RequestResult::Success);
        EXPECT_EQ(r->text(), i % 2 ? std::string("hello world") : "POST|application/json|" + std::to_string(i));
    }
    // Once the callbacks have run, the pump must not hold on to finished requests.
    EXPECT_EQ(RequestPump::Current().Pending(), 0u);
}

// Abort() settles the state at once but leaves the callback to the next frame, so callers are not
// called back from inside Abort().
TEST_F(HttpRequestTest, AbortEndsATransferAndStillCallsBack) {
    auto r = WebRequest::Get(server.Url("/slow"));
    RequestResult seen = RequestResult::InProgress;
    int calls = 0;
    r->Send([&](WebRequest& done) {
        ++calls;
        seen = done.result();
    });
    world.Step(1.0 / 60.0);
    r->Abort();
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(calls, 0);  // callbacks only run in the frame's input pass
    world.Step(1.0 / 60.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, RequestResult::ConnectionError);
    EXPECT_EQ(r->error(), "Request aborted");
    // Aborting a request that has already ended changes nothing, and the callback does not run a
    // second time.
    r->Abort();
    world.Step(1.0 / 60.0);
    EXPECT_EQ(calls, 1);
}

// The returned pointer is a temporary, so the request has to be kept alive elsewhere until its
// callback. The text is copied out because the test holds nothing afterwards.
TEST_F(HttpRequestTest, ARequestNobodyHoldsStillCallsBack) {
    std::string text;
    WebRequest::Get(server.Url("/hello"))->Send([&](WebRequest& r) { text = std::string(r.text()); });
    ASSERT_TRUE(StepUntil(world, [&] { return !text.empty(); }));
    EXPECT_EQ(text, "hello world");
}

// Stands outside the fixture because the world has to end in the middle of the test while the
// server and both requests live on.
TEST(HttpRequestLifetime, RequestsOutlivingTheirWorldEndWithoutCallingBack) {
    LoopbackServer server;
    server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        server.WaitForRelease();
        res.set_content("late", "text/plain");
    });
    ASSERT_TRUE(server.Start());
    std::shared_ptr<WebRequest> inFlight, queued;
    int calls = 0;
    {
        World world;
        Settings().allowLoopbackHttp = true;
        inFlight = WebRequest::Get(server.Url("/slow"));
        inFlight->Send([&](WebRequest&) { ++calls; });
        // Waits for the server to see the request, so the world ends during a transfer and not
        // before one began.
        StepUntil(world, [&] { return server.hits() > 0; });
        EXPECT_FALSE(inFlight->isDone());
        queued = WebRequest::Get(FileUrl("x.bytes"));  // read at once; its callback would come next frame
        queued->Send([&](WebRequest&) { ++calls; });
    }
    // The world is gone at this point. Both requests were ended with an error, and neither
    // callback was run on the way.
    EXPECT_EQ(calls, 0);
    EXPECT_NE(inFlight->error().find("world ended"), std::string::npos);
    for (const auto& r : {inFlight, queued}) {
        EXPECT_TRUE(r->isDone());
        EXPECT_EQ(r->result(), RequestResult::ConnectionError);
        r->Abort();  // no pump any more: nothing happens
    }
    World next;  // a new world starts with a pump of its own
    // The setting is made again because it was given while the earlier world was alive.
    Settings().allowLoopbackHttp = true;
    // The release lasts, so the handler still waiting from the first request can finish and the
    // next /slow answers without a pause.
    server.Release();
    auto again = WebRequest::Get(server.Url("/slow"));
    // Sent without a callback; completion is read from isDone() instead.
    again->Send();
    EXPECT_TRUE(StepUntil(next, [&] { return again->isDone(); }));
    EXPECT_EQ(again->text(), "late");
}

// ---- TLS ----------------------------------------------------------------------

class HttpsRequestTest : public ::testing::Test {
protected:
    // Makes a certificate for the given names and starts a TLS server with it. Each test calls
    // this first, since the server pointer is empty until then and the certificate files must
    // exist before the server is constructed.
    void Serve(const std::string& altNames) {
        ASSERT_TRUE(testing::MakeCertificate(altNames, cert(), key()));
        server = std::make_unique<LoopbackServer>(cert(), key());
        server->server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secure hello", "text/plain");
        });
        // The target is never meant to be contacted. The step from https to http has to be refused
        // before a connection is tried.
        server->server().Get("/down", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://127.0.0.1:1/hello");
        });
        ASSERT_TRUE(server->Start());
    }
    std::filesystem::path cert() const { return folder.path() / "cert.pem"; }
    std::filesystem::path key() const { return folder.path() / "key.pem"; }

    std::shared_ptr<WebRequest> Run(const std::string& url) {
        auto r = WebRequest::Get(url);
        r->Send();
        EXPECT_TRUE(StepUntil(world, [&] { return r->isDone(); }));
        return r;
    }

    // The order matters here too: the world ends first, then the server, and the folder with the
    // certificate last.
    ScratchFolder folder{"vela-net-tls"};
    std::unique_ptr<LoopbackServer> server;
    World world;
};

// No CA file is set, so nothing vouches for the self-signed certificate although its names match
// the address.
TEST_F(HttpsRequestTest, AnUntrustedPeerIsRefused) {
    Serve("IP:127.0.0.1,DNS:localhost");
    auto r = Run(server->Url("/hello", "https"));
    EXPECT_EQ(r->result(), RequestResult::ConnectionError);
    EXPECT_TRUE(r->data().empty());
    EXPECT_FALSE(r->error().empty());
}

TEST_F(HttpsRequestTest, ATrustedPeerWithTheRightNameIsFetched) {
    Serve("IP:127.0.0.1,DNS:localhost");
    // The certificate is its own CA, so naming it as the CA file is enough to verify the server.
    Settings().caFile = cert().string();
    auto r = Run(server->Url("/hello", "https"));
    EXPECT_EQ(r->result(), RequestResult::Success) << r->error();
    EXPECT_EQ(r->text(), "secure hello");
    // https must not step down to plain http, even to loopback and with it allowed.
    Settings().allowLoopbackHttp = true;
    auto down = Run(server->Url("/down", "https"));
    EXPECT_EQ(down->result(), RequestResult::ConnectionError);
    EXPECT_NE(down->error().find("may not change the protocol"), std::string::npos) << down->error();
}

// The CA file matches this time, which leaves the host name as the reason to refuse: the
// certificate names other.invalid while the address says 127.0.0.1.
TEST_F(HttpsRequestTest, ATrustedCertificateForAnotherHostIsRefused) {
    Serve("DNS:other.invalid");
    Settings().caFile = cert().string();
    auto r = Run(server->Url("/hello", "https"));
    EXPECT_EQ(r->result(), RequestResult::ConnectionError);
    EXPECT_TRUE(r->data().empty());
}

}  // namespace
}  // namespace orin::net
