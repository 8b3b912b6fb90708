#pragma once
// The game screen: the GameUI sub-canvas of the root UI. It hosts the five
// tabs (achievements, history, chat, characters, route map), the title bar,
// the bottom tab bar, the story's play and pause buttons, the ticket counter
// and every panel that opens over the tabs. It starts the story player when
// the game scene is entered (InitChatUI), slides between tabs, pauses the
// story while it lies under a window, saves the progress when the
// application loses the focus or quits while it is shown, and answers the
// back key. One per scene, created inactive; its template names the tabs'
// and panels' templates, which are built under it when it is loaded.

#include <array>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/resources/interface_ref.h"
#include "engine/resources/template.h"
#include "engine/tween/tween_handle.h"
#include "engine/ui/text.h"
#include "game/core/sub_canvas_component.h"
#include "game/story/chat_ui_component.h"
#include "game/story/choice_screen.h"
#include "game/story/story_host.h"
#include "game/story/tab_ui_component.h"
#include "game/ui/button.h"

namespace orin {
class FieldMap;
}

namespace vela {

enum class TabUIType : int {
    Achievement = 0,
    History = 1,
    Chat = 2,
    CharacterList = 3,
    Timeline = 4,
};

class GameUIComponent : public SubCanvasComponent, public IGameScreen, public IChoiceScreen {
public:
    // What the game screen asks of a panel or window it hosts (the
    // collections' information panels, the route pop-ups, the store and
    // settings windows, credits, play history and the story screens).
    class IPanel {
    public:
        virtual ~IPanel() = default;
        // Once per chat start, in the order of GameUIComponent::Initialize.
        virtual void Initialize(GameUIComponent& gameUI) = 0;
        virtual void Show() = 0;
        virtual void Close() = 0;
        // The back key: closes the panel when it is open; true when it was.
        virtual bool OnEscClick() = 0;
        virtual bool IsShown() const = 0;
    };
    // The death screen the scene manager fills and releases.
    class IDeathScreen : public IPanel {
    public:
        // Fills and shows the screen for outcome `id` (under the cover).
        virtual void InitUI(int id) = 0;
        // Once uncovered: starts the delay before a tap is taken.
        virtual void LazyInitUI() = 0;
    };

    static constexpr float TAB_SWITCH_TIME = 0.4f;
    // The text code of the quit question of the back key.
    static constexpr int QUIT_QUESTION = 67;

    // The scene's game screen (inactive included), looked up on first use.
    static GameUIComponent* Get();

    // --- Tabs (by path in the template, or built from their templates).
    orin::Ref<ChatUIComponent> chatUIComponent;
    orin::Ref<TabUIComponent> achievementUIComponent;
    orin::Ref<TabUIComponent> historyUIComponent;
    orin::Ref<TabUIComponent> characterListUIComponent;
    orin::Ref<TabUIComponent> timelineUIComponent2;

    // --- Windows and panels over the tabs.
    orin::InterfaceRef<IPanel> settingUIComponent;
    orin::InterfaceRef<IPanel> storeUIComponent;
    orin::InterfaceRef<IPanel> creditUIComponent;
    orin::InterfaceRef<IPanel> achievementInfoUI;
    orin::InterfaceRef<IPanel> historyDescriptionUIComponent;
    orin::InterfaceRef<IPanel> characterInfoUIComponent;
    orin::InterfaceRef<IPanel> playHistoryUIComponent;
    orin::InterfaceRef<IPanel> timeLineRoutePopUI;
    orin::InterfaceRef<IPanel> timeLineRouteInfoUI;
    orin::InterfaceRef<IPanel> prologueUIComponent;
    orin::InterfaceRef<IDeathScreen> deathUIComponent;
    orin::InterfaceRef<IPanel> endUIComponent;
    orin::InterfaceRef<IPanel> endCreditUIComponent;
    orin::InterfaceRef<IPanel> dream2UIComponent;

