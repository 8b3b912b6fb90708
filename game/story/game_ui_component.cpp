/*
 * Runs the game screen: it builds tabs and panels from templates, resets them, starts the chat,
 * slides between tabs and routes play, pause, back-key and leaving events. OnFieldsApplied builds
 * the children and links the screen to StoryHost; InitChatUI stops the old chat, calls Initialize
 * and loads the stored progress before the chat routine starts. The selected tab and the focus
 * flag are the shared state that the play buttons and the back key go by: SwitchTabView changes
 * the first, OnFocusChanged the second, and Initialize resets both.
 */
#include "game/story/game_ui_component.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "engine/tween/sequence_body.h"
#include "engine/tween/tween.h"
#include "engine/tween/ui_shortcuts.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/progress/data_manager.h"
#include "game/story/animation_popover_ui_component.h"
#include "game/story/chat_ui_component.h"
#include "game/story/focused_chat_popover_ui_component.h"
#include "game/story/image_popover_ui_component.h"
#include "game/story/monolog_popover_ui_component.h"
#include "game/story/tab_ui_component.h"
#include "game/ui/popup_manager.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"

namespace vela {

namespace {

// Held in the world's services rather than in a static, so a screen found in one world is not
// handed out in another.
struct GameUISlot {
    orin::Ref<GameUIComponent> instance;
};

// The first component of the object that implements I.
template <class I>
orin::InterfaceRef<I> FindInterface(orin::GameObject* go) {
    if (go) {
        for (const auto& c : go->Components()) {
            if (dynamic_cast<I*>(c.get())) return orin::InterfaceRef<I>(c.get());
        }
    }
    // A null object and an object without a match both end here, and the caller's link stays
    // empty.
    return {};
}

}  // namespace

// Returns the held screen while it lives, otherwise searches the world and stores what it finds. A
// null result is stored too, but does not pass the test, so the next call searches again.
GameUIComponent* GameUIComponent::Get() {
    orin::World& world = orin::World::Get();
    GameUISlot& slot = world.services().Get<GameUISlot>();
    if (GameUIComponent* held = slot.instance.Get(); held && !held->IsDestroyed()) return held;
    GameUIComponent* found = world.FindObjectOfType<GameUIComponent>(true);
    slot.instance = found;
    return found;
}

void GameUIComponent::Fields(orin::FieldMap& f) {
    f("chatUIComponent", chatUIComponent);
    f("achievementUIComponent", achievementUIComponent);
    f("historyUIComponent", historyUIComponent);
    f("characterListUIComponent", characterListUIComponent);
    f("timelineUIComponent2", timelineUIComponent2);
    f("settingUIComponent", settingUIComponent);
    f("storeUIComponent", storeUIComponent);
    f("creditUIComponent", creditUIComponent);
    f("achievementInfoUI", achievementInfoUI);
    f("historyDescriptionUIComponent", historyDescriptionUIComponent);
    f("characterInfoUIComponent", characterInfoUIComponent);
    f("playHistoryUIComponent", playHistoryUIComponent);
    f("timeLineRoutePopUI", timeLineRoutePopUI);
    f("timeLineRouteInfoUI", timeLineRouteInfoUI);
    f("prologueUIComponent", prologueUIComponent);
    f("deathUIComponent", deathUIComponent);
    f("endUIComponent", endUIComponent);
    f("endCreditUIComponent", endCreditUIComponent);
    f("dream2UIComponent", dream2UIComponent);

    // The names above link components already placed on the screen; these name the templates that
    // BuildFromPrefabs instantiates for links left empty.
    f("chatUIPrefab", m_prefabs.chat);
    f("achievementUIPrefab", m_prefabs.achievement);
    f("historyUIPrefab", m_prefabs.history);
    f("characterListUIPrefab", m_prefabs.characterList);
    f("timelineUIPrefab", m_prefabs.timeline);
    f("settingUIPrefab", m_prefabs.setting);
    f("storeUIPrefab", m_prefabs.store);
    f("creditUIPrefab", m_prefabs.credit);
    f("achievementInfoUIPrefab", m_prefabs.achievementInfo);
    f("historyDescriptionUIPrefab", m_prefabs.historyDescription);
    f("characterInfoUIPrefab", m_prefabs.characterInfo);
    f("playHistoryUIPrefab", m_prefabs.playHistory);
    f("timeLineRoutePopUIPrefab", m_prefabs.timeLineRoutePop);
    f("timeLineRouteInfoUIPrefab", m_prefabs.timeLineRouteInfo);
    f("prologueUIPrefab", m_prefabs.prologue);
    f("deathUIPrefab", m_prefabs.death);
    f("endUIPrefab", m_prefabs.end);
    f("endCreditUIPrefab", m_prefabs.endCredit);
    f("dream2UIPrefab", m_prefabs.dream2);

    f("m_storeButton", m_storeButton);
    f("m_ticketCountText", m_ticketCountText);
    f("m_settingButton", m_settingButton);
    f("m_PlayPauseBtnRoot", m_PlayPauseBtnRoot);
    f("m_PlayBtn", m_PlayBtn);
    f("m_PauseBtn", m_PauseBtn);
    f("titleBarText", titleBarText);
    f("tabNavigationAchievementButton", tabNavigationAchievementButton);
    f("tabNavigationHistoryButton", tabNavigationHistoryButton);
    f("tabNavigationChatButton", tabNavigationChatButton);
    f("tabNavigationCharacterListButton", tabNavigationCharacterListButton);
    f("tabNavigationTimelineButton", tabNavigationTimelineButton);
    f("tabRoot", tabRoot);
    f("panelRoot", panelRoot);
}

void GameUIComponent::Methods(orin::MethodMap& m) {
    // The cast picks the overload that takes an int, since SwitchTabView also takes a TabUIType.
    m("SwitchTabView", static_cast<void (GameUIComponent::*)(int)>(&GameUIComponent::SwitchTabView));
    m("OnPlayBtnClick", &GameUIComponent::OnPlayBtnClick);
    m("OnPauseBtnClick", &GameUIComponent::OnPauseBtnClick);
    m("ShowSettingUI", &GameUIComponent::ShowSettingUI);
    m("ShowStoreUI", &GameUIComponent::ShowStoreUI);
    m("OnEscClick", &GameUIComponent::OnEscClick);
}

void GameUIComponent::OnFieldsApplied() {
    BuildFromPrefabs();
    LinkStoryHost();
}

// Linked here as well as in OnFieldsApplied, so the link does not depend on fields having been
// applied; a second call writes the same link.
void GameUIComponent::Awake() { LinkStoryHost(); }

void GameUIComponent::LinkStoryHost() { StoryHost::Get().gameScreen = orin::InterfaceRef<IGameScreen>(this); }

void GameUIComponent::BuildFromPrefabs() {
    // Without roots of their own, tabs and panels go directly under the screen's object.
    orin::GameObject* tabs = tabRoot.Get() ? tabRoot.Get() : gameObject();
    orin::GameObject* panels = panelRoot.Get() ? panelRoot.Get() : gameObject();
    auto build = [](const orin::TemplateRef& tpl, orin::GameObject* parent) -> orin::GameObject* {
        return tpl ? tpl->Instantiate(parent) : nullptr;
    };
    // Fills a link only while it is empty, so a tab already on the screen is not built twice. The
    // class to look for comes from the link itself: for chatUIComponent, T is ChatUIComponent.
    auto tab = [&](auto& ref, const orin::TemplateRef& tpl) {
        using T = std::remove_pointer_t<decltype(ref.Get())>;
        if (ref.Get()) return;
        if (orin::GameObject* go = build(tpl, tabs)) ref = go->GetComponent<T>();
    };
    // Like tab, but the link is to an interface, so any component class on the built object that
    // implements it will do.
    auto panel = [&](auto& ref, const orin::TemplateRef& tpl) {
        using I = std::remove_pointer_t<decltype(ref.Get())>;
        if (ref.Get()) return;
        if (orin::GameObject* go = build(tpl, panels)) ref = FindInterface<I>(go);
    };
    // Tabs first, in the order of their values; the panels above them in the
    // order they stack (a later sibling draws on top).
    tab(achievementUIComponent, m_prefabs.achievement);
    tab(historyUIComponent, m_prefabs.history);
    tab(chatUIComponent, m_prefabs.chat);
    tab(characterListUIComponent, m_prefabs.characterList);
    tab(timelineUIComponent2, m_prefabs.timeline);
    panel(achievementInfoUI, m_prefabs.achievementInfo);
    panel(historyDescriptionUIComponent, m_prefabs.historyDescription);
    panel(characterInfoUIComponent, m_prefabs.characterInfo);
    panel(timeLineRoutePopUI, m_prefabs.timeLineRoutePop);
    panel(timeLineRouteInfoUI, m_prefabs.timeLineRouteInfo);
    panel(playHistoryUIComponent, m_prefabs.playHistory);
    panel(prologueUIComponent, m_prefabs.prologue);
    panel(deathUIComponent, m_prefabs.death);
    panel(endUIComponent, m_prefabs.end);
    panel(dream2UIComponent, m_prefabs.dream2);
    panel(endCreditUIComponent, m_prefabs.endCredit);
    panel(creditUIComponent, m_prefabs.credit);
    panel(storeUIComponent, m_prefabs.store);
    panel(settingUIComponent, m_prefabs.setting);
}

// --- Initialisation --------------------------------------------------------------

std::array<GameUIComponent::IPanel*, 12> GameUIComponent::PanelsInInitializeOrder() const {
    // A missing panel leaves a null in its place, so callers must test each entry. Store and
    // settings are not listed because Initialize sets them up before the tabs.
    return {timeLineRoutePopUI.Get(),       timeLineRouteInfoUI.Get(),    achievementInfoUI.Get(),
            historyDescriptionUIComponent.Get(), characterInfoUIComponent.Get(), prologueUIComponent.Get(),
            deathUIComponent.Get(),         endUIComponent.Get(),         creditUIComponent.Get(),
            playHistoryUIComponent.Get(),   endCreditUIComponent.Get(),   dream2UIComponent.Get()};
}

// Puts the whole screen back to its starting state, with the chat selected and input and focus on.
// It has to work on a screen already in use, since InitChatUI calls it on each rebuild.
void GameUIComponent::Initialize() {
    // A slide still running would move the tabs after they were reset.
    _tabUISwitchingSequence->Kill(true);
    if (IPanel* store = storeUIComponent.Get()) store->Initialize(*this);
    if (IPanel* setting = settingUIComponent.Get()) setting->Initialize(*this);
    UpdateTicketCounter(false);
    // Walks the enum by value from 0 to Timeline, so a tab added after Timeline would be left out
    // here and refused by SwitchTabView.
    for (int t = 0; t <= static_cast<int>(TabUIType::Timeline); ++t) {
        if (TabUIComponent* tab = GetTab(static_cast<TabUIType>(t))) tab->Initialize();
    }
    for (IPanel* p : PanelsInInitializeOrder()) {
        if (p) p->Initialize(*this);
    }
    if (orin::ui::Text* title = titleBarText.Get()) title->SetText("");
    m_currentSelectedTabUI = TabUIType::Chat;
    for (int t = 0; t <= static_cast<int>(TabUIType::Timeline); ++t) {
        // The selected tab's button is the one switched off; SwitchTabView keeps to the same rule.
        if (UIExtension::Button* b = GetTabButton(static_cast<TabUIType>(t))) b->SetInteractable(t != static_cast<int>(TabUIType::Chat));
    }
    m_interactable = true;
    // Set directly rather than through OnFocusChanged, so the front tab is not told to appear in
    // the middle of a reset.
    m_focused = true;
}

void GameUIComponent::StopChat() {
    ChatUIComponent* chat = chatUIComponent.Get();
    if (!chat) return;
    // Routines and delayed calls stop before the popovers close, so none of them goes on to act on
    // a popover that is being put away.
    chat->StopAllCoroutines();
    chat->CancelInvoke();
    auto close = [](auto& ref) {
        if (auto* popover = ref.Get(); popover && popover->IsShown()) popover->Inactivate();
    };
    close(chat->focusedChatPopoverUIComponent);
    close(chat->animationPopoverUIComponent);
    close(chat->imagePopoverUIComponent);
    close(chat->monologPopoverUIComponent);
}

// Rebuilds the screen from the stored progress. The order matters: the old chat stops before its
// data is replaced, the screen is reset before the log is filled, and the chat routine starts only
// once the log is loaded and sized.
void GameUIComponent::InitChatUI() {
    StopChat();
    gameObject()->SetActive(true);
    Initialize();
    ChatUIComponent* chat = chatUIComponent.Get();
    // Leaving here means OnGameScreenRebuilt is not called, so saving that was held stays held.
    if (!chat) {
        orin::ReportError("GameUIComponent: the game screen has no chat tab");
        return;
    }
    DataManager::LoadChatData(chat->m_SaveChatDataList);
    // The screen now shows the stored progress: saving may go on (a cloud
    // download held it until here).
    DataManager::OnGameScreenRebuilt();
    chat->ResizeScrollRect(true);
    // With no stored music, whatever is playing is left alone.
    if (const std::string bgm = DataManager::GetBackgroundMusicHistory(); !bgm.empty()) {
        SoundManager::Music_Play(bgm);
        DataManager::SetBackgroundMusicHistory(bgm);
    }
    chat->StartCoroutine(chat->ProcessChatData(false));
    // The same name sets and gets: the picture for the current id is stored here, then read back
    // for the chat.
    DataManager::BackGroundImg(DataBaseManager::Ins()->GetBgImage(DataManager::Id()));
    chat->SetBackGroundImg(DataManager::BackGroundImg());
}

// --- Tabs ------------------------------------------------------------------------

TabUIComponent* GameUIComponent::GetTab(TabUIType type) const {
    switch (type) {
        case TabUIType::Achievement: return achievementUIComponent.Get();
        case TabUIType::History: return historyUIComponent.Get();
        case TabUIType::Chat: return chatUIComponent.Get();
        case TabUIType::CharacterList: return characterListUIComponent.Get();
        case TabUIType::Timeline: return timelineUIComponent2.Get();
    }
    // Reached for a value outside the five tabs; callers treat null as a missing tab and go on
    // without it.
    return nullptr;
}

UIExtension::Button* GameUIComponent::GetTabButton(TabUIType type) const {
    switch (type) {
        case TabUIType::Achievement: return tabNavigationAchievementButton.Get();
        case TabUIType::History: return tabNavigationHistoryButton.Get();
        case TabUIType::Chat: return tabNavigationChatButton.Get();
        case TabUIType::CharacterList: return tabNavigationCharacterListButton.Get();
        case TabUIType::Timeline: return tabNavigationTimelineButton.Get();
    }
    return nullptr;
}

void GameUIComponent::SetTitle(TabUIType type) {
    orin::ui::Text* title = titleBarText.Get();
    if (!title) return;
    // Stays -1 for the chat tab, which clears the title instead of looking up a text.
    int code = -1;
    switch (type) {
        case TabUIType::Achievement: code = Define::ACHIEVEMENT; break;
        case TabUIType::History: code = Define::ALBUM; break;
        case TabUIType::CharacterList: code = Define::CHARACTER; break;
        case TabUIType::Timeline: code = Define::TIME_LINE; break;
        case TabUIType::Chat: break;
    }
    title->SetText(code < 0 ? std::string() : std::string(StringTable::Get().Lang(code).content));
}

// Brings another tab to the front. The buttons, the title and the selected tab change at once,
// while the tabs' own appear and disappear calls wait for the slide's callbacks.
void GameUIComponent::SwitchTabView(TabUIType target) {
    if (!m_interactable) return;
    SoundManager::Click();
    const int to = static_cast<int>(target);
    // A value outside the five tabs is only the click.
    if (target == m_currentSelectedTabUI || to < 0 || to > static_cast<int>(TabUIType::Timeline)) return;
    // Tabs lie side by side in the order of their values. Going from Chat to Timeline gives -1, so
    // the old tab leaves to the left and the new one comes in from the right; going back gives 1.
    const float direction = static_cast<int>(m_currentSelectedTabUI) < to ? -1.0f : 1.0f;

    if (UIExtension::Button* b = GetTabButton(m_currentSelectedTabUI)) b->SetInteractable(true);
    if (UIExtension::Button* b = GetTabButton(target)) b->SetInteractable(false);
    SetTitle(target);

    // The earlier slide must end before the new one is built, or both could move the same tab.
    _tabUISwitchingSequence->Kill(true);
    TabUIComponent* current = GetTab(m_currentSelectedTabUI);
    TabUIComponent* next = GetTab(target);
    // Changed before the slide runs, so LateUpdate, the play buttons and the back key already go
    // by the new tab.
    m_currentSelectedTabUI = target;
    if (!current || !next) {
        // A tab missing from the screen: bring the other one in without a slide.
        if (next) {
            next->OnComponentAppears();
            next->RectTransform()->SetAnchoredPosition({0.0f, 0.0f});
        }
        if (current) current->OnComponentDisappears();
        return;
    }

    // The slide's callbacks run later, when a tab may be gone, so they hold Refs and test them
    // instead of keeping raw pointers.
    orin::Ref<TabUIComponent> from(current);
    orin::Ref<TabUIComponent> into(next);
    const float fromWidth = current->RectTransform()->rect().width;
    orin::tween::Sequence slide = orin::tween::NewSequence();
    slide->OnStart([from, into, direction] {
        TabUIComponent* a = from.Get();
        TabUIComponent* b = into.Get();
        if (a) a->RectTransform()->SetAnchoredPosition({0.0f, 0.0f});
        if (b) {
            b->OnComponentAppears();
            // Starts one full width off the screen, on the side away from the old tab's exit: a
            // width of 1080 and direction -1 give x = 1080.
            b->RectTransform()->SetAnchoredPosition({-b->RectTransform()->rect().width * direction, 0.0f});
        }
    });
    slide->Append(orin::tween::DOAnchorPosX(current->RectTransform(), fromWidth * direction, TAB_SWITCH_TIME)
                      ->SetEase(orin::tween::Ease::OutCubic));
    // Joined rather than appended, so both tabs move together; the equal time and ease keep them
    // side by side.
    slide->Join(orin::tween::DOAnchorPosX(next->RectTransform(), 0.0f, TAB_SWITCH_TIME)
                    ->SetEase(orin::tween::Ease::OutCubic));
    // Sets the final places outright. The width is read again, so a size change during the slide
    // still leaves the old tab a full width away. The old tab disappears last, which keeps it
    // visible until the slide is over.
    slide->OnComplete([from, into, direction] {
        TabUIComponent* a = from.Get();
        TabUIComponent* b = into.Get();
        if (a) a->RectTransform()->SetAnchoredPositionX(a->RectTransform()->rect().width * direction);
        if (b) b->RectTransform()->SetAnchoredPosition({0.0f, 0.0f});
        if (a) a->OnComponentDisappears();
    });
    _tabUISwitchingSequence = slide;
}

// --- Focus, play and pause ---------------------------------------------------------

void GameUIComponent::OnFocusChanged(bool focused) {
    // Kept even when the front tab is missing. A window taking the focus gives the front tab the
    // same disappear call as a tab switch, and closing it gives the appear call.
    m_focused = focused;
    TabUIComponent* front = GetTab(m_currentSelectedTabUI);
    if (!front) return;
    if (focused) {
        front->OnComponentAppears();
    } else {
        front->OnComponentDisappears();
    }
}

void GameUIComponent::OnPlayBtnClick() {
    // Counts only while the chat is in front and no window holds the focus.
    if (!m_focused || m_currentSelectedTabUI != TabUIType::Chat) return;
    if (ChatUIComponent* chat = chatUIComponent.Get()) chat->Play_Pause_Toggle(true);
}

void GameUIComponent::OnPauseBtnClick() {
    // OnApplicationFocus comes through here too, so leaving the application with another tab in
    // front does not toggle the chat.
    if (!m_focused || m_currentSelectedTabUI != TabUIType::Chat) return;
    if (ChatUIComponent* chat = chatUIComponent.Get()) chat->Play_Pause_Toggle(false);
}

// Shows one of the two buttons and hides the other; LateUpdate asks for play while the chat is not
// running on.
void GameUIComponent::SetPlayPauseBtn(bool showPlay) {
    if (UIExtension::Button* play = m_PlayBtn.Get()) play->gameObject()->SetActive(showPlay);
    if (UIExtension::Button* pause = m_PauseBtn.Get()) pause->gameObject()->SetActive(!showPlay);
}

void GameUIComponent::SetPlayPauseBtnEnable(bool flag) {
    if (UIExtension::Button* play = m_PlayBtn.Get()) play->SetInteractable(flag);
    if (UIExtension::Button* pause = m_PauseBtn.Get()) pause->SetInteractable(flag);
}

// Reads the chat's state on every call instead of being told of changes, so the buttons follow it
// whatever started or stopped the chat. The root is switched only when its state differs.
void GameUIComponent::LateUpdate() {
    const bool chatInFront = m_currentSelectedTabUI == TabUIType::Chat;
    if (orin::GameObject* root = m_PlayPauseBtnRoot.Get(); root && root->activeSelf() != chatInFront) {
        root->SetActive(chatInFront);
    }
    if (ChatUIComponent* chat = chatUIComponent.Get()) SetPlayPauseBtn(!chat->IsRunningOn());
}

void GameUIComponent::ChatOverViewPanelClose() {
    // The elements of a braced list must share one type. The death screen is linked by its own
    // interface, derived from IPanel, hence the cast.
    for (IPanel* p : {prologueUIComponent.Get(), static_cast<IPanel*>(deathUIComponent.Get()), endUIComponent.Get(),
                      endCreditUIComponent.Get(), dream2UIComponent.Get()}) {
        if (p) p->Close();
    }
}

void GameUIComponent::ShowSettingUI() {
    if (IPanel* setting = settingUIComponent.Get()) setting->Show();
}

void GameUIComponent::ShowStoreUI() {
    if (IPanel* store = storeUIComponent.Get()) store->Show();
}

// A counter component on the store button takes the update. Only without one is the plain number
// written, and animate then has no effect.
void GameUIComponent::UpdateTicketCounter(bool animate) {
    if (orin::ui::Button* button = m_storeButton.Get()) {
        for (const auto& c : button->gameObject()->Components()) {
            if (auto* counter = dynamic_cast<ITicketCounter*>(c.get())) {
                counter->UpdateUI(animate);
                return;
            }
        }
    }
    if (orin::ui::Text* count = m_ticketCountText.Get()) count->SetText(std::to_string(DataManager::GetTicketAmount()));
}

// --- The back key ----------------------------------------------------------------

void GameUIComponent::OnEscClick() {
    // The back key goes down the layers: popup, message box, then the quit question if the chat is
    // in front, or else an open side panel or the return to the chat. Without focus it closes the
    // windows. Each step that acts ends the call, so one press does not fall through to the next
    // layer.
    if (PopupManager& popups = PopupManager::Ins(); popups.IsShowAnyPopup()) {
        popups.CloseTopPopup();
        return;
    }
    if (PopupMessageUtility::Get().Close()) return;

    if (m_focused && m_currentSelectedTabUI == TabUIType::Chat) {
        PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::TwoButton);
        if (!box) return;
        const StringTable& strings = StringTable::Get();
        // The buttons are pressed later, so their callbacks look the box up through a Ref and
        // dispose of it only if it is still there.
        orin::Ref<PopupMessage> boxRef(box);
        box->SetupElement(
            strings.Lang(QUIT_QUESTION).content, strings.Lang(Define::BTN_TXT_YES).content,
            [boxRef] {
                if (PopupMessage* b = boxRef.Get()) b->Dispose();
                // The front end ends the run after the frame that carries the
                // quit; the components save on it first.
                if (orin::World* world = orin::World::Current()) world->input().PushQuit();
            },
            strings.Lang(Define::BTN_TXT_NO).content,
            [boxRef] {
                if (PopupMessage* b = boxRef.Get()) b->Dispose();
            });
        return;
    }

