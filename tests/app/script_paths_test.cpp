// The paths a failed script line lists are the paths `tap` and
// `expect-text` take: a script author copies one from the message and it works.

#include <regex>

#include "app/vela/ui_snapshot.h"
#include "app_fixture.h"
#include "engine/core/game_object.h"
#include "game/boot/app_main.h"

namespace vela::app::test {
namespace {

// Runs a script line that must fail, reads the label and path pairs out of its message, and feeds
// each path back to the lookup and the script commands. ListedButtons does the reading, and the
// first test then presses one button by its listed path. The second test makes the round trip
// without a message, from object to path and back, for the topmost parents of the main canvases.
struct Listed {
    std::string label;
    std::string path;
};

// The "[label] path" lines of a failure's message.
std::vector<Listed> ListedButtons(const std::string& message) {
    std::vector<Listed> out;
    // The match takes the newline before an entry but not the one after it, so adjacent entries
    // all match. "\n    [Yes] A/B" gives "Yes" and "A/B"; the label may be empty, the path may
    // not.
    const std::regex line(R"(\n    \[([^\]\n]*)\] ([^\n]+))");
    for (auto it = std::sregex_iterator(message.begin(), message.end(), line); it != std::sregex_iterator(); ++it) {
        out.push_back({(*it)[1].str(), (*it)[2].str()});
    }
    return out;
}

TEST_F(ScriptTest, APathAFailureListsIsAPathTapTakes) {
    ASSERT_EQ(Run("until-text \"Tap to continue\"\ntap-chat\nuntil-text \"The Last Ferry\" 20\n"),
              ScriptRunner::Result::Passed)
        << out.str();
    // Drops the output of the setup lines, so the message read below holds only the failure's.
    out.str("");
    ASSERT_EQ(runner->RunLine("tap-text Buy everything"), ScriptRunner::Result::Failed);
    const std::string message = out.str();
    const std::vector<Listed> listed = ListedButtons(message);
    ASSERT_GE(listed.size(), 7u) << message;  // two title-bar buttons, five tabs at least

    std::string settingsPath;
    for (const Listed& b : listed) {
        orin::GameObject* object = UiSnapshot::FindPath(session->world(), b.path);
        ASSERT_NE(object, nullptr) << "listed, but tap cannot find it: " << b.path << "\n" << message;
        EXPECT_TRUE(object->activeInHierarchy()) << b.path;
        // An empty label leaves expect-text nothing to compare.
        if (!b.label.empty()) {
            EXPECT_EQ(runner->RunLine("expect-text " + b.path + " \"" + b.label + "\""), ScriptRunner::Result::Passed)
                << out.str();
        }
        if (object->name() == "SettingButton") settingsPath = b.path;
    }
    EXPECT_EQ(settingsPath, "GameUI/TitleBar/SettingButton") << message;

    // Copied from the message, the path presses the button.
    ASSERT_FALSE(settingsPath.empty());
    EXPECT_EQ(runner->RunLine("tap " + settingsPath), ScriptRunner::Result::Passed) << out.str();
    EXPECT_EQ(runner->RunLine("until-text Settings 5"), ScriptRunner::Result::Passed) << out.str();
}

TEST_F(ScriptTest, PathOfAnObjectOutsideEveryCanvasStartsAtTheRoot) {
    ASSERT_EQ(runner->RunLine("until-text \"Tap to continue\""), ScriptRunner::Result::Passed) << out.str();
    orin::World& world = session->world();
    std::vector<orin::GameObject*> roots;
    for (orin::GameObject* canvas : world.FindAllWithTag(AppMain::TagMainCanvas)) {
        // Canvases that share a topmost parent add it more than once, which only repeats the
        // checks.
        orin::GameObject* top = canvas;
        while (top->parent()) top = top->parent();
        roots.push_back(top);
    }
    ASSERT_FALSE(roots.empty());
    for (orin::GameObject* root : roots) {
        const std::string path = UiSnapshot::PathOf(world, *root);
        EXPECT_EQ(path, "/" + root->name());
        // Compares pointers, so another object of the same name would fail.
        EXPECT_EQ(UiSnapshot::FindPath(world, path), root) << path;
    }
}

}  // namespace
}  // namespace vela::app::test
