// The vela program with replay records: --export-replay, --replay with its
// checks (a damaged or cut record refused with its offset, a record of other
// content or another version refused), --shot-at and --until-text, and
// --bug-report's archive; and the settings sheet's "Report a problem".

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>

#include "app/vela/ui_snapshot.h"
#include "app_fixture.h"
#include "shell_run.h"
#include "engine/platform/platform.h"
#include "engine/ui/scroll_rect.h"
#include "game/settings/setting_ui_component.h"
#include "game/replay/replay_format.h"
#include "tests/support/recording_launcher.h"

namespace vela::app::test {
namespace {

namespace fs = std::filesystem;

// The paths stand in single quotes for the shell, while `args` is appended as it is, so callers
// quote the paths they pass in it. Each call starts a new process: whatever one run leaves for the
// next goes through the save folder or a record file.
std::string Vela(const std::string& args) {
    return std::string("'") + VELA_EXE + "' --data '" + SampleData() + "' --resources '" + Resources() + "' " + args;
}

// Binary mode keeps the record's bytes as they are, so offsets into the string are also offsets
// into the file. The stream is a temporary, closed at the end of the statement, so the file is
// complete before a program is started on it.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The offset the program names in "at byte N".
long long NamedOffset(const std::string& out) {
    std::smatch m;
    // An output without an offset gives -1, which equals no position in a file, so a comparison
    // with an expected offset fails.
    if (!std::regex_search(out, m, std::regex("at byte ([0-9]+)"))) return -1;
    return std::stoll(m[1]);
}

// Each test starts from a fresh play of its own: SetUp plays a short script into `saves` and
// exports that play's record to `record`. The asserts there are fatal, so if the play or the
// export fails, the test body does not run.
class VelaReplay : public ::testing::Test {
protected:
    // Has to stay ahead of `saves` and `record`: members are initialised in the order of their
    // declaration, and both are built from its path.
    TempDir dir{"vela_replay"};
    fs::path saves = dir.path / "save";
    fs::path record = dir.path / "play.replay";

