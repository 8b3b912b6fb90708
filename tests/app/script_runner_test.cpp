/*
 * Drives the sample game with short text scripts, then checks the runner's verdict and the state
 * the game is left in. Whole scripts go through the fixture's Run and single lines through
 * runner->RunLine, while the table of failing lines gives each case a runner of its own. All of
 * them act on the fixture's session, so a line starts from the screen the line before it reached,
 * and the tests that need the title wait for it first. Failure reports are read back from out or
 * from a case's own stream.
 */
#include <fstream>
#include <iterator>

#include "app/vela/ui_snapshot.h"
#include "app_fixture.h"
#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/boot/app_main.h"
#include "game/boot/loading_ui_component.h"
#include "game/boot/root_ui_component.h"

namespace vela::app::test {
namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which the caller's size check has to catch.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each char goes through uint8_t before it is widened: where char is signed, a byte of 0x80 or
// more would otherwise fill the upper bits with ones. Bytes 00 00 02 1C give 2 * 256 + 28 = 540.
// The caller makes sure that at + 3 is inside the string.
std::uint32_t BigEndian(const std::string& s, std::size_t at) {
    return (std::uint32_t(std::uint8_t(s[at])) << 24) | (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

TEST_F(ScriptTest, TitleToChatToOneChoiceWithScreenshot) {
    const auto shot = dir.path / "chat.png";
    // A number after the quoted text is the time limit in seconds. The last line would fail if it
    // were run, so a pass also shows that quit ends the script.
    const std::string script =
        "# the first minutes of the sample game\n"
        "until-text \"Tap to continue\"\n"
        "tap-chat\n"
        "until-text \"The Last Ferry\" 20\n"
        "expect-log \"Chapter 1. The Last Ferry\"\n"
        "until-text \"Did he say anything to you?\" 60\n"
        "tap-text Did he say anything to you?\n"
        "until-text \"finishing something old\" 30\n"
        "expect-log Only that he was\n"
        "shot " + shot.string() + "\n"
        "focus lost\n"
        "focus gained\n"
        "quit\n"
        "expect-log never read after quit\n";
    ASSERT_EQ(Run(script), ScriptRunner::Result::Passed) << out.str() << errors;
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(session->quit());

    // The log keeps the rows in story order, the chapter title first.
    const std::vector<std::string> lines = session->ChatLines();
    // Index of the first row that contains the part, or -1 when no row does.
    auto at = [&](std::string_view part) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(part) != std::string::npos) return static_cast<int>(i);
        }
        return -1;
    };
    // This has to come before the order checks: a missing title would be -1 and so count as
    // earlier than any row. A missing later row needs no such check, since no index is below -1.
    ASSERT_GE(at("Chapter 1. The Last Ferry"), 0);
    EXPECT_LT(at("Chapter 1. The Last Ferry"), at("Tell me you made the ferry"));
    EXPECT_LT(at("Tell me you made the ferry"), at("Only that he was"));
    // The other answer's branch was not taken.
    EXPECT_EQ(at("I'll be waiting at the pier"), -1);

    // The size assertion keeps the fixed offsets below in bounds. A PNG starts with an 8-byte
    // signature whose bytes 1 to 3 spell the name; the header chunk's length and type take 8 more,
    // so the width is at 16 and the height at 20.
    const std::string png = ReadAll(shot);
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(BigEndian(png, 16), 540u);
    EXPECT_EQ(BigEndian(png, 20), 960u);
    // The title stays under the game screen; what the player sees is the game.
    UiSnapshot snap(session->world());
    EXPECT_FALSE(snap.HasText("Tap to continue"));
    EXPECT_TRUE(snap.HasText("Only that he was"));
    // Quitting saved the game.
    EXPECT_FALSE(std::filesystem::is_empty(dir.path / "save"));
}

// The path of `object` below the canvas it is drawn on.
std::string PathFromCanvas(const orin::GameObject& object) {
    std::string path = object.name();
    // Stops below the tagged canvas, whose own name is left out, or at an object without a parent.
    // For C in B in A on the canvas the path grows from C to B/C to A/B/C.
    for (const orin::GameObject* o = object.parent(); o && !o->CompareTag(AppMain::TagMainCanvas); o = o->parent()) {
        path = o->name() + "/" + path;
    }
    return path;
}

TEST_F(ScriptTest, ExpectTextReadsAnObjectByPathFromTheCanvas) {
    ASSERT_EQ(runner->RunLine("until-text \"Tap to continue\""), ScriptRunner::Result::Passed) << out.str();
    LoadingUIComponent* title = AppMain::Ins()->rootUIComponent()->GetLoadingUIComponent();
    const std::string path = PathFromCanvas(*title->continueText->gameObject());
    // Part of the object's text is enough for a match, and the words may stand bare or in quotes.
    EXPECT_EQ(runner->RunLine("expect-text " + path + " Tap to"), ScriptRunner::Result::Passed) << out.str();
    EXPECT_EQ(runner->RunLine("expect-text " + path + " \"to continue\""), ScriptRunner::Result::Passed) << out.str();
    EXPECT_EQ(runner->RunLine("expect-text " + path + " Tap to start"), ScriptRunner::Result::Failed);
    EXPECT_NE(out.str().find("found: \"Tap to continue\""), std::string::npos) << out.str();
}

