/*
 * Checks requests for local files and the recognition of loopback hosts. The fixture builds real
 * files, links and a pipe in a scratch folder, makes its data sub-folder the file root, and sends
 * requests while a World is alive. A file is read during Send, but its callback waits for the
 * input phase of a later World::Step, so the tests step the world before they look at callback
 * results. Failures are reported through the request's result and error text, while misuse of the
 * calls raises an assertion.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/world.h"
#include "engine/net/address_policy.h"
#include "engine/net/data_folder_reader.h"
#include "engine/net/net_settings.h"
#include "engine/net/request_pump.h"
#include "engine/net/web_request.h"
#include "tests/engine/net/net_test_support.h"

namespace orin::net {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::WriteFile;

// The explicit length carries the embedded NUL bytes into the string; construction from a bare C
// string would stop after the first byte.
const std::string kTable("\x03\x00\x00\x00\x05hello\x00\xff", 11);
const std::string kSecret = "SECRET OUTSIDE THE DATA FOLDER";

// A data folder with tables, a sub-folder, odd names, symlinks in and out,
// a FIFO, and a secret file beside it.
class FileRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        root = scratch.path() / "data";
        outside = scratch.path() / "outside";
        WriteFile(root / "ChatData1.bytes", kTable);
        WriteFile(root / "sub" / "Chat1KOR.bytes", "korean");
        // A space, '#', '?' and '%' all have a meaning or need escaping in an address, so this
        // file is reached only if FileUrl escapes them and the reader undoes it.
        WriteFile(root / "name with space#?%.bytes", "odd");
        WriteFile(root / "empty.bytes", "");
        WriteFile(outside / "secret.txt", kSecret);
        fs::create_symlink(outside / "secret.txt", root / "link-out");
        fs::create_symlink(outside, root / "dir-out");
        fs::create_symlink(root / "ChatData1.bytes", root / "link-in");
        ::mkfifo((root / "pipe").c_str(), 0600);
        // Set anew for each test, so a test that clears the root does not affect the next one.
        SetFileRoot(root.string());
    }

    // Sends one request and returns it finished. Both the read and the callback's timing are
    // checked on the way, so each test using this helper checks them too. The callback refers to
    // the local counter, so it has to run before this method returns.
    std::shared_ptr<WebRequest> Read(const std::string& url) {
        auto r = WebRequest::Get(url);
        int calls = 0;
        r->Send([&](WebRequest&) { ++calls; });
        EXPECT_TRUE(r->isDone()) << "a data-folder file is read when it is sent: " << url;
        EXPECT_EQ(calls, 0) << "the callback never runs in the frame it was sent";
        world.Step(1.0 / 60.0);
        // The second Step would expose a callback that runs twice.
        world.Step(1.0 / 60.0);
        EXPECT_EQ(calls, 1) << url;
        EXPECT_TRUE(r->isDone()) << url;
        return r;
    }

    // Declared first, so the folder exists before the other members and is destroyed only after
    // the world is gone.
    ScratchFolder scratch{"vela-net-files"};
    fs::path root, outside;
    World world;
    // Active for the whole test, so an assertion raised by any request call arrives as a catchable
    // exception.
    ScopedThrowingAsserts asserts;
    std::vector<std::string> errors;
};

TEST_F(FileRequestTest, FilesOfTheDataFolderAreRead) {
    const std::string rootPath = root.string();
    // A raw '?' or '#' starts a query or fragment that is not part of the file name, so
    // "ChatData1.bytes?v=2#top" reads ChatData1.bytes. The scheme is matched without regard to
    // case, and "." and doubled slashes inside the path are accepted.
    const struct {
        std::string url;
        std::string bytes;
    } cases[] = {
        {FileUrl("ChatData1.bytes"), kTable},
        {FileUrl("/ChatData1.bytes"), kTable},
        {FileUrl("sub/Chat1KOR.bytes"), "korean"},
        {FileUrl("name with space#?%.bytes"), "odd"},
        {FileUrl("empty.bytes"), ""},
        {FileUrl("link-in"), kTable},                       // a symlink that stays inside
        {"file://localhost" + rootPath + "/ChatData1.bytes", kTable},
        {"FILE://" + rootPath + "/./sub//Chat1KOR.bytes", "korean"},
        {"file://" + rootPath + "/ChatData1.bytes?v=2#top", kTable},
        {rootPath + "/sub/Chat1KOR.bytes", "korean"},         // a plain path
    };
    for (const auto& c : cases) {
        auto r = Read(c.url);
        EXPECT_EQ(r->result(), RequestResult::Success) << c.url << ": " << r->error();
        EXPECT_EQ(r->responseCode(), 200) << c.url;
        EXPECT_EQ(r->text(), c.bytes) << c.url;
        EXPECT_EQ(r->error(), "") << c.url;
    }
    EXPECT_EQ(FileUrl("name with space#?%.bytes"), "file://" + rootPath + "/name%20with%20space%23%3F%25.bytes");
    EXPECT_TRUE(errors.empty());
}

TEST_F(FileRequestTest, ReadBytesOutliveTheRequestAndAReplacedOrRemovedFile) {
    // Tables keep views into the bytes a request read (the request is their
    // owner): they must stay as read while anything holds them, whatever
    // happens to the file afterwards.
    auto r = Read(FileUrl("ChatData1.bytes"));
    ASSERT_EQ(r->result(), RequestResult::Success) << r->error();
    const std::span<const std::uint8_t> bytes = r->data();
    // This aliasing shared_ptr points at the bytes but shares ownership of the request. After the
    // reset below it is the test's only owner, and without it the span could dangle.
    std::shared_ptr<const void> keep(r, bytes.data());
    r.reset();
    // The new content is written under another name and renamed over the old one, so the file that
    // was read is replaced and not overwritten in place.
    WriteFile(root / "ChatData1.new", std::string(4096, 'x'));
    fs::rename(root / "ChatData1.new", root / "ChatData1.bytes");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), kTable);
    fs::remove(root / "ChatData1.bytes");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), kTable);

    // A new request for the removed file fails, which shows that the bytes held above are not
    // served again from a cache.
    auto again = Read(FileUrl("ChatData1.bytes"));
    EXPECT_EQ(again->result(), RequestResult::ConnectionError);
    EXPECT_TRUE(again->data().empty());
}

TEST_F(FileRequestTest, NothingOutsideTheDataFolderIsRead) {
    const std::string rootPath = root.string();
    const std::string outsidePath = outside.string();
    // The ".." cases also come percent-encoded: "sub/..%2F..%2Foutside" decodes to
    // "sub/../../outside", so the check has to follow the decoding. The link cases contain no ".."
    // at all and are caught only by looking at where the path really leads. The root folder itself
    // is refused as well.
    const struct {
        std::string url;
        std::string mention;   // the error text names this
    } cases[] = {
        {"file://" + rootPath + "/../outside/secret.txt", ".."},
        {"file://" + rootPath + "/%2E%2E/outside/secret.txt", ".."},
        {"file://" + rootPath + "/sub/..%2F..%2Foutside/secret.txt", ".."},
        {rootPath + "/../outside/secret.txt", ".."},
        {FileUrl("link-out"), "outside the data folder"},
        {FileUrl("dir-out/secret.txt"), "outside the data folder"},
        {"file://" + outsidePath + "/secret.txt", "outside the data folder"},
        {"file:///etc/passwd", "outside the data folder"},
        {"file://" + rootPath, "outside the data folder"},
        {"file://otherhost" + rootPath + "/ChatData1.bytes", "another host"},
        {"file://" + rootPath + "/ChatData1.bytes%00.txt", "NUL"},
        {"file://" + rootPath + "/Chat%G1.bytes", "%-escape"},
        {"file:" + rootPath + "/ChatData1.bytes", "not a file address"},
        {FileUrl("pipe"), "not a regular file"},
        {FileUrl("sub"), "not a regular file"},
    };
    for (const auto& c : cases) {
        auto r = Read(c.url);
        EXPECT_EQ(r->result(), RequestResult::ConnectionError) << c.url;
        // Matching the text ties each refusal to its own reason; otherwise a mistyped path that
        // merely does not exist would pass as well.
        EXPECT_NE(r->error().find(c.mention), std::string::npos) << c.url << ": " << r->error();
        EXPECT_TRUE(r->data().empty()) << c.url;
        EXPECT_NE(r->responseCode(), 200) << c.url;
    }
}

TEST_F(FileRequestTest, AMissingFileFailsNamingTheFile) {
    auto r = Read(FileUrl("ChatData9.bytes"));
    EXPECT_EQ(r->result(), RequestResult::ConnectionError);
    EXPECT_NE(r->error().find("ChatData9.bytes"), std::string::npos) << r->error();
    EXPECT_TRUE(r->data().empty());
}

TEST_F(FileRequestTest, WithoutADataFolderEveryFileIsRefused) {
    SetFileRoot("");
    auto r = Read("file://" + root.string() + "/ChatData1.bytes");
    EXPECT_EQ(r->result(), RequestResult::ConnectionError);
    EXPECT_NE(r->error().find("no data folder"), std::string::npos) << r->error();
    // The refusal still names the requested file, even though there is no root to look in.
    EXPECT_NE(r->error().find("ChatData1.bytes"), std::string::npos);
}

TEST_F(FileRequestTest, AFileOverTheLimitIsADataError) {
    // The limit is inclusive. One byte below the file's size refuses it with no partial data, and
    // a limit equal to the size reads it whole.
    Settings().maxFileBytes = kTable.size() - 1;
    auto r = Read(FileUrl("ChatData1.bytes"));
    EXPECT_EQ(r->result(), RequestResult::DataProcessingError);
    EXPECT_TRUE(r->data().empty());
    Settings().maxFileBytes = kTable.size();
    EXPECT_EQ(Read(FileUrl("ChatData1.bytes"))->text(), kTable);
}

TEST_F(FileRequestTest, CallbacksRunOnceInTheInputPassOfALaterFrame) {
    std::vector<std::string> order;
    auto first = WebRequest::Get(FileUrl("ChatData1.bytes"));
    auto second = WebRequest::Get(FileUrl("sub/Chat1KOR.bytes"));
    std::uint64_t frame = 0;
    // Starts at a phase other than the expected one, so a callback that never ran cannot pass the
    // check for Input.
    FramePhase phase = FramePhase::EndOfFrame;
    first->Send([&](WebRequest& r) {
        order.push_back("first " + std::string(r.text().substr(0, 1)));
        frame = world.time().frameCount;
        phase = world.CurrentPhase();
        // A request sent from a callback completes in a later frame still.
        second->Send([&](WebRequest& s) { order.push_back("second " + std::string(s.text())); });
    });
    const std::uint64_t sentIn = world.time().frameCount;
    world.Step(1.0 / 60.0);
    EXPECT_EQ(frame, sentIn + 1);
    EXPECT_EQ(phase, FramePhase::Input);
    EXPECT_EQ(order.size(), 1u);
    world.Step(1.0 / 60.0);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(order, (std::vector<std::string>{"first \x03", "second korean"}));
    EXPECT_EQ(RequestPump::Current().Pending(), 0u);
}

TEST_F(FileRequestTest, AnAbortBeforeSendFailsAndOneAfterTheReadKeepsItsBytes) {
    auto r = WebRequest::Get(FileUrl("ChatData1.bytes"));
    int calls = 0;
    r->Send([&](WebRequest&) { ++calls; });
    // Send has already read the file, so the abort finds a finished request and takes away neither
    // its bytes nor its callback.
    r->Abort();
    world.Step(1.0 / 60.0);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(calls, 1) << "the callback still runs once";
    EXPECT_EQ(r->result(), RequestResult::Success);
    EXPECT_EQ(r->text(), kTable);

    auto never = WebRequest::Get(FileUrl("ChatData1.bytes"));
    // Without a Send there is no result to keep, so the abort itself finishes the request as a
    // failure, with no Step needed.
    never->Abort();
    EXPECT_TRUE(never->isDone());
    EXPECT_EQ(never->result(), RequestResult::ConnectionError);
}

TEST_F(FileRequestTest, AThrowingCallbackIsReportedAndTheOthersStillRun) {
    int later = 0;
    // The returned pointer is dropped at the end of this statement, so the sent request has to be
    // kept alive elsewhere until its callback has run.
    WebRequest::Get(FileUrl("ChatData1.bytes"))->Send([](WebRequest&) { throw std::runtime_error("table broke"); });
    WebRequest::Get(FileUrl("ChatData1.bytes"))->Send([&](WebRequest&) { ++later; });
    world.Step(1.0 / 60.0);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(later, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("table broke"), std::string::npos);
}

TEST_F(FileRequestTest, MisuseIsCaughtWithTheCallNamed) {
    auto r = WebRequest::Get(FileUrl("ChatData1.bytes"));
    r->Send();
    // The exception is caught by hand so its text can be checked for the name of the call; FAIL
    // leaves the test if nothing was thrown.
    try {
        r->Send();
        FAIL() << "a second Send was accepted";
    } catch (const AssertionError& e) {
        EXPECT_NE(std::string(e.what()).find("WebRequest::Send(): the request was already sent"), std::string::npos);
    }
    try {
        r->SetRequestHeader("X", "y");
        FAIL() << "a header after Send was accepted";
    } catch (const AssertionError& e) {
        EXPECT_NE(std::string(e.what()).find("WebRequest::SetRequestHeader()"), std::string::npos);
    }
}

// Uses no fixture, because the fixture would create the World whose absence is tested here.
TEST(WebRequestWithoutWorld, SendNeedsAWorld) {
    ScopedThrowingAsserts asserts;
    auto r = WebRequest::Get("https://example.invalid/");
    try {
        r->Send();
        FAIL() << "Send without a world was accepted";
    } catch (const AssertionError& e) {
        EXPECT_NE(std::string(e.what()).find("WebRequest::Send(): no current world"), std::string::npos);
    }
    // The refused Send leaves the request marked as unsent.
    EXPECT_FALSE(r->isSent());
}

TEST(AddressPolicyTest, LoopbackHostsAreRecognised) {
    const struct {
        const char* host;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true},      {"127.255.0.9", true},   {"localhost", true},   {"LocalHost", true},
        {"[::1]", true},          {"::1", true},           {"[::ffff:127.0.0.1]", true},
        {"128.0.0.1", false},     {"10.0.0.1", false},     {"0.0.0.0", false},    {"[::]", false},
        {"localhost.evil.com", false}, {"127.0.0.1.nip.io", false}, {"example.com", false},
        {"[::ffff:10.0.0.1]", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(AddressPolicy::IsLoopbackHost(c.host), c.loopback) << c.host;
}

}  // namespace
}  // namespace orin::net