    if (m_focused) {
        for (IPanel* p : {achievementInfoUI.Get(), historyDescriptionUIComponent.Get(), characterInfoUIComponent.Get(),
                          playHistoryUIComponent.Get(), timeLineRouteInfoUI.Get(), timeLineRoutePopUI.Get()}) {
            // A panel that was open closes and returns true, as GamePanelComponent does, so the
            // first open one in this order uses up the key. With none open, the key leads back to
            // the chat.
            if (p && p->OnEscClick()) return;
        }
        SwitchTabView(TabUIType::Chat);
        return;
    }

    // Reached while the screen is without focus. Credits are asked first, so closing them leaves
    // the store and settings as they are until the next press.
    if (IPanel* credit = creditUIComponent.Get(); credit && credit->OnEscClick()) return;
    // Both are closed without asking which is open: a GamePanelComponent that is hidden returns at
    // once, so it does not give the focus back a second time.
    if (IPanel* store = storeUIComponent.Get()) store->Close();
    if (IPanel* setting = settingUIComponent.Get()) setting->Close();
}

// --- Leaving the application -------------------------------------------------------

bool GameUIComponent::SaveOnLeaving() {
    // An inactive screen does not save. The result says that a save was attempted, not that it
    // succeeded.
    if (!DataManager::enableSaveGameData() || !gameObject()->activeInHierarchy()) return false;
    DataManager::TryToSaveUserGameData();
    return true;
}

void GameUIComponent::OnApplicationFocus(bool hasFocus) {
    // Saves before pausing, and pauses only if the save was attempted. Regaining the focus does
    // nothing here, so this handler does not resume the chat.
    if (!hasFocus && SaveOnLeaving()) OnPauseBtnClick();
}

void GameUIComponent::OnApplicationQuit() { SaveOnLeaving(); }

}  // namespace vela
