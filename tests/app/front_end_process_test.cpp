// The vela program itself: a script file's exit status and messages, and the
// terminal front end played through a pseudo-terminal.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>

#include "app_fixture.h"
#include "shell_run.h"

namespace vela::app::test {
namespace {

std::vector<std::string> CommonArgs(const std::filesystem::path& saveDir) {
    return {"--data", SampleData(), "--resources", Resources(), "--save-dir", saveDir.string(), "--lang", "en_US.UTF-8",
            "--speed", "4"};
}

// Runs vela with `args`, its stdout (and stderr) collected.
Ran RunVela(const std::vector<std::string>& args) {
    std::string cmd = std::string("'") + VELA_EXE + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    return Shell(cmd);
}

std::string Quoted(const std::vector<std::string>& args) {
    std::string out;
    for (const std::string& a : args) out += " '" + a + "'";
    return out;
}

// A folder that holds a damaged library where the system's would be found:
// with it first on the library path, the dynamic loader cannot load that
// library at all, as on a machine without it.
std::filesystem::path BrokenLibraryFolder(const TempDir& dir, const std::string& soname) {
    const auto folder = dir.path / ("broken-" + soname);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / soname) << "not a library";
    return folder;
}

std::filesystem::path BrokenSdlFolder(const TempDir& dir) { return BrokenLibraryFolder(dir, "libSDL2-2.0.so.0"); }

// SDL, the text libraries, the sound mixer and the network library each
// bring libraries of their own: a start that draws nothing, plays no sound
// and talks to no server (a script to the title) must not load them at all;
// nor the speech synthesizer, which only the self-voicing option opens. The
// dynamic loader's own list of what it loaded is read; a screenshot is what
// makes SDL and the text libraries come in.
TEST(VelaScript, AStartToTheTitleLoadsNoWindowSoundOrNetworkLibraryUntilAScreenshot) {
    struct Case {
        const char* script;
        bool loadsSdl;
    };
    for (const Case& c : {Case{"until-text \"Tap to continue\"\nquit\n", false},
                          Case{"until-text \"Tap to continue\"\nshot SHOT\nquit\n", true}}) {
        TempDir dir("libs");
        const auto shot = dir.path / "title.png";
        std::string text = c.script;
        if (const auto at = text.find("SHOT"); at != std::string::npos) text.replace(at, 4, shot.string());
        const auto script = dir.path / "title.script";
        std::ofstream(script) << text;
        const Ran r = Shell(std::string("LD_DEBUG=libs '") + VELA_EXE + "' --script '" + script.string() + "'" +
                               Quoted(CommonArgs(dir.path / "save")));
        SCOPED_TRACE(c.script);
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_NE(r.out.find("libstdc++.so"), std::string::npos) << "the loader's list was not printed";
        // A screenshot draws text: SDL and the text libraries come in with it.
        for (const char* library : {"libSDL2-2.0.so", "libharfbuzz.so", "libfreetype.so", "libfontconfig.so",
                                    "libicuuc.so"}) {
            EXPECT_EQ(r.out.find(library) != std::string::npos, c.loadsSdl) << library;
        }
        EXPECT_EQ(std::filesystem::exists(shot), c.loadsSdl);
        EXPECT_EQ(r.out.find("libcurl"), std::string::npos);
        EXPECT_EQ(r.out.find("libSDL2_mixer"), std::string::npos);
        EXPECT_EQ(r.out.find("libespeak-ng"), std::string::npos);
    }
}

// Without SDL the script front end still plays to the title; a screenshot,
// and a window, fail with SDL's reason instead of the program not starting.
TEST(VelaWithoutSdl, AScriptPlaysAndAShotOrAWindowSaysWhySdlIsMissing) {
    TempDir dir("nosdl");
    const std::string env = "LD_LIBRARY_PATH='" + BrokenSdlFolder(dir).string() + "' ";
    const auto plain = dir.path / "title.script";
    std::ofstream(plain) << "until-text \"Tap to continue\"\nquit\n";
    const Ran played = Shell(env + "'" + VELA_EXE + "' --script '" + plain.string() + "'" +
                                Quoted(CommonArgs(dir.path / "save")));
    EXPECT_EQ(played.status, 0) << played.out;

    const auto withShot = dir.path / "shot.script";
    std::ofstream(withShot) << "until-text \"Tap to continue\"\nshot " << (dir.path / "t.png").string() << "\nquit\n";
    const Ran shot = Shell(env + "'" + VELA_EXE + "' --script '" + withShot.string() + "'" +
                              Quoted(CommonArgs(dir.path / "save")));
    EXPECT_EQ(shot.status, 1) << shot.out;
    EXPECT_NE(shot.out.find("SDL is not available"), std::string::npos) << shot.out;
    EXPECT_NE(shot.out.find("libSDL2-2.0.so.0"), std::string::npos) << shot.out;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "t.png"));

    // A driver named by hand counts as a display, so the window is tried.
    const Ran window = Shell(env + "SDL_VIDEODRIVER=dummy '" + VELA_EXE + "'" + Quoted(CommonArgs(dir.path / "save")));
    EXPECT_EQ(window.status, 1) << window.out;
    EXPECT_NE(window.out.find("cannot open a window ("), std::string::npos) << window.out;
    EXPECT_NE(window.out.find("SDL is not available"), std::string::npos) << window.out;
    EXPECT_NE(window.out.find("try --tui"), std::string::npos) << window.out;
}

