// The test bench over the title of the sample game: each button opens what
// it names, and each popup closes itself from its own buttons.

#include <string>
#include <vector>

#include "debug_fixture.h"
#include "engine/core/game_object.h"
#include "engine/transition/transition_kit.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/debug/test_code.h"
#include "game/services/notification_utility.h"
#include "game/ui/popup_manager.h"
#include "game/ui/ui_popup_main.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"

namespace vela::debug_test {
namespace {

// Opens a TestCode bench over the sample game's title screen and checks what its buttons cause: a
// logged error, popups, an achievement notice, a screen fade and a background sum. SetUp waits
// until the title takes input, then opens the bench that the tests press. Each press is followed
// by two frames, and the outcome is read back from the popup manager, the bench's status text or
// the transition kit. Popups are looked up by id, so a test has to read LastPopupId before it
// opens the next one.
class BenchTest : public DebugTest {
protected:
    TestCode* bench = nullptr;

    void SetUp() override {
        BootOptions options;
        options.dataDir = boot_test::SampleData();
        options.deviceLanguage = "en_US.UTF-8";
        LoadScene(options);
        ASSERT_TRUE(StepUntil([this] { return Title() && Title()->interactable(); }, 10.0)) << Errors();
        bench = TestCode::Open();
        ASSERT_NE(bench, nullptr) << Errors();
        Frames(1);
    }

    // Declaring Press here hides the raw-pointer Press that the panel tests call with .Get(). A
    // failed ASSERT_TRUE returns from this helper only, so the calling test runs on without the
    // press having happened.
    void Press(const orin::Ref<UIExtension::Button>& button) {
        ASSERT_TRUE(button) << "the template wires every button";
        button->Press();
        Frames(2);
    }
    // The open popup's buttons by their labels.
    std::vector<std::pair<std::string, orin::ui::Button*>> PopupButtons(int id) {
        std::vector<std::pair<std::string, orin::ui::Button*>> out;
        UI_PopupMain* popup = PopupManager::Ins().GetPopup(id);
        // A missing popup or an unwired button panel gives an empty list, which the caller's size
        // check then reports as a failure.
        if (!popup || !popup->m_buttonPanel) return out;
        for (orin::ui::Button* b : popup->m_buttonPanel->gameObject()->GetComponentsInChildren<orin::ui::Button>()) {
            // A button without a text child stays in the list under an empty label, so list
            // positions keep matching the buttons.
            const orin::ui::Text* label = b->gameObject()->GetComponentInChildren<orin::ui::Text>();
            out.emplace_back(label ? label->text() : std::string(), b);
        }
        return out;
    }
    std::string PopupTexts(int id) {
        std::string all;
        UI_PopupMain* popup = PopupManager::Ins().GetPopup(id);
        if (!popup) return all;
        // The bar after each text keeps a search from matching words that run across two
        // neighbouring texts.
        for (orin::ui::Text* t : popup->gameObject()->GetComponentsInChildren<orin::ui::Text>()) all += t->text() + "|";
        return all;
    }
};

TEST_F(BenchTest, ErrorPopGoesToTheErrorSinkAndShowsNothing) {
    // Errors gathered during the boot are dropped first, so a "test" entry found below comes from
    // the press.
    errors.clear();
    Press(bench->errorPopButton);
    EXPECT_TRUE(HasError("test")) << Errors();
    EXPECT_FALSE(PopupManager::Ins().IsShowAnyPopup());
}

// Each popup opens with the bench's texts and closes from each of its buttons.
TEST_F(BenchTest, EveryPopupOpensWithItsButtonsAndEachButtonClosesIt) {
    struct Case {
        const char* name;
        // A pointer to member names the button without reading it; bench->*c.button fetches it at
        // each press.
        orin::Ref<UIExtension::Button> TestCode::*button;
        std::vector<std::string> labels;
    } cases[] = {
        {"Ok POP", &TestCode::okPopButton, {"OK"}},
        {"YesNo POP", &TestCode::yesNoPopButton, {"OK", "Cancel"}},
        {"YesNo CusBtn POP", &TestCode::yesNoCusBtnPopButton, {"확인", "취소"}},
    };
    for (const Case& c : cases) {
        // A popup is opened afresh for each of its buttons, since a press closes it: 1 + 2 + 2
        // labels make five openings.
        for (std::size_t pressed = 0; pressed < c.labels.size(); ++pressed) {
            SCOPED_TRACE(std::string(c.name) + " closed by " + c.labels[pressed]);
            Press(bench->*c.button);
            const int id = PopupManager::Ins().LastPopupId();
            ASSERT_TRUE(PopupManager::Ins().IsShowPopup(id));
            const std::string texts = PopupTexts(id);
            EXPECT_NE(texts.find("title"), std::string::npos) << texts;
            EXPECT_NE(texts.find("pupup content test!!!!"), std::string::npos) << texts;
            auto buttons = PopupButtons(id);
            ASSERT_EQ(buttons.size(), c.labels.size());
            for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i].first, c.labels[i]);
            buttons[pressed].second->Press();
            Frames(2);
            EXPECT_FALSE(PopupManager::Ins().IsShowPopup(id));
        }
    }
    EXPECT_FALSE(PopupManager::Ins().IsShowAnyPopup());
}

