// What the terminal lists, driven in process on the sample game: only what
// a tap would press now (nothing under the quit box, nothing of a tab slid
// away), choices numbered from 1, the bars' buttons under fixed letters,
// labels in the game's language, and a ticket count that says what it counts.

#include <unistd.h>

#include <regex>

#include "app/vela/tui_front_end.h"
#include "app_fixture.h"
#include "game/localisation/languages.h"
#include "game/progress/data_manager.h"
#include "game/progress/read_memory.h"

namespace vela::app::test {
namespace {

class TuiListingTest : public ::testing::Test {
protected:
    TempDir dir{"tuilist"};
    std::unique_ptr<GameSession> session;
    std::ostringstream out;
    std::unique_ptr<TuiFrontEnd> tui;

    void Boot(const std::string& lang) {
        AppOptions o = SampleOptions(dir.path / "save");
        o.lang = lang;
        session = std::make_unique<GameSession>(o, [](std::string_view) {});
        std::string error;
        ASSERT_TRUE(session->Boot(error)) << error;
        tui = std::make_unique<TuiFrontEnd>(*session, -1, out);
    }
    // Steps frames until the listing printed since `from` matches.
    bool Until(const std::regex& re, double seconds, std::size_t from = 0) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            tui->Refresh();
            const std::string tail = out.str().substr(from);
            if (std::regex_search(tail, re)) return true;
            session->Step();
        }
        return false;
    }
    // The last listing printed.
    std::string LastScreen() const {
        const std::string all = out.str();
        const std::size_t at = all.rfind("----\n");
        return at == std::string::npos ? std::string() : all.substr(at);
    }
    void Type(const std::string& line) {
        tui->Handle(line);
        session->Step();
    }
};

TEST_F(TuiListingTest, ListsWhatCanBePressedNowWithSteadyKeys) {
    Boot("en_US.UTF-8");
    ASSERT_TRUE(Until(std::regex("Tap to continue"), 20)) << out.str();
    Type("");
    ASSERT_TRUE(Until(std::regex(R"(\n  1\) [^\n]*Did he say anything to you\?)"), 60)) << out.str();
    std::string screen = LastScreen();
    // The choices come first; the bars keep their letters; the count is named.
    EXPECT_NE(screen.find("  o) Settings\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("  t) Store (Tickets: 20)\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("  a) Achievements\n"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("  c) "), std::string::npos) << "the tab shown is not pressable: " << screen;
    EXPECT_NE(screen.find("  p) Characters\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("| Tickets: 20\n"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("| 20\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("  2) "), std::string::npos) << "the second answer: " << screen;
    // Nothing of the tabs slid out of view (the achievements' list, say).
    EXPECT_EQ(screen.find("Close"), std::string::npos) << screen;

    // A letter presses its bar button: the achievements tab.
    const std::size_t before = out.str().size();
    Type("a");
    ASSERT_TRUE(Until(std::regex(R"(\| Achievements\n)"), 5, before)) << out.str().substr(before);
    ASSERT_TRUE(Until(std::regex(R"(  c\) Chat\n)"), 2, before)) << LastScreen();
    Type("c");

    // The quit box covers the screen: only its two answers are listed, as 1 and 2.
    const std::size_t boxAt = out.str().size();
    Type("b");
    ASSERT_TRUE(Until(std::regex(R"(\n  1\) Yes\n  2\) No\n\[)"), 5, boxAt)) << out.str().substr(boxAt);
    screen = LastScreen();
    EXPECT_EQ(screen.find(") Settings"), std::string::npos) << "under the box: " << screen;
    EXPECT_EQ(screen.find("Did he say anything"), std::string::npos) << "under the box: " << screen;
    EXPECT_EQ(screen.find("  a) "), std::string::npos) << "under the box: " << screen;
    Type("2");
    ASSERT_TRUE(Until(std::regex(R"(\n  1\) [^\n]*Did he say anything to you\?)"), 5, boxAt + 1)) << LastScreen();
}

TEST_F(TuiListingTest, LabelsAreInTheGamesLanguage) {
    Boot("ko_KR.UTF-8");
    ASSERT_TRUE(Until(std::regex("화면을 터치하세요"), 20)) << out.str();
    Type("");
    ASSERT_TRUE(Until(std::regex(R"(  o\) )"), 20)) << out.str();
    const std::string screen = LastScreen();
    for (const char* korean : {"  o) 설정\n", "  t) 상점 (티켓: 20)\n", "  a) 업적\n", "  p) 인물\n", "| 티켓: 20\n"}) {
        EXPECT_NE(screen.find(korean), std::string::npos) << korean << "\n" << screen;
    }
    for (const char* english : {"Setting", "Character List", "Achievement", "Ticket", "Pause"}) {
        EXPECT_EQ(screen.find(english), std::string::npos) << english << "\n" << screen;
    }
}

TEST_F(TuiListingTest, SSwitchesTheFastForwardAndEarlierAnswersSaySo) {
    Boot("en_US.UTF-8");
    ASSERT_TRUE(Until(std::regex("Tap to continue"), 20)) << out.str();
    Type("");
    ASSERT_TRUE(Until(std::regex(R"(\n  1\) [^\n]*Did he say anything to you\?)"), 60)) << out.str();
    // While a choice waits the fast-forward stays off.
    std::size_t at = out.str().size();
    Type("s");
    EXPECT_NE(out.str().find("|| Skip\n", at), std::string::npos) << out.str().substr(at);
    Type("1");
    // The next lines are new: on, it stops at once at the first of them.
    ASSERT_TRUE(Until(std::regex(R"(  [0-9]+\) Skip\n)"), 10)) << LastScreen();
    at = out.str().size();
    Type("s");
    EXPECT_NE(out.str().find("Skip\n", at), std::string::npos) << out.str().substr(at);
    // An answer taken before is listed with its mark (the memory of an
    // earlier play-through).
    ReadMemory::Get().MarkAnswer(10000390, 1);
    ASSERT_TRUE(Until(std::regex(R"(\n  2\) Take the cliff path now \[Chosen before\]\n)"), 60)) << LastScreen();
    EXPECT_EQ(LastScreen().find("Wait for morning ["), std::string::npos) << LastScreen();
}

}  // namespace
}  // namespace vela::app::test