// A text library that cannot be had stops the program at the first text it
// draws, with the dynamic loader's reason; a start that draws none plays.
TEST(VelaWithoutTextLibraries, TheFirstDrawnTextStopsWithTheLoadersReason) {
    for (const char* soname : {"libharfbuzz.so.0", "libfreetype.so.6", "libfontconfig.so.1"}) {
        SCOPED_TRACE(soname);
        TempDir dir("notext");
        const std::string env = "LD_LIBRARY_PATH='" + BrokenLibraryFolder(dir, soname).string() + "' ";
        const auto plain = dir.path / "title.script";
        std::ofstream(plain) << "until-text \"Tap to continue\"\nquit\n";
        const Ran played = Shell(env + "'" + VELA_EXE + "' --script '" + plain.string() + "'" +
                                    Quoted(CommonArgs(dir.path / "save")));
        EXPECT_EQ(played.status, 0) << played.out;
        const auto withShot = dir.path / "shot.script";
        std::ofstream(withShot) << "until-text \"Tap to continue\"\nshot " << (dir.path / "t.png").string()
                                << "\nquit\n";
        const Ran shot = Shell(env + "'" + VELA_EXE + "' --script '" + withShot.string() + "'" +
                                  Quoted(CommonArgs(dir.path / "save2")));
        EXPECT_NE(shot.status, 0) << shot.out;
        // Named as the library asked for, or as the one it needs (fontconfig needs FreeType).
        EXPECT_NE(shot.out.find("cannot load lib"), std::string::npos) << shot.out;
        EXPECT_NE(shot.out.find(std::string(soname) + ": file too short"), std::string::npos) << shot.out;
        EXPECT_FALSE(std::filesystem::exists(dir.path / "t.png"));
    }
}

