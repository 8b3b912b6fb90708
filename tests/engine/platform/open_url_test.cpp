/*
 * Checks both halves of opening an address: which addresses OpenURL lets through, and how the
 * desktop launcher hands one to an external program. The first fixture swaps in a launcher that
 * records into a vector, so a test can compare what was passed on with what was reported to the
 * world's error sink. The second fixture runs the real launcher against a small shell script that
 * leaves its arguments in files, which the test polls for because the script runs in a separate
 * process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/platform/url_check.h"
#include "engine/platform/xdg_open_launcher.h"
#include "tests/support/recording_launcher.h"

namespace orin::platform {
namespace {

namespace fs = std::filesystem;

using vela::test_support::RecordingLauncher;

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The message arrives as a string_view, so it is copied into a string here; the tests read
        // it long after the call that reported it has returned.
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        Platform::Current().SetLauncher(std::make_unique<RecordingLauncher>(launched));
    }

    World world;
    // Turns a failed engine assert into an AssertionError, which the store scheme test catches.
    ScopedThrowingAsserts asserts;
    std::vector<std::string> launched;
    std::vector<std::string> errors;
};

TEST_F(OpenUrlTest, HostileAddressesNeverReachTheLauncher) {
    using namespace std::string_literals;
    const std::vector<std::string> hostile = {
        "file:///etc/passwd",
        "FILE:///home/player/.ssh/id_rsa",
        "javascript:alert(document.cookie)",
        " javascript:alert(1)",
        "smb://attacker.example/share",
        "data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==",
        "intent://scan/#Intent;scheme=zxing;end",
        "vbscript:msgbox",
        "ftp://example.com/file",
        "--version",
        "-https://example.com",
        "https://example.com/\"&calc.exe",
        "https://example.com/'\"; rm -rf ~ \"'",
        "https://example.com/ && xterm",
        "https://example.com/a b",
        "https://example.com/\nX-Injected: 1",
        "https://example.com/\r",
        "https://example.com/\t",
        "https://example.com/\0.png"s,
        "https://example.com/\x7f",
        "https://example.com\\@evil.example",
        "https://example.com/`id`",
        "https://example.com/$(id)|sh",
        "https://example.com/<script>",
        "https://example.com/\xc2\xa0",          // no-break space
        "https://example.com/\xe3\x80\x80",      // ideographic space
        "https://example.com/\xe2\x80\xae""gpj.exe",  // right-to-left override
        "https://example.com/\xe2\x80\x8b",      // zero-width space
        "https://example.com/\xc2\x85",          // C1 next-line
        "https://example.com/\xc0\xaf",          // overlong '/'
        "https://example.com/\xff",
        "https:example.com",
        "https://",
        "http:///path",
        "mailto:",
        "market:",
        "example.com",
        "://example.com",
        "",
    };
    for (const auto& url : hostile) {
        EXPECT_FALSE(OpenURL(url)) << "opened: " << url;
    }
    EXPECT_TRUE(launched.empty());
    // One report per refused address, neither none nor several. This is an ASSERT because the loop
    // below proves nothing if reports are absent.
    ASSERT_EQ(errors.size(), hostile.size());
    for (const auto& e : errors) {
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        EXPECT_EQ(e.rfind("OpenURL: address refused: ", 0), 0u) << e;
        // The text never carries the address's bytes back.
        EXPECT_EQ(e.find("passwd"), std::string::npos);
        EXPECT_EQ(e.find('\n'), std::string::npos);
    }
}

TEST_F(OpenUrlTest, AllowedAddressesReachTheLauncherByteExact) {
    const std::vector<std::string> allowed = {
        "https://example.com/",
        "HTTPS://Example.com/Path?q=1&r=2#frag",
        "http://example.com:8080/a;b=c/d,e",
        "https://user@example.com/~me/it's/(1)/*/+/!/$",
        "https://[2001:db8::1]/x",
        "https://example.com/%20%22%5C%0A",
        "https://例え.jp/パス",
        "mailto:support@example.com?subject=Requirements%20for%20improvement%20(Vela)%20&body=Please%20write%20here%20%0A",
        "market://details?id=com.example.vela",
    };
    for (const auto& url : allowed) EXPECT_TRUE(OpenURL(url)) << url;
    EXPECT_EQ(launched, allowed);
    EXPECT_TRUE(errors.empty());
}