    void SetUp() override {
        const fs::path script = dir.path / "play.script";
        std::ofstream(script) << "until-text \"Tap to continue\" 20\n"
                                 "tap-chat\n"
                                 "until-text \"Did he say anything to you?\" 90\n"
                                 "tap-text Did he say anything to you?\n"
                                 "wait 2\n";
        // Language and speed are given for this run only. The replays below pass neither, so they
        // depend on what the record carries.
        const Ran played = Shell(Vela("--script '" + script.string() + "' --save-dir '" + saves.string() +
                                    "' --lang en_US.UTF-8 --speed 4"));
        ASSERT_EQ(played.status, 0) << played.out;
        const Ran exported = Shell(Vela("--export-replay '" + record.string() + "' --save-dir '" + saves.string() + "'"));
        ASSERT_EQ(exported.status, 0) << exported.out;
        // The save folder is new and has seen one play, hence the first number.
        ASSERT_NE(exported.out.find("replay-000001"), std::string::npos) << exported.out;
    }
};

TEST_F(VelaReplay, ReplaysTheExportedRecordToTheSameEnd) {
    // The replay gets an empty folder of its own, so the saves compared below can only come from
    // the replay, not from the play in SetUp.
    const Ran replayed = Shell(Vela("--replay '" + record.string() + "' --save-dir '" + (dir.path / "again").string() + "'"));
    EXPECT_EQ(replayed.status, 0) << replayed.out;
    EXPECT_NE(replayed.out.find("the replay ends as recorded"), std::string::npos) << replayed.out;
    for (const char* name : {"AutoSavedGameData.bytes", "CollectableItemData.bytes"}) {
        EXPECT_EQ(ReadBytes(dir.path / "again" / name), ReadBytes(saves / name)) << name;
    }
    // A replay never writes into a folder that holds saves already.
    const Ran refused = Shell(Vela("--replay '" + record.string() + "' --save-dir '" + saves.string() + "'"));
    // The exit statuses these tests rely on: 0 for a replay that did what was asked, 1 for a text
    // that never shows, 2 for a record, folder or frame that cannot be used, 3 for a record of
    // other content or another version.
    EXPECT_EQ(refused.status, 2) << refused.out;
    EXPECT_NE(refused.out.find("is not empty"), std::string::npos) << refused.out;
}

TEST_F(VelaReplay, StopsAtAFrameWithAScreenshotOrAtAText) {
    const fs::path shot = dir.path / "at60.png";
    const Ran shotRun = Shell(Vela("--replay '" + record.string() + "' --shot-at 60 '" + shot.string() + "'"));
    EXPECT_EQ(shotRun.status, 0) << shotRun.out;
    EXPECT_NE(shotRun.out.find("frame 60: screenshot"), std::string::npos) << shotRun.out;
    // Only the eight-byte PNG signature is compared, so the picture's content is left unchecked.
    EXPECT_EQ(ReadBytes(shot).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    const Ran until = Shell(Vela("--replay '" + record.string() + "' --until-text 'Did he say anything to you?'"));
    EXPECT_EQ(until.status, 0) << until.out;
    EXPECT_TRUE(std::regex_search(until.out, std::regex("frame [0-9]+: \"Did he say anything to you\\?\" shows")))
        << until.out;
    // The record is played to its end without the text showing, which counts as a failed search
    // (1) and not as a wrong request (2).
    const Ran never = Shell(Vela("--replay '" + record.string() + "' --until-text 'Never in this story'"));
    EXPECT_EQ(never.status, 1) << never.out;
    // The shot path is the one already written above, so the file's presence would prove nothing
    // here; the status and the message decide.
    const Ran late = Shell(Vela("--replay '" + record.string() + "' --shot-at 999999 '" + shot.string() + "'"));
    EXPECT_EQ(late.status, 2) << late.out;
    EXPECT_NE(late.out.find("before frame 999999"), std::string::npos) << late.out;
}

TEST_F(VelaReplay, RefusesADamagedOrCutRecordWithItsOffset) {
    const std::string good = ReadBytes(record);
    // Both cases below spoil only the last chunk, so its start is the offset the program has to
    // name. The marker alone is seven bytes long, so changing the fifth byte from the end, or
    // dropping the last seven, cannot reach into an earlier chunk.
    const std::size_t lastChunk = good.rfind("#chunk ");
    ASSERT_NE(lastChunk, std::string::npos);
    ASSERT_GT(lastChunk, 0u);
    std::string damaged = good;
    // Flips the lowest bit of one byte, as from 'a' (0x61) to 0x60. The length stays the same, so
    // the damage shows in the content alone, unlike in the cut case.
    damaged[damaged.size() - 5] ^= 0x01;
    const struct {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"damaged", damaged, "is damaged"},
        {"cut", good.substr(0, good.size() - 7), "cut short"},
    };
    for (const auto& c : cases) {
        const fs::path file = dir.path / (std::string(c.what) + ".replay");
        WriteBytes(file, c.bytes);
        const Ran r = Shell(Vela("--replay '" + file.string() + "'"));
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.out;
        EXPECT_EQ(NamedOffset(r.out), static_cast<long long>(lastChunk)) << c.what << ": " << r.out;
        EXPECT_NE(r.out.find(c.error), std::string::npos) << c.what << ": " << r.out;
    }
}

TEST_F(VelaReplay, ARecordOfOtherContentOrAnotherVersionSaysSoAndStops) {
    replay::ParseResult parsed = replay::ReplayFormat::Parse(ReadBytes(record));
    ASSERT_TRUE(parsed.record) << parsed.error;
    const struct {
        const char* what;
        std::function<void(replay::ReplayHeader&)> change;
        const char* says;
    } cases[] = {
        {"content", [](replay::ReplayHeader& h) { h.contentHash = std::string(64, '7'); }, "made with other content"},
        {"version", [](replay::ReplayHeader& h) { h.gameVersion = "0.9.1"; }, "made by version 0.9.1"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that just one header field differs from the real record.
        replay::ReplayHeader header = parsed.record->header;
        c.change(header);
        std::string events;
        for (const replay::ReplayEvent& e : parsed.record->events) events += replay::ReplayFormat::EventLine(e);
        const fs::path file = dir.path / (std::string(c.what) + ".replay");
        // The chunks are framed anew around the changed header. Patching the bytes in place would
        // make the record a damaged one, refused with status 2 before its content or version
        // mattered. The end lines are left out, since the replay has to stop before it plays
        // anything.
        WriteBytes(file, replay::ReplayFormat::Preamble() + replay::ReplayFormat::Chunk(0, replay::ReplayFormat::HeaderLines(header)) +
                             replay::ReplayFormat::Chunk(1, events));
        const Ran r = Shell(Vela("--replay '" + file.string() + "' --save-dir '" + (dir.path / c.what).string() + "'"));
        EXPECT_EQ(r.status, 3) << c.what << ": " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << ": " << r.out;
        EXPECT_FALSE(fs::exists(dir.path / c.what / "AutoSavedGameData.bytes")) << c.what << ": nothing was played";
    }
}

TEST_F(VelaReplay, TheBugReportCarriesTheRecordTheSavesAndTheVersionButNoKey) {
    const fs::path archive = dir.path / "report.tar";
    const Ran r = Shell(Vela("--bug-report '" + archive.string() + "' --save-dir '" + saves.string() + "'"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("support@"), std::string::npos) << r.out;
    const Ran listed = Shell("tar -tf '" + archive.string() + "'");
    ASSERT_EQ(listed.status, 0) << listed.out;
    for (const char* entry : {"vela-bug-report/version.txt", "vela-bug-report/replay.txt", "vela-bug-report/errors.txt",
                              "vela-bug-report/saves/AutoSavedGameData.bytes",
                              "vela-bug-report/saves/CollectableItemData.bytes"}) {
        EXPECT_NE(listed.out.find(entry), std::string::npos) << entry << " in\n" << listed.out;
    }
    // Looks at the names of the entries, not at what is inside them.
    EXPECT_EQ(listed.out.find("SecurePrefs"), std::string::npos) << listed.out;
    // With -O tar writes the entry to its standard output, so nothing is unpacked into the folder
    // and the bytes can be compared directly.
    const Ran replayTxt = Shell("tar -xOf '" + archive.string() + "' vela-bug-report/replay.txt");
    EXPECT_EQ(replayTxt.out, ReadBytes(record));
    const Ran save = Shell("tar -xOf '" + archive.string() + "' vela-bug-report/saves/AutoSavedGameData.bytes");
    EXPECT_EQ(save.out, ReadBytes(saves / "AutoSavedGameData.bytes"));
    const Ran version = Shell("tar -xOf '" + archive.string() + "' vela-bug-report/version.txt");
    // A line such as "Vela 1.2.3 (45), content 0123456789ab" matches; the content part is exactly
    // twelve lower-case hex digits.
    EXPECT_TRUE(std::regex_search(version.out, std::regex("^Vela [0-9.]+ \\([0-9]+\\), content [0-9a-f]{12}\n$")))
        << version.out;
}

// The settings sheet's entry writes the report into the save folder, says
// where, and opens a mail to the support address naming the file.
TEST_F(ScriptTest, ReportAProblemWritesTheReportAndOpensAMail) {
    std::vector<std::string> opened;
    // Set before the entry is tapped, so that the mail lands in `opened`, where the end of the
    // test reads it.
    orin::platform::Platform::Current().SetLauncher(std::make_unique<test_support::RecordingLauncher>(opened));
    // Line by line: a whole script would quit the game at its end.
    auto lines = [this](std::initializer_list<const char*> script) {
        // Stops at the first line that does not pass and hands back the runner's output, so the
        // ASSERT_TRUE around the call shows how far the script came.
        for (const char* line : script) {
            if (runner->RunLine(line) != ScriptRunner::Result::Passed) return ::testing::AssertionFailure() << out.str();
        }
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(lines({"until-text \"Tap to continue\" 20", "tap-chat", "until-text \"The Last Ferry\" 30",
                       "tap GameUI/TitleBar/SettingButton", "wait 1"}));
    // The entry is at the foot of the sheet, which is taller than the
    // screen: scrolled down first, as a player would.
    auto* sheet = session->world().FindObjectOfType<SettingUIComponent>();
    ASSERT_TRUE(sheet);
    sheet->gameObject()->Find("Scroll")->GetComponent<orin::ui::ScrollRect>()->SetVerticalNormalizedPosition(0.0f);
    // The two frames let the sheet take its new scroll position before the tap looks for the
    // entry. Waiting for the saved message also makes sure the report is there before the folder
    // is listed.
    ASSERT_TRUE(lines({"frames 2", "tap-text Report a problem", "until-text \"The report is saved\" 5"}));
    const fs::path folder = dir.path / "save" / "BugReports";
    std::vector<fs::path> reports;
    for (const auto& e : fs::directory_iterator(folder)) reports.push_back(e.path());
    // One tap makes one report; the checks below all use this single file.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(std::regex_match(reports[0].filename().string(), std::regex("bug-report-[0-9]{8}-[0-9]{6}\\.tar")));
    // The live session's record was flushed into it.
    EXPECT_NE(ReadBytes(reports[0]).find("vela-bug-report/replay.txt"), std::string::npos);
    ASSERT_EQ(opened.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The spaces of the subject and body appear as %20 in the address.
    EXPECT_EQ(opened[0].rfind("mailto:support@vela-story.example?subject=Problem%20report&body=Please%20attach", 0), 0u)
        << opened[0];
    EXPECT_NE(opened[0].find("bug-report-"), std::string::npos) << opened[0];
    // The sheet shows the full path, while the mail is checked only for the start of the file
    // name.
    EXPECT_TRUE(UiSnapshot(session->world()).HasText(reports[0].string()));
}

}  // namespace
}  // namespace vela::app::test