    // --- Bars and buttons: the game's own buttons, so a change of their
    // pressable state always takes their look with it.
    orin::Ref<UIExtension::Button> m_storeButton;
    orin::Ref<orin::ui::Text> m_ticketCountText;
    orin::Ref<UIExtension::Button> m_settingButton;
    orin::Ref<orin::GameObject> m_PlayPauseBtnRoot;
    orin::Ref<UIExtension::Button> m_PlayBtn;
    orin::Ref<UIExtension::Button> m_PauseBtn;
    orin::Ref<orin::ui::Text> titleBarText;
    orin::Ref<UIExtension::Button> tabNavigationAchievementButton;
    orin::Ref<UIExtension::Button> tabNavigationHistoryButton;
    orin::Ref<UIExtension::Button> tabNavigationChatButton;
    orin::Ref<UIExtension::Button> tabNavigationCharacterListButton;
    orin::Ref<UIExtension::Button> tabNavigationTimelineButton;

    // Where the tabs' and the panels' templates are built.
    orin::Ref<orin::GameObject> tabRoot;
    orin::Ref<orin::GameObject> panelRoot;

    // --- The screen's operations.
    // Initialises the windows, the ticket counter, the tabs and the panels;
    // the chat in front, every tab button but the chat's pressable,
    // interactable and focused.
    void Initialize() override;
    // Stops the running walk, shows the screen, Initialize, then starts the
    // chat: the saved log, the stored music, the walk on the current node and
    // its background.
    void InitChatUI();
    void SwitchTabView(TabUIType target);
    void SwitchTabView(int target) { SwitchTabView(static_cast<TabUIType>(target)); }
    void OnFocusChanged(bool focused);
    void OnPlayBtnClick();
    void OnPauseBtnClick();
    void SetPlayPauseBtn(bool showPlay);
    void SetPlayPauseBtnEnable(bool flag) override;
    void ChatOverViewPanelClose();
    // The device's back key.
    void OnEscClick();
    // The title bar's buttons.
    void ShowSettingUI();
    void ShowStoreUI();

    // Ends every routine and delayed call of the story player and closes its
    // overlays, so a restarted chat never runs beside the old walk.
    void StopChat();

    // --- State.
    bool interactable() const override { return m_interactable; }
    void SetInteractable(bool value) override { m_interactable = value; }
    bool focused() const { return m_focused; }
    TabUIType currentSelectedTabUI() const { return m_currentSelectedTabUI; }
    TabUIComponent* GetTab(TabUIType type) const;
    UIExtension::Button* GetTabButton(TabUIType type) const;
    bool IsTabSwitching() const { return _tabUISwitchingSequence.IsActive(); }

    // --- The choice's needs.
    void ShowStoreWindow() override { ShowStoreUI(); }
    void UpdateTicketCounter(bool animate) override;

    void Fields(orin::FieldMap& f);
    void OnFieldsApplied();
    std::string_view TypeName() const override { return "GameUIComponent"; }

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;
    void Methods(orin::MethodMap& m) override;

private:
    // The templates the tabs and panels are built from, when the references
    // are not set by path.
    struct PanelPrefabs {
        orin::TemplateRef chat, achievement, history, characterList, timeline;
        orin::TemplateRef setting, store, credit, achievementInfo, historyDescription, characterInfo, playHistory,
            timeLineRoutePop, timeLineRouteInfo, prologue, death, end, endCredit, dream2;
    };

    void BuildFromPrefabs();
    void LinkStoryHost();
    // Saves the progress and the chat log when saving is on and the screen
    // is shown; answers whether it did.
    bool SaveOnLeaving();
    void SetTitle(TabUIType type);
    // The panels in the order Initialize initialises them.
    std::array<IPanel*, 12> PanelsInInitializeOrder() const;

    PanelPrefabs m_prefabs;
    TabUIType m_currentSelectedTabUI = TabUIType::Chat;
    bool m_interactable = true;
    bool m_focused = true;
    orin::tween::Sequence _tabUISwitchingSequence;
};

}  // namespace vela