TEST_F(OpenUrlTest, TheStoreSchemeIsASetting) {
    EXPECT_EQ(Platform::Current().storeScheme(), "market");
    // Mixed case on purpose: the scheme is kept in lower case, as the last check of this test
    // shows, and setting it replaces "market" instead of adding a second store scheme.
    Platform::Current().SetStoreScheme("ItmS-Apps");
    EXPECT_FALSE(OpenURL("market://details?id=x"));
    EXPECT_TRUE(OpenURL("itms-apps://itunes.example.com/app/id1"));
    EXPECT_EQ(launched, std::vector<std::string>{"itms-apps://itunes.example.com/app/id1"});

    // The first three are well-formed schemes refused by name, whatever their case; the others are
    // refused for their form: empty, a leading digit, a space.
    for (const char* bad : {"file", "JavaScript", "data", "", "1abc", "a b"}) {
        try {
            Platform::Current().SetStoreScheme(bad);
            ADD_FAILURE() << "accepted store scheme " << bad;
        } catch (const AssertionError& e) {
            EXPECT_NE(std::string(e.what()).find("Platform::SetStoreScheme()"), std::string::npos);
        }
    }
    // A refused setting must leave the earlier one in force, so six failed calls later the value
    // is still the one set above.
    EXPECT_EQ(Platform::Current().storeScheme(), "itms-apps");
}

// The desktop launcher, with a stand-in for xdg-open that writes down what it
// was given: no shell may have touched the argument on the way.
class XdgOpenLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("vela-xdg-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        script = dir / "fake-xdg-open";
        std::ofstream out(script);
        // Each result is written under a .tmp name and then moved. A rename within one directory
        // is atomic, so a file named arg or argc is complete as soon as it can be seen. printf
        // '%s' adds no newline, which would break the exact comparison.
        out << "#!/bin/sh\n"
            << "printf '%s' \"$#\" > '" << (dir / "argc.tmp").string() << "'\n"
            << "printf '%s' \"$1\" > '" << (dir / "arg.tmp").string() << "'\n"
            << "mv '" << (dir / "argc.tmp").string() << "' '" << (dir / "argc").string() << "'\n"
            << "mv '" << (dir / "arg.tmp").string() << "' '" << (dir / "arg").string() << "'\n";
        // Closing flushes the script and ends write access; Linux refuses to execute a file that
        // is still open for writing.
        out.close();
        // A newly created stream file has no execute permission, and without it the launcher could
        // not start the script.
        fs::permissions(script, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir); }

    // What the stand-in wrote: waits (bounded) for the child process.
    bool Received(std::string& arg, std::string& argc) {
        // Up to 5000 waits of 1 ms, so a child that never writes costs about five seconds or a
        // little more, and then false is returned with both outputs untouched.
        for (int i = 0; i < 5000; ++i) {
            // The two moves happen one after the other, so a single file may be there alone for a
            // moment; both are required.
            if (fs::exists(dir / "arg") && fs::exists(dir / "argc")) {
                std::ifstream a(dir / "arg", std::ios::binary), c(dir / "argc");
                std::stringstream sa, sc;
                sa << a.rdbuf();
                sc << c.rdbuf();
                arg = sa.str();
                argc = sc.str();
                // Removed so that the next address in a loop waits for its own files and does not
                // read these again.
                fs::remove(dir / "arg");
                fs::remove(dir / "argc");
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    fs::path dir, script;
};

TEST_F(XdgOpenLauncherTest, TheAddressArrivesAsOneUntouchedArgument) {
    XdgOpenLauncher launcher(script.string());
    // The first address holds &, ;, $(id), quotes and *, each of which a shell would split, run,
    // strip or expand.
    for (const std::string url : {"https://example.com/?a=1&b=2;c=$(id)'x'*", "mailto:a@example.com?subject=%20x",
                                  "market://details?id=com.example.vela&hl=ko"}) {
        ASSERT_TRUE(launcher.Launch(url));
        std::string arg, argc;
        ASSERT_TRUE(Received(arg, argc)) << url;
        EXPECT_EQ(arg, url);
        EXPECT_EQ(argc, "1");
    }
}

TEST_F(XdgOpenLauncherTest, AMissingOpenerIsReported) {
    World world;
    std::vector<std::string> errors;
    world.SetErrorSink([&](std::string_view m) { errors.emplace_back(m); });
    // The directory exists but the program does not, and the address is one the allowed list
    // accepts, so the refusal can come only from the launcher.
    Platform::Current().SetLauncher(std::make_unique<XdgOpenLauncher>((dir / "no-such-opener").string()));
    EXPECT_FALSE(OpenURL("https://example.com/"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("could not be started"), std::string::npos);
}

}  // namespace
}  // namespace orin::platform