// The crypto library loads beside the start; without it nothing the game
// keeps can be sealed, so the program stops, saying why, and writes nothing.
TEST(VelaWithoutCrypto, StopsWithTheLoadersReason) {
    TempDir dir("nocrypto");
    const auto script = dir.path / "title.script";
    std::ofstream(script) << "until-text \"Tap to continue\"\nquit\n";
    const Ran r = Shell("LD_LIBRARY_PATH='" + BrokenLibraryFolder(dir, "libcrypto.so.3").string() + "' '" +
                           VELA_EXE + "' --script '" + script.string() + "'" + Quoted(CommonArgs(dir.path / "save")));
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("cannot load libcrypto.so.3"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Tap to continue"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "save" / "SecurePrefs.bytes"));
}

TEST(VelaScript, ExitStatusAndMessageOfAFailedExpectation) {
    TempDir dir("exe");
    const auto script = dir.path / "play.script";
    std::ofstream(script) << "until-text \"Tap to continue\"\n"
                             "tap-chat\n"
                             "until-text \"The Last Ferry\" 20\n"
                             "expect-log Chapter 1. The Last Ferry\n"
                             "expect-log Chapter 9. Nowhere\n"
                             "quit\n";
    auto args = CommonArgs(dir.path / "save");
    args.insert(args.begin(), {"--script", script.string()});
    const Ran failed = RunVela(args);
    EXPECT_EQ(failed.status, 1) << failed.out;
    EXPECT_NE(failed.out.find(script.string() + ":5: expect-log Chapter 9. Nowhere"), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find("expected: a chat row with \"Chapter 9. Nowhere\""), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find("Chapter 1. The Last Ferry"), std::string::npos) << "found: lists the rows\n" << failed.out;

    std::ofstream(script) << "until-text \"Tap to continue\"\nquit\n";
    const Ran passed = RunVela(args);
    EXPECT_EQ(passed.status, 0) << passed.out;

    std::ofstream(script) << "until-text \"Tap to continue\"\nteleport home\n";
    EXPECT_EQ(RunVela(args).status, 2);
}

// The program on the far side of a pseudo-terminal.
class Pty {
public:
    // `unset`: variables of the test's environment the program starts
    // without; `set`: NAME=value pairs it starts with.
    explicit Pty(const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
                 const std::vector<std::pair<std::string, std::string>>& set = {}) {
        std::vector<std::string> argv{VELA_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        m_pid = ::forkpty(&m_fd, nullptr, nullptr, nullptr);
        if (m_pid == 0) {
            for (const std::string& name : unset) ::unsetenv(name.c_str());
            for (const auto& [name, value] : set) ::setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> raw;
            for (std::string& a : argv) raw.push_back(a.data());
            raw.push_back(nullptr);
            ::execv(raw[0], raw.data());
            ::_exit(127);
        }
    }
    ~Pty() {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_fd >= 0) ::close(m_fd);
    }
    bool started() const { return m_pid > 0; }

    // Reads until the output since `from` matches; false after `seconds` without it.
    bool ReadUntil(const std::regex& re, std::smatch* match = nullptr, double seconds = 60.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            std::smatch m;
            const std::string tail = m_out.substr(m_from);
            if (std::regex_search(tail, m, re)) {
                m_from += static_cast<std::size_t>(m.position(0) + m.length(0));
                if (match) {
                    m_lastTail = tail;
                    std::regex_search(m_lastTail, *match, re);
                }
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0) return false;
            m_out.append(buf, static_cast<std::size_t>(n));
        }
    }
    bool ReadUntil(const std::string& text, double seconds = 60.0) {
        std::string escaped;
        for (char c : text) {
            if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
            escaped += c;
        }
        return ReadUntil(std::regex(escaped), nullptr, seconds);
    }
    void Type(const std::string& line) { ASSERT_EQ(::write(m_fd, line.data(), line.size()), static_cast<ssize_t>(line.size())); }
    int Wait() {
        int st = 0;
        ::waitpid(m_pid, &st, 0);
        m_reaped = true;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    const std::string& output() const { return m_out; }

private:
    int m_fd = -1;
    pid_t m_pid = -1;
    bool m_reaped = false;
    std::string m_out;
    std::string m_lastTail;
    std::size_t m_from = 0;
};

TEST(VelaTui, PlaysTheFirstLinesAndOneChoiceThroughATerminal) {
    TempDir dir("tui");
    auto args = CommonArgs(dir.path / "save");
    args.insert(args.begin(), "--tui");
    Pty tty(args);
    ASSERT_TRUE(tty.started());
    ASSERT_TRUE(tty.ReadUntil("Tap to continue")) << tty.output();
    {
        // The loading dots animate without printing the title again each time.
        const std::string& out = tty.output();
        int loadingScreens = 0;
        for (std::size_t at = out.find("| Loading"); at != std::string::npos; at = out.find("| Loading", at + 1)) {
            ++loadingScreens;
        }
        EXPECT_LE(loadingScreens, 1) << out;
    }
    tty.Type("\n");  // Enter taps
    ASSERT_TRUE(tty.ReadUntil("Chapter 1. The Last Ferry")) << tty.output();
    ASSERT_TRUE(tty.ReadUntil("Tell me you made the ferry")) << tty.output();
    // The game screen's icon buttons are listed by their names in the game, under fixed letters.
    EXPECT_NE(tty.output().find("p) Characters\r\n"), std::string::npos) << tty.output();
    // The answers come as numbered buttons.
    std::smatch m;
    ASSERT_TRUE(tty.ReadUntil(std::regex(R"(\s(\d+)\) [^\r\n]*Did he say anything to you\?)"), &m)) << tty.output();
    const std::string number = m[1].str();
    ASSERT_TRUE(tty.ReadUntil(std::regex(R"(\d+\) [^\r\n]*Honestly\? I'm scared)"))) << tty.output();
    tty.Type(number + "\n");
    ASSERT_TRUE(tty.ReadUntil("finishing something old")) << tty.output();
    tty.Type("q\n");
    ASSERT_TRUE(tty.ReadUntil("bye")) << tty.output();
    EXPECT_EQ(tty.Wait(), 0);
    // The answer taken goes on with its own branch only.
    EXPECT_EQ(tty.output().find("I'll be waiting at the pier"), std::string::npos) << tty.output();
    EXPECT_FALSE(std::filesystem::is_empty(dir.path / "save"));
}

TEST(VelaWithoutDisplay, SaysSoAndPlaysInTheTerminal) {
    // The bare program, as a player starts it on a machine without a display,
    // with SDL installed and without it: the terminal needs none.
    for (const bool withSdl : {true, false}) {
        SCOPED_TRACE(withSdl ? "with SDL" : "without SDL");
        TempDir dir("nodisplay");
        std::vector<std::pair<std::string, std::string>> set;
        if (!withSdl) set.emplace_back("LD_LIBRARY_PATH", BrokenSdlFolder(dir).string());
        Pty tty(CommonArgs(dir.path / "save"), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, set);
        ASSERT_TRUE(tty.started());
        ASSERT_TRUE(tty.ReadUntil("no display found")) << tty.output();
        EXPECT_NE(tty.output().find("playing in the terminal"), std::string::npos) << tty.output();
        ASSERT_TRUE(tty.ReadUntil("Tap to continue")) << tty.output();
        tty.Type("q\n");
        ASSERT_TRUE(tty.ReadUntil("bye")) << tty.output();
        EXPECT_EQ(tty.Wait(), 0);
    }
}

}  // namespace
}  // namespace vela::app::test