TEST_F(BenchTest, ClosePopClosesTheLastPopup) {
    Press(bench->okPopButton);
    const int first = PopupManager::Ins().LastPopupId();
    Press(bench->yesNoPopButton);
    const int second = PopupManager::Ins().LastPopupId();
    Press(bench->closePopButton);
    EXPECT_FALSE(PopupManager::Ins().IsShowPopup(second));
    EXPECT_TRUE(PopupManager::Ins().IsShowPopup(first)) << "only the last one closes";
    // With none of the last id open, nothing else closes.
    Press(bench->closePopButton);
    EXPECT_TRUE(PopupManager::Ins().IsShowPopup(first));
}

TEST_F(BenchTest, NotiSlidesAnAchievementNoticeDown) {
    NotificationUtility* banner = NotificationUtility::Ins();
    ASSERT_NE(banner, nullptr);
    Press(bench->notiButton);
    EXPECT_NE(bench->status().find("achievement notice is queued"), std::string::npos);
    // The banner takes it and shows the achievement's unlock text.
    const std::string unlock(StringTable::Get().Lang(Define::ACHIEVEMENT_UNLOCK_TXT).content);
    // An empty string is found in any text, so without this check the search below could succeed
    // before the notice appeared.
    ASSERT_FALSE(unlock.empty());
    EXPECT_TRUE(StepUntil(
        [&] {
            for (orin::ui::Text* t : banner->gameObject()->GetComponentsInChildren<orin::ui::Text>()) {
                // The words alone are not enough: a text on an inactive object does not count as
                // shown.
                if (t->text().find(unlock) != std::string::npos && t->gameObject()->activeInHierarchy()) return true;
            }
            return false;
        },
        3.0));
}

TEST_F(BenchTest, FadeInRunsPresetOneForASecond) {
    auto* kit = orin::transition::TransitionKit::Find();
    Press(bench->fadeInButton);
    kit = orin::transition::TransitionKit::Find();
    ASSERT_NE(kit, nullptr);
    EXPECT_NE(kit->state(), orin::transition::TransitionState::Idle);
    // The fade must still run after 0.5 seconds and be over after 0.5 + 0.7 = 1.2 seconds, which
    // leaves a margin on both sides of its one-second length.
    Seconds(0.5);
    EXPECT_NE(kit->state(), orin::transition::TransitionState::Idle) << "a one-second fade";
    Seconds(0.7);
    EXPECT_EQ(kit->state(), orin::transition::TransitionState::Idle);
    EXPECT_FALSE(kit->IsVisible());
}

TEST_F(BenchTest, TheTaskRunsOffTheMainThreadAndReportsOnIt) {
    Press(bench->taskButton);
    // The sum arrives some frames after the press, so the status is polled for up to five seconds.
    // The number is 1 + 2 + ... + 100000, that is 100000 * 100001 / 2.
    ASSERT_TRUE(StepUntil([&] { return bench->status().find("5000050000") != std::string::npos; }, 5.0))
        << bench->status();
    EXPECT_EQ(bench->status(), "task: 5000050000 summed off the main thread, reported on it");
}

}  // namespace
}  // namespace vela::debug_test