TEST_F(ScriptTest, FailuresNameTheLineWhatWasExpectedAndWhatWasFound) {
    // The title has to be up before the table runs, as several cases look for its text in the
    // report of what was found.
    ASSERT_EQ(runner->RunLine("until-text \"Tap to continue\""), ScriptRunner::Result::Passed) << out.str();
    // The result separates a line that was understood but not met (Failed) from one that cannot be
    // read as a command (BadScript). Each string in says must appear somewhere in the report.
    struct Case {
        std::string line;
        ScriptRunner::Result result;
        std::vector<std::string> says;
    };
    const std::vector<Case> cases = {
        {"expect-log Nobody said this", ScriptRunner::Result::Failed,
         {"expected: a chat row with \"Nobody said this\"", "found: the last rows:"}},
        {"expect-text No/Such/Path hello", ScriptRunner::Result::Failed, {"expected: \"hello\" at No/Such/Path", "found: no such object"}},
        {"tap-text Buy everything", ScriptRunner::Result::Failed,
         {"expected: a pressable button with \"Buy everything\"", "found:", "Tap to continue"}},
        {"until-text Never shown 0.5", ScriptRunner::Result::Failed, {"\"Never shown\" on screen within 0.5", "Tap to continue"}},
        {"tap No/Such", ScriptRunner::Result::Failed, {"expected: an active object at No/Such", "found: no such object"}},
        {"jump 3", ScriptRunner::Result::BadScript, {"unknown command \"jump\""}},
        {"frames x", ScriptRunner::Result::BadScript, {"frames needs one number"}},
        {"frames 1.5", ScriptRunner::Result::BadScript, {"whole number"}},
        {"wait -1", ScriptRunner::Result::BadScript, {"wait needs one number"}},
        {"focus sideways", ScriptRunner::Result::BadScript, {"focus lost or focus gained"}},
        {"key home", ScriptRunner::Result::BadScript, {"key knows back and f12"}},
        {"shot", ScriptRunner::Result::BadScript, {"shot needs a file name"}},
        {"shot /no/such/folder/x.png", ScriptRunner::Result::Failed, {"expected: a screenshot in /no/such/folder/x.png"}},
    };
    for (const Case& c : cases) {
        // A fresh stream for each case, so that a report from an earlier one cannot satisfy the
        // searches below.
        std::ostringstream caseOut;
        ScriptRunner one(*session, renderer.get(), caseOut);
        // The tested line is the third: the blank second line counts in the numbering, hence the 3
        // in the expected "case.script:3:". The quit after it would set the session's flag if the
        // run went on past the failure.
        std::istringstream in("frames 1\n\n" + c.line + "\nquit\n");
        EXPECT_EQ(one.Run(in, "case.script"), c.result) << c.line << "\n" << caseOut.str();
        const std::string said = caseOut.str();
        EXPECT_NE(said.find("case.script:3: " + c.line + "\n"), std::string::npos) << said;
        for (const std::string& part : c.says) EXPECT_NE(said.find(part), std::string::npos) << c.line << "\n" << said;
        EXPECT_FALSE(session->quit()) << c.line << ": the run went past its failing line";
    }
}

TEST_F(ScriptTest, WaitsAndFramesStepFixedFrames) {
    const double start = session->world().time().unscaledTime;
    ASSERT_EQ(runner->RunLine("frames 30"), ScriptRunner::Result::Passed);
    ASSERT_EQ(runner->RunLine("wait 1.5"), ScriptRunner::Result::Passed);
    // 30 frames and 1.5 s * 60 = 90 frames make 120 frames, 2 s of game time at the fixed step,
    // however long the test itself takes.
    EXPECT_NEAR(session->world().time().unscaledTime - start, 120.0 / 60.0, 1e-6);
}

TEST_F(ScriptTest, BackKeyOnTheGameScreenAsksAndYesQuitsSaving) {
    // There is no quit command here: the game quits by its own dialog, and the run must still end
    // as passed without reading the last line.
    const std::string script =
        "until-text \"Tap to continue\"\n"
        "tap-chat\n"
        "until-text \"The Last Ferry\" 20\n"
        "key back\n"
        "until-text \"Quit the game?\" 5\n"
        "tap-text Yes\n"
        "frames 5\n"
        "expect-log never read: the game has quit\n";
    ASSERT_EQ(Run(script), ScriptRunner::Result::Passed) << out.str() << errors;
    EXPECT_TRUE(session->quit());
    EXPECT_FALSE(std::filesystem::is_empty(dir.path / "save"));
}

TEST_F(ScriptTest, AScriptGivenAfterAnEarlierOneQuitStillRunsItsLines) {
    ASSERT_EQ(Run("until-text \"Tap to continue\"\nquit\nexpect-log never read after quit\n"),
              ScriptRunner::Result::Passed)
        << out.str();
    ASSERT_TRUE(session->quit());
    // Empties the report, so that the search below sees only what the second script wrote.
    out.str("");
    // The second script's lines run: its failing line fails, not passes unread.
    EXPECT_EQ(Run("\n# the same world again\nexpect-text GameUI/NoSuchPanel anything\n"), ScriptRunner::Result::Failed);
    EXPECT_NE(out.str().find("test.script:"), std::string::npos) << out.str();
    // Neither the earlier quit nor the failed script stops a third one: the same world still steps
    // and still shows the title.
    EXPECT_EQ(Run("frames 2\nuntil-text \"Tap to continue\" 1\n"), ScriptRunner::Result::Passed) << out.str();
}

}  // namespace
}  // namespace vela::app::test
