// The game screen once the game is entered: tab switching, the play and
// pause buttons, windows taking the focus, the back key and saving when the
// application is left.

#include <functional>
#include <string>
#include <vector>

#include "boot_fixture.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/text/font.h"
#include "engine/ui/text.h"
#include "game/core/active_scene.h"
#include "game/core/define.h"
#include "game/media/sound_manager.h"
#include "game/progress/progress_storage.h"
#include "game/story/tab_ui_component.h"
#include "game/localisation/font_manager.h"
#include "game/ui/ui_popup_main.h"
#include "game/ui/popup_manager.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"

namespace vela::boot_test {
namespace {

// Horizontal offset from a tab's resting place: 0 is in view, plus or minus one width is just off
// the screen.
float X(TabUIComponent* tab) { return tab->RectTransform()->anchoredPosition().x; }
float Width(TabUIComponent* tab) { return tab->RectTransform()->rect().width; }

// The sample game's data has every UI text the screen shows.
BootOptions SampleGame() {
    // Other options keep their defaults; tests that do not look at screen texts boot without this.
    BootOptions options;
    options.dataDir = SampleData();
    return options;
}

// Goes from the chat to each of the other four tabs and back, checking a slide at its middle and
// at its end. What changes at once (selection, buttons, title) is kept apart from what waits for
// the end of the slide (the chat's pause).
TEST_F(BootTest, TabSwitchSlidesByDirectionAndPausesTheChatAtTheEnd) {
    ASSERT_TRUE(BootToGame(SampleGame())) << Errors();
    EXPECT_TRUE(errors.empty()) << "the sample game boots clean:\n" << Errors();
    GameUIComponent* game = Game();
    ChatUIComponent* chat = Chat();
    ASSERT_TRUE(chat->IsRunningOn());

    struct Case {
        TabUIType target;
        float direction;  // where the chat goes: +1 to the right, -1 to the left
        std::string title;
    };
    // The direction follows the tab numbers. History has a lower number than Chat, so it enters
    // from the left and pushes the chat right; CharacterList has a higher one and does the
    // reverse.
    const Case cases[] = {
        {TabUIType::History, 1.0f, "記録"},
        {TabUIType::Achievement, 1.0f, "実績"},
        {TabUIType::CharacterList, -1.0f, "登場人物"},
        {TabUIType::Timeline, -1.0f, "タイムライン"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.target));
        TabUIComponent* target = game->GetTab(c.target);
        ASSERT_NE(target, nullptr);
        // The slide distance is one tab width, so the limits below are taken from the tab and not
        // written as numbers.
        const float width = Width(chat);
        game->SwitchTabView(c.target);
        EXPECT_EQ(game->currentSelectedTabUI(), c.target) << "at once, not at the end of the slide";
        // The selected tab's button is the one that cannot be pressed, and the others can.
        EXPECT_FALSE(game->GetTabButton(c.target)->interactable());
        EXPECT_TRUE(game->GetTabButton(TabUIType::Chat)->interactable());
        EXPECT_EQ(game->titleBarText->text(), c.title);

        // Halfway: both tabs visible, moving the same way.
        Seconds(0.2);
        EXPECT_TRUE(target->gameObject()->activeSelf());
        // Multiplying by the direction lets one pair of limits serve both ways: a chat at -300
        // moving left gives -300 * -1 = 300, between 0 and the width. The target gives a negative
        // value, as it is still on the other side.
        EXPECT_GT(X(chat) * c.direction, 0.0f);
        EXPECT_LT(X(chat) * c.direction, width);
        EXPECT_LT(X(target) * c.direction, 0.0f);
        EXPECT_GT(X(target) * c.direction, -width);
        EXPECT_TRUE(chat->IsRunningOn()) << "the chat pauses only at the end of the slide";

        // With the 0.2 seconds above this makes half a second, by which time the slide has ended.
        Seconds(0.3);
        EXPECT_FALSE(game->IsTabSwitching());
        EXPECT_FLOAT_EQ(X(chat), width * c.direction);
        EXPECT_FLOAT_EQ(X(target), 0.0f);
        EXPECT_FALSE(chat->IsRunningOn());
        EXPECT_FALSE(game->m_PlayPauseBtnRoot->activeSelf()) << "play and pause belong to the chat tab";

        // Back to the chat: it comes in from the other side and runs again.
        game->SwitchTabView(TabUIType::Chat);
        // The chat tab has no title of its own, so the bar is emptied.
        EXPECT_EQ(game->titleBarText->text(), "");
        Seconds(0.5);
        EXPECT_FLOAT_EQ(X(chat), 0.0f);
        // The target leaves on the side it came from, opposite to where the chat had gone.
        EXPECT_FLOAT_EQ(X(target), -width * c.direction);
        EXPECT_FALSE(target->gameObject()->activeSelf());
        EXPECT_TRUE(chat->IsRunningOn());
        EXPECT_TRUE(game->m_PlayPauseBtnRoot->activeSelf());
        // Must be as before the switch, since the next case starts from here.
        EXPECT_FALSE(game->GetTabButton(TabUIType::Chat)->interactable());
        EXPECT_TRUE(game->GetTabButton(c.target)->interactable());
    }
}

// Three ways to ask for a switch that must not happen: a tap on the current tab, a call for the
// current tab and a call with a number that is no tab.
TEST_F(BootTest, TabBarButtonsSwitchByTapAndTheCurrentTabsButtonDoesNothing) {
    ASSERT_TRUE(BootToGame(SampleGame())) << Errors();
    GameUIComponent* game = Game();
    // The tab bar: five buttons across the bottom 200 units; the second is History.
    Tap({1080.0f * 1.5f / 5.0f, 100.0f});
    // Selected within the tap itself; the wait after it lets the slide end, so that
    // IsTabSwitching() below speaks of the second tap.
    EXPECT_EQ(game->currentSelectedTabUI(), TabUIType::History);
    Seconds(0.5);
    // A tap on History again: its button is not pressable.
    Tap({1080.0f * 1.5f / 5.0f, 100.0f});
    EXPECT_FALSE(game->IsTabSwitching());
    EXPECT_FLOAT_EQ(X(game->GetTab(TabUIType::History)), 0.0f);
    // Asked in code for the tab in front: the click only.
    game->SwitchTabView(TabUIType::History);
    EXPECT_FALSE(game->IsTabSwitching());
    // A value outside the five tabs changes nothing.
    game->SwitchTabView(7);
    EXPECT_EQ(game->currentSelectedTabUI(), TabUIType::History);
    EXPECT_FALSE(game->IsTabSwitching());
}

// Counts the click sounds that reach the audio backend for real taps, so a press that sounds twice
// or not at all is caught.
TEST_F(BootTest, EveryBarPressClicksOnce) {
    ASSERT_TRUE(BootToGame(SampleGame())) << Errors();
    GameUIComponent* game = Game();
    // Counts the plays of the click file since the last call and clears the events, so each call
    // starts from zero.
    auto clicks = [this] {
        int n = 0;
        for (const auto& e : audio->events()) {
            if (e.kind == orin::audio::NullAudioBackend::EventKind::Play &&
                e.file.find(Define::UI_CLICK_EFM) != std::string::npos) {
                ++n;
            }
        }
        audio->ClearEvents();
        return n;
    };
    // Called for its clearing alone: sounds from the boot must not count for the first press.
    clicks();
    struct Case {
        const char* what;
        // Positions are in screen units from the bottom left. The bar has five buttons of 1080 / 5
        // = 216 units, so the centre of the second is 1.5 * 216 = 324 and of the third 540.
        orin::Vec2 at;
        std::function<bool()> done;
    };
    // The order matters: each case starts from what the one before left, so the chat is tapped
    // from History and the close button needs the window the gear opened.
    const Case cases[] = {
        {"the history tab", {1080.0f * 1.5f / 5.0f, 100.0f},
         [game] { return game->currentSelectedTabUI() == TabUIType::History; }},
        {"the chat tab", {1080.0f * 2.5f / 5.0f, 100.0f},
         [game] { return game->currentSelectedTabUI() == TabUIType::Chat; }},
        {"the settings gear", {96.0f, 1920.0f - 88.0f}, [game] { return game->settingUIComponent->IsShown(); }},
        {"the settings' close button", {1080.0f - 44.0f - 40.0f, 1920.0f - 90.0f},
         [game] { return !game->settingUIComponent->IsShown(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tap(c.at);
        EXPECT_TRUE(c.done());
        // A further click from the same press, coming a frame late, would be counted as well.
        Frames(2);
        EXPECT_EQ(clicks(), 1);
        // Lets a tab slide finish before the next press.
        Seconds(0.5);
    }
    // Two presses in two frames are two clicks.
    SoundManager::Click();
    Frames(1);
    SoundManager::Click();
    EXPECT_EQ(clicks(), 2);
}

// The same call is made twice, with input off and on, so the flag is what decides.
TEST_F(BootTest, TabSwitchesAreIgnoredWhileNotInteractable) {
    ASSERT_TRUE(BootToGame()) << Errors();
    GameUIComponent* game = Game();
    game->SetInteractable(false);
    game->SwitchTabView(TabUIType::History);
    EXPECT_EQ(game->currentSelectedTabUI(), TabUIType::Chat);
    EXPECT_FALSE(game->IsTabSwitching());
    EXPECT_FALSE(game->GetTabButton(TabUIType::Chat)->interactable());
    // The refused switch is not remembered; after input returns it has to be asked for again.
    game->SetInteractable(true);
    game->SwitchTabView(TabUIType::History);
    EXPECT_EQ(game->currentSelectedTabUI(), TabUIType::History);
}

// Covers a second switch while the first is still sliding. The first is finished on the spot, so
// the second starts from a settled tab and the chat does not miss its pause.
TEST_F(BootTest, NewSwitchCompletesTheRunningOne) {
    ASSERT_TRUE(BootToGame()) << Errors();
    GameUIComponent* game = Game();
    ChatUIComponent* chat = Chat();
    TabUIComponent* history = game->GetTab(TabUIType::History);
    TabUIComponent* characters = game->GetTab(TabUIType::CharacterList);
    game->SwitchTabView(TabUIType::History);
    // Well inside the slide, so there is something left to complete.
    Seconds(0.1);
    game->SwitchTabView(TabUIType::CharacterList);
    // The first slide jumped to its end: the chat off to the right and paused.
    EXPECT_FLOAT_EQ(X(chat), Width(chat));
    EXPECT_FALSE(chat->IsRunningOn());
    Seconds(0.5);
    // History (1) < CharacterList (3): history leaves to the left.
    EXPECT_FLOAT_EQ(X(history), -Width(history));
    EXPECT_FALSE(history->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(X(characters), 0.0f);
    EXPECT_TRUE(characters->gameObject()->activeSelf());
}

// Calls the buttons' handlers directly. The chat's state changes within the call, and which button
// is visible is checked a frame later.
TEST_F(BootTest, PlayAndPauseButtons) {
    ASSERT_TRUE(BootToGame()) << Errors();
    GameUIComponent* game = Game();
    ChatUIComponent* chat = Chat();
    Frames(1);
    EXPECT_TRUE(game->m_PauseBtn->gameObject()->activeSelf());
    EXPECT_FALSE(game->m_PlayBtn->gameObject()->activeSelf());
    game->OnPauseBtnClick();
    EXPECT_FALSE(chat->IsRunningOn());
    Frames(1);
    EXPECT_TRUE(game->m_PlayBtn->gameObject()->activeSelf());
    EXPECT_FALSE(game->m_PauseBtn->gameObject()->activeSelf());
    game->OnPlayBtnClick();
    EXPECT_TRUE(chat->IsRunningOn());

    // Unfocused, the buttons do nothing.
    game->OnFocusChanged(false);
    // Losing the focus pauses the chat, and the play button must not start it again behind a
    // window.
    EXPECT_FALSE(chat->IsRunningOn());
    game->OnPlayBtnClick();
    EXPECT_FALSE(chat->IsRunningOn());
    game->OnFocusChanged(true);
    // The story was running before the focus was lost, so it resumes without a press.
    EXPECT_TRUE(chat->IsRunningOn());

    // Acts on both buttons, including the one that is hidden at the moment.
    game->SetPlayPauseBtnEnable(false);
    EXPECT_FALSE(game->m_PlayBtn->interactable());
    EXPECT_FALSE(game->m_PauseBtn->interactable());
}

// Guards against a setter that returns early when the value is unchanged: the button would then
// keep the pressed colour. Each case sets a state, tints the graphic as a press would, sets the
// same state again and expects the state's own colour.
TEST_F(BootTest, TheScreensButtonsTakeTheirLookWithEveryStateSet) {
    ASSERT_TRUE(BootToGame()) << Errors();
    GameUIComponent* game = Game();
    EXPECT_EQ(ActiveScene::Name(), "Main");
    EXPECT_EQ(PopupManager::Ins().SCENE, "Main") << "the popups are told the scene they open in";
    // A look left over from a press: setting the state the button already
    // has brings its look back, also through the game screen.
    struct Case {
        const char* what;
        UIExtension::Button* button;
        // Run twice per case, so it must ask for the same state both times.
        std::function<void()> set;
        bool interactable;
    };
    const Case cases[] = {
        {"play and pause enabled", game->m_PauseBtn.Get(), [game] { game->SetPlayPauseBtnEnable(true); }, true},
        {"play and pause disabled", game->m_PauseBtn.Get(), [game] { game->SetPlayPauseBtnEnable(false); }, false},
        {"the tab bar at the chat", game->GetTabButton(TabUIType::History),
         [game] { game->GetTabButton(TabUIType::History)->SetInteractable(true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.button, nullptr);
        // The colours compared below mean something just for buttons that use the colour fade.
        ASSERT_TRUE(c.button->HasTransition(UIExtension::ColorFade));
        c.set();
        // Time for the fade to end; otherwise it would still be running and paint over the colour
        // set next.
        Seconds(0.3);
        // Changes the graphic and not the button's state, which is what a leftover look is.
        c.button->targetGraphic()->SetColor(c.button->colorOnPressed);
        c.set();
        Seconds(0.3);
        EXPECT_EQ(c.button->interactable(), c.interactable);
        const orin::Color want = c.interactable ? c.button->colorOnNormal : c.button->colorOnDisabled;
        const orin::Color got = c.button->targetGraphic()->color();
        // Compared with a tolerance because a faded colour need not match to the last bit.
        EXPECT_NEAR(got.r, want.r, 1e-3f);
        EXPECT_NEAR(got.a, want.a, 1e-3f);
    }
}

// Uses real taps to open and close the window, so the focus is handed over and returned the way it
// is for a player.
TEST_F(BootTest, SettingsWindowPausesTheStoryUntilItCloses) {
    ASSERT_TRUE(BootToGame(SampleGame())) << Errors();
    GameUIComponent* game = Game();
    ChatUIComponent* chat = Chat();
    // The gear at the left of the title bar.
    Tap({96.0f, 1920.0f - 88.0f});
    ASSERT_TRUE(game->settingUIComponent->IsShown());
    EXPECT_FALSE(game->focused());
    // The window takes the focus, and the loss of focus is what stops the walk.
    EXPECT_FALSE(chat->IsRunningOn());
    // Noted after the pause. In the three seconds that follow, a walk still running would move the
    // position on.
    const auto idWhileOpen = DataManager::Id();
    Seconds(3.0);
    EXPECT_EQ(DataManager::Id(), idWhileOpen) << "the story waits under the window";
    // Its close button, at the right of the sheet's header.
    Tap({1080.0f - 44.0f - 40.0f, 1920.0f - 90.0f});
    EXPECT_FALSE(game->settingUIComponent->IsShown());
    EXPECT_TRUE(game->focused());
    EXPECT_TRUE(chat->IsRunningOn());
    // The window does not open while the screen takes no input.
    game->SetInteractable(false);
    game->ShowSettingUI();
    EXPECT_FALSE(game->settingUIComponent->IsShown());
}

// Popups are made after the boot has changed the screen's fonts, and some come back from a pool,
// so neither kind can rely on the change made at the boot. Both are checked when new, when reused
// and after a later change of language.
TEST_F(BootTest, PopupsTakeTheFontOfTheLanguage) {
    // Japanese swaps the authored Korean face for its own at the boot.
    ASSERT_TRUE(BootToGame(SampleGame())) << Errors();
    ASSERT_EQ(FontManager::Get().CurrentFontName(), FontManager::Boku2);
    // Returns nothing, as the ASSERT macros need. A failed one leaves this lambda and not the
    // whole test.
    auto expectJapanese = [](orin::GameObject* root, const char* what) {
        ASSERT_NE(root, nullptr) << what;
        // The argument true takes in inactive children too, so hidden labels are checked as well.
        // An empty list fails, since the loop would otherwise pass without checking anything.
        const auto texts = root->GetComponentsInChildren<orin::ui::Text>(true);
        ASSERT_FALSE(texts.empty()) << what;
        for (const orin::ui::Text* text : texts) {
            EXPECT_EQ(text->font().name(), FontManager::Boku2) << what << ": " << text->gameObject()->name();
        }
    };
    // Message boxes, twice: a new one and one back from its pool.
    for (int round = 0; round < 2; ++round) {
        PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::TwoButton);
        ASSERT_NE(box, nullptr);
        box->SetupElement("テスト", "はい", [] {}, "いいえ", [] {});
        expectJapanese(box->gameObject(), "message box");
        // Gives the box back, so the second round gets a used one.
        box->Dispose();
    }
    // The generic popups, also from their pools.
    PopupManager& popups = PopupManager::Ins();
    for (int round = 0; round < 2; ++round) {
        const int id = popups.Confirm_Close("タイトル", "本文");
        UI_PopupMain* popup = popups.GetPopup(id);
        ASSERT_NE(popup, nullptr);
        expectJapanese(popup->gameObject(), "popup");
        // Closed for the same reason: the next round takes its popup from the pool.
        popups.ClosePopup(id);
    }

    // A later change of language (the settings' language, on the way back to
    // the title) reaches the pooled boxes and popups as well.
    FontManager& fonts = FontManager::Get();
    // Replaces where the manager reads the language from, so the stored language setting stays as
    // it is.
    fonts.SetLanguageSource([] { return Languages::THA; });
    fonts.ChangeAllFonts();
    ASSERT_EQ(fonts.CurrentFontName(), FontManager::NotoSansThai);
    // Both pools were filled while the Japanese face was in use, so a box or popup that kept its
    // old font would show here.
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::TwoButton);
    ASSERT_NE(box, nullptr);
    const int id = popups.Confirm_Close("หัวข้อ", "ข้อความ");
    ASSERT_NE(popups.GetPopup(id), nullptr);
    for (orin::GameObject* root : {box->gameObject(), popups.GetPopup(id)->gameObject()}) {
        for (const orin::ui::Text* text : root->GetComponentsInChildren<orin::ui::Text>(true)) {
            EXPECT_EQ(text->font().name(), FontManager::NotoSansThai) << text->gameObject()->name();
        }
    }
}

class BackKeyTest : public BootTest {};

// Two popups and a message box are open together, and each press may close one thing. The popups
// go first, the newest before the older, and the message box last although it was opened last.
TEST_F(BackKeyTest, ClosesTheTopPopupFirst) {
    ASSERT_TRUE(BootToGame(SampleGame())) << Errors();
    PopupManager& popups = PopupManager::Ins();
    const int first = popups.Confirm_Close("one", "first");
    const int second = popups.Confirm_Close("two", "second");
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::OneButton);
    ASSERT_NE(box, nullptr);
    box->SetupElement("box", "OK", [] {});
    Frames(1);
    PressBack();
    EXPECT_FALSE(popups.IsShowPopup(second));
    EXPECT_TRUE(popups.IsShowPopup(first));
    EXPECT_NE(PopupMessageUtility::Get().currentPopup(), nullptr) << "the message box waits its turn";
    PressBack();
    EXPECT_FALSE(popups.IsShowAnyPopup());
    // Rule 2: then the message box.
    PressBack();
    // Close() answers false when there is no box left to close, so it tells whether the key has
    // done it.
    EXPECT_FALSE(PopupMessageUtility::Get().Close()) << "it was closed by the key";
    // All three presses were used up by popups, and none went on to the tabs or to the quit
    // question.
    EXPECT_EQ(Game()->currentSelectedTabUI(), TabUIType::Chat);
}

// Follows both answers to the quit question: No must leave no trace, Yes must produce a quit event
// and a save.
TEST_F(BackKeyTest, OnTheChatAsksWhetherToQuit) {
    ASSERT_TRUE(BootToGame(SampleGame())) << Errors();
    PressBack();
    PopupMessage* box = PopupMessageUtility::Get().currentPopup();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mainText->text(), "ゲームを終了しますか？");
    // Stops the test if the count differs, because the buttons are reached by index below.
    ASSERT_EQ(box->buttons.size(), 2u);
    EXPECT_EQ(box->buttons[0]->text->text(), "はい");
    EXPECT_EQ(box->buttons[1]->text->text(), "いいえ");

    // No: the box closes and the game goes on.
    box->buttons[1]->onClick.Invoke();
    Frames(1);
    EXPECT_FALSE(PopupMessageUtility::Get().Close());
    for (const orin::AppEvent& e : world.input().AppEvents()) EXPECT_NE(e.kind, orin::AppEvent::Kind::Quit);

    // Yes: the next frame carries the quit, and the game saves on it.
    PressBack();
    // Fetched again, since the earlier box was closed by its answer.
    box = PopupMessageUtility::Get().currentPopup();
    ASSERT_NE(box, nullptr);
    box->buttons[0]->onClick.Invoke();
    Frames(1);
    bool quit = false;
    // Looks through all events of the frame, as the quit need not be the first or the sole one.
    for (const orin::AppEvent& e : world.input().AppEvents()) quit = quit || e.kind == orin::AppEvent::Kind::Quit;
    EXPECT_TRUE(quit);
    // The log's key is in the save as soon as the quit has been handled, with no further step by
    // the test.
    EXPECT_TRUE(ProgressStorage::Get().saves().KeyExists(DataManager::AUTO_SAVED_GAME_DATA, "ChatDataList"));
}

// Three presses, three layers: the achievement panel, the route panel, then the tab itself. Both
// panels are opened together so that their order is tested and not just their closing.
TEST_F(BackKeyTest, OnAnotherTabClosesItsPanelsThenReturnsToTheChat) {
    ASSERT_TRUE(BootToGame()) << Errors();
    GameUIComponent* game = Game();
    game->SwitchTabView(TabUIType::Timeline);
    // The slide has to end first, so that the key meets a settled tab.
    Seconds(0.5);
    game->achievementInfoUI->Show();
    game->timeLineRoutePopUI->Show();
    PressBack();
    EXPECT_FALSE(game->achievementInfoUI->IsShown()) << "the collections' panels come first";
    EXPECT_TRUE(game->timeLineRoutePopUI->IsShown());
    EXPECT_EQ(game->currentSelectedTabUI(), TabUIType::Timeline);
    PressBack();
    EXPECT_FALSE(game->timeLineRoutePopUI->IsShown());
    EXPECT_EQ(game->currentSelectedTabUI(), TabUIType::Timeline);
    PressBack();
    EXPECT_EQ(game->currentSelectedTabUI(), TabUIType::Chat);
    EXPECT_EQ(PopupMessageUtility::Get().currentPopup(), nullptr) << "no quit question on the way";
}

// The settings window has the focus and the credits lie over it. One press closes one layer, and
// the focus returns to the game with the last of them.
TEST_F(BackKeyTest, WithoutFocusClosesCreditsThenTheWindows) {
    ASSERT_TRUE(BootToGame()) << Errors();
    GameUIComponent* game = Game();
    game->ShowSettingUI();
    ASSERT_FALSE(game->focused());
    game->creditUIComponent->Show();
    PressBack();
    EXPECT_FALSE(game->creditUIComponent->IsShown());
    EXPECT_TRUE(game->settingUIComponent->IsShown()) << "the credits answered the key";
    PressBack();
    EXPECT_FALSE(game->settingUIComponent->IsShown());
    EXPECT_TRUE(game->focused());
    EXPECT_TRUE(Chat()->IsRunningOn());
}

// The game screen is inactive behind the title, yet it handles the key. The box must therefore be
// visible without the game screen becoming active.
TEST_F(BackKeyTest, OnTheTitleAsksWhetherToQuit) {
    ASSERT_TRUE(BootToTitle(SampleGame())) << Errors();
    PressBack();
    PopupMessage* box = PopupMessageUtility::Get().currentPopup();
    ASSERT_NE(box, nullptr) << "the key reaches the game screen behind the title";
    // Checked through the hierarchy: a box placed under the hidden game screen would exist and
    // still not be seen.
    EXPECT_TRUE(box->gameObject()->activeInHierarchy());
    EXPECT_EQ(box->mainText->text(), "ゲームを終了しますか？");
    // No: the box closes, the title stays tappable.
    box->buttons[1]->onClick.Invoke();
    Frames(1);
    EXPECT_FALSE(box->gameObject()->activeInHierarchy());
    EXPECT_TRUE(Title()->interactable());
    // Asking and answering has not brought the game screen up.
    EXPECT_FALSE(Game()->gameObject()->activeInHierarchy());
    // The key closes the box as well; a third press asks again.
    PressBack();
    PressBack();
    EXPECT_FALSE(PopupMessageUtility::Get().Close()) << "the second press closed it";
    PressBack();
    box = PopupMessageUtility::Get().currentPopup();
    ASSERT_NE(box, nullptr);
    // The answer is carried by the next frame's events, so a frame has to run before they are
    // read.
    box->buttons[0]->onClick.Invoke();
    Frames(1);
    bool quit = false;
    for (const orin::AppEvent& e : world.input().AppEvents()) quit = quit || e.kind == orin::AppEvent::Kind::Quit;
    EXPECT_TRUE(quit) << "yes quits from the title too";
}

class Leaving : public BootTest {
protected:
    // Reads the records back from the save store, not from the chat, so a test compares what was
    // saved with what is on screen.
    std::vector<SavedChatData> SavedLog() const {
        return ProgressStorage::Get().saves().GetRecords<SavedChatData>(DataManager::AUTO_SAVED_GAME_DATA, "ChatDataList");
    }
    // Whether a log was saved at all; a missing key and an empty log are different answers.
    bool HasSavedLog() const {
        return ProgressStorage::Get().saves().KeyExists(DataManager::AUTO_SAVED_GAME_DATA, "ChatDataList");
    }
};

// A choice is the delicate moment to leave at, because its row is in the log but unanswered. Both
// the row and the position must be saved, so that the player meets the choice again.
TEST_F(Leaving, FocusLossSavesTheLogOnScreenWithTheWaitingChoice) {
    ASSERT_TRUE(BootToGame()) << Errors();
    ChatUIComponent* chat = Chat();
    // 10000300 is a choice: the walk stops there and waits for an answer.
    ASSERT_TRUE(StepUntil([this] { return DataManager::Id() == 10000300 && world.RoutineCount() == 0; }, 10.0))
        << Errors();
    ASSERT_FALSE(chat->m_SaveChatDataList.empty());
    ASSERT_EQ(chat->m_SaveChatDataList.back().id, 10000300) << "the choice row is in the log";
    // No log has been saved so far, so the one found below comes from the loss of focus.
    EXPECT_FALSE(HasSavedLog());

    world.input().PushFocus(false);
    Frames(1);
    EXPECT_EQ(SavedLog(), chat->m_SaveChatDataList);
    EXPECT_FALSE(chat->IsRunningOn()) << "leaving pauses the story";
    // The position was saved with it: a fresh load of the save finds the choice.
    DataManager::Id(10000100);
    DataManager::LoadGameDataFromAutoSavedGameData();
    EXPECT_EQ(DataManager::Id(), 10000300);
}

// Goes through the conditions one after another in a single run: title shown, saving off, then
// both in order. The last step shows that the earlier ones were silent for their condition and not
// because saving fails.
TEST_F(Leaving, NothingIsSavedWhenSavingIsOffOrTheTitleIsShown) {
    ASSERT_TRUE(BootToTitle()) << Errors();
    // Both ways of leaving are sent in the same frame, and neither may write a log from the title.
    world.input().PushFocus(false);
    world.input().PushQuit();
    Frames(1);
    EXPECT_FALSE(HasSavedLog()) << "the game screen is not shown";

    TapTitle();
    ASSERT_TRUE(StepUntil([this] { return InGame(); }, 10.0)) << Errors();
    DataManager::SetEnableSaveGameData(false);
    world.input().PushFocus(false);
    Frames(1);
    EXPECT_FALSE(HasSavedLog());
    // With saving off the loss of focus does not pause the story either, unlike in the test above.
    EXPECT_TRUE(Chat()->IsRunningOn()) << "nothing happens at all";

    // The game screen is still shown, so this switch is the one thing changed before the quit.
    DataManager::SetEnableSaveGameData(true);
    world.input().PushQuit();
    Frames(1);
    EXPECT_TRUE(HasSavedLog()) << "quitting while the game screen is shown saves";
}

}  // namespace
}  // namespace vela::boot_test
