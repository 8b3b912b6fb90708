#pragma once
// The chat tab of the game screen and the interpreter of the story. It starts
// at the progress store's current node, shows each node as rows of the chat
// log or as an overlay, waits the node's delay, runs the node's four command
// slots and moves on, until a choice, an animation, an outcome or the end of
// the graph stops it. The chat log (m_SaveChatDataList) is at once the data of
// the recycling list view (this component is its delegate) and the log the
// progress store saves.
//
// Owned by the game screen's object tree; initialised by the game screen at
// every chat start. Everything runs in routines started on this component and
// handed on in a fixed chain (ProcessChatData -> ContinueToNextId ->
// ProcessChatData); only one node is processed at a time, and a chapter
// change stops every routine of the component before it reloads.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/resources/template.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/image.h"
#include "engine/ui/list_view.h"
#include "engine/ui/list_view_delegate.h"
#include "engine/ui/scroll_rect.h"
#include "game/content/tag_vocabulary.h"
#include "game/progress/saved_chat_data.h"
#include "game/story/animation_popover_ui_component.h"
#include "game/story/chat_cell_view_prefab.h"
#include "game/story/focused_chat_popover_ui_component.h"
#include "game/story/image_popover_ui_component.h"
#include "game/story/monolog_popover_ui_component.h"
#include "game/story/tab_ui_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

struct ChatData;

// Which overlay the current node uses.
enum class ePopoverUI : int {
    NONE = 0,
    BLANK = 1,
    SELECT = 2,
    CHAT_CELL = 3,
    focusedChatPopoverUIComponent = 4,
    animationPopoverUIComponent = 5,
    imagePopoverUIComponent = 6,
    monologPopoverUIComponent = 7,
};

class ChatUIComponent : public TabUIComponent,
                        public orin::ui::IListViewDelegate,
                        public orin::ui::IPointerClickHandler {
public:
    // One stateless handler per command: a slot is a condition when the walk
    // chooses the next node and an action when it leaves the node.
    class ICommand {
    public:
        virtual ~ICommand() = default;
        virtual bool Condition(int parameter, std::string_view value) const = 0;
        // A routine that runs across frames; `context` is the story player
        // that runs it (the routine ends with it).
        virtual orin::Routine Process(ChatUIComponent& context, int parameter, std::string value) const = 0;
    };
    class Command_None;
    class Command_Contains;
    class Command_Is;
    class Command_Bigger;
    class Command_BiggerOrEqual;
    class Command_Less;
    class Command_LessOrEqual;
    class Command_Disable;
    class Command_Unlock;
    class Command_Show;
    class Command_Set;
    class Command_Play;
    class Command_Stop;
    class Command_Add;
    class Command_Sub;
    class Command_Transite;
    class Command_SnapToTop;
    class Command_Insert;

    static constexpr float DOUBLE_CLICK_DELTA = 0.3f;
    static constexpr float SCROLLED_THRESHOLD = 25.0f;
    static constexpr int COMMAND_COUNT = 19;

    ChatUIComponent();
    ~ChatUIComponent() override;

    // --- Scene references and settings (template fields).
    orin::Ref<orin::ui::ScrollRect> m_scrollRect;
    orin::Ref<orin::ui::ListView> scroller;
    orin::Ref<orin::ui::Image> backgroundImage;
    orin::Ref<FocusedChatPopoverUIComponent> focusedChatPopoverUIComponent;
    orin::Ref<AnimationPopoverUIComponent> animationPopoverUIComponent;
    orin::Ref<ImagePopoverUIComponent> imagePopoverUIComponent;
    orin::Ref<MonologPopoverUIComponent> monologPopoverUIComponent;
    // Seconds: taps closer than this to the previous accepted tap are ignored
    // while the walk runs.
    float minimumTimeToSkip = 0.5f;

    // The chat log, top to bottom.
    std::vector<SavedChatData> m_SaveChatDataList;

    // --- Lifecycle and tab.
    void Initialize() override;
    void OnComponentAppears() override;
    void OnComponentDisappears() override;

    // --- The walk.
    // Shows the current node (DataManager::Id()).
    orin::Routine ProcessChatData(bool skipDelay);
    // Runs the node's commands and moves on; nullptr: the current node. The
    // node is read when the routine starts, so it may go before the routine ends.
    orin::Routine ContinueToNextId(const ChatData* node);
    // Continues after a choice with the pressed option's callback index.
    orin::Routine ContinueToNextId(int selectIndex);
    // The one skippable node wait: ends after `delay` seconds of scaled time
    // or at the frame after a tap asked for it.
    orin::Routine WaitForSeconds(float delay);
    // With the story read aloud: until the reader has read what it was given;
    // a tap ends it as it ends any wait.
    orin::Routine WaitForVoice();
    // Starts a routine of the chain on this component.
    void StartContinueToNextId(const ChatData* node);
    void StartContinueToNextId(int selectIndex);

    // --- Controls.
    void OnPointerClick(orin::ui::PointerEventData& eventData) override;
    void Play_Pause_Toggle(bool setPlay);
    bool IsRunningOn() const { return m_isRunningOn; }
    // Resumes the walk (and the advance it refused while paused); nothing
    // while a dream interlude holds it.
    void SetOnRunning();
    // The fast-forward went on (StorySkip): a paused walk resumes; a choice
    // that waits keeps it off.
    void OnSkipStarted();
    // The fast-forward is on and may run through the node being shown.
    bool SkipsCurrentNode() const;
    // A choice row is the last row and waits for the player's answer.
    bool WaitsForChoice() const;
    // The dream interlude's pause: like OnComponentDisappears, and nothing
    // but the interlude's return (OnComponentAppears) or a new chat start
    // lets the walk go on. A monologue shown behind the interlude waits for
    // its return instead of resuming the walk under it.
    void HoldForInterlude();
    bool IsHeldByInterlude() const { return _isHeldByInterlude; }

    // --- View.
    void SetPopoverUIComponent(ePopoverUI kind, int nodeId, bool snapToBottom, bool scrollLock);
    void ResizeScrollRect(bool snapToBottom);
    void ResizeSCrollRect_T() { ResizeScrollRect(true); }
    // After a change of the reading options: every row measured again in the
    // new look, the log kept at its place (at the bottom when it was there,
    // else with the top row where it was) and the background dimmed or not.
    void RemeasureRows();
    void LockScroll();
    bool IsScrolled() const;
    void SetBackGroundImg(std::string_view name);
    void CellClear();
    orin::ui::ListView* GetScroller() const;
    void AddSaveChatDataList(SavedChatData entry) { m_SaveChatDataList.push_back(entry); }
    int ChatDataLastIndex() const { return static_cast<int>(m_SaveChatDataList.size()) - 1; }
    // Whether the node's line needs its speaker's name row above it.
    bool CheckNameCellIsRequired(int nodeId) const;
    // Starts the chat view afresh (the SnapToTop command): the rows so far
    // scroll out above and the next ones come in from the top of the view.
    orin::Routine SnapToTop();

    // --- List view delegate.
    int GetNumberOfCells(orin::ui::ListView& view) override;
    float GetCellViewSize(orin::ui::ListView& view, int dataIndex) override;
    bool GetCellViewSizes(orin::ui::ListView& view, std::span<float> sizes) override;
    orin::ui::ListCellView* GetCellView(orin::ui::ListView& view, int dataIndex, int cellIndex) override;
    void OnCellViewVisibilityChanged(orin::ui::ListCellView& view);
    void OnscrollerScrolled(orin::ui::ListView& view, orin::Vec2 normalized, float position);
    // The cells' event callback; the story does nothing with it.
    void OnChatCellCB(int id, int flag);

    // --- State, for the game screen and the tests.
    ePopoverUI popoverUI() const { return m_popoverUI; }
    bool continuousChatDataProcessRequired() const { return _continuousChatDataProcessRequired; }
    bool isSnaptoTopPoc() const { return _isSnaptoTopPoc; }
    bool isFadding() const { return _isFadding; }
    bool clickSkip() const { return _click_skip; }
    float timer() const { return _timer; }
    float timerOriginal() const { return _timerOriginal; }
    float lastClickTime() const { return m_last_click_time; }
    int defaultScrollerBottomPadding() const { return _defaultScrollerBottomPadding; }
    int defaultScrollerTopPadding() const { return m_defaultScrollerTopPadding; }
    // The handler of a command value; values outside the table get None's.
    const ICommand& CommandFor(int command) const;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "ChatUIComponent"; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // A node's slot as the walk keeps it: copied out of the table, so a
    // routine never holds a view into a table that a chapter change empties.
    struct Slot {
        int command = 0;
        int parameter = 0;
        std::string value;
    };
    struct NodeSlots {
        int id = 0;
        bool selectIndexRandom = false;
        std::vector<int> nextIndices;
        std::array<Slot, 4> slots;
    };
    static NodeSlots CopySlots(const ChatData& node);

    orin::Routine RunSlot(Slot slot);
    // The overlay instances the template names, when the scene has none yet.
    void CreatePopovers();
    void LogNode(int nodeId);
    bool LastRowVisible() const;
    void GiveBackPadding();
    void MeasureNewRows(orin::ui::ListView& view);
    void SetBottomPadding(float padding);
    float BottomPadding() const;
    float TabHeight() const;
    void SetPlayPauseButtonsEnabled(bool enabled) const;
    void HandOverToChapter(int nextId) const;

    ePopoverUI m_popoverUI = ePopoverUI::NONE;
    bool m_isRunningOn = true;
    int _defaultScrollerBottomPadding = 100;
    int m_defaultScrollerTopPadding = 130;
    float _timerOriginal = 0.0f;
    float _timer = 0.0f;
    float m_last_click_time = 0.0f;
    bool _continuousChatDataProcessRequired = false;
    bool _click_skip = false;
    bool _isSnaptoTopPoc = false;
    bool _isFadding = false;
    bool _isHeldByInterlude = false;
    // The node being shown had been read before this showing.
    bool m_currentNodeRead = false;

    // Indexed by the command value, 0 to 18 (Param shares Insert's behaviour).
    std::array<std::unique_ptr<ICommand>, COMMAND_COUNT> CommandDic;

    // Overlay templates instantiated under the tab when the references are empty.
    orin::TemplateRef m_focusedChatPopoverTemplate;
    orin::TemplateRef m_animationPopoverTemplate;
    orin::TemplateRef m_imagePopoverTemplate;
    orin::TemplateRef m_monologPopoverTemplate;

    // Row templates by eChatCellViewPrefab value, found once.
    std::array<orin::TemplateRef, kChatCellViewPrefabCount> m_cellTemplates;

    std::uint32_t m_visibilityListener = 0;
    std::uint32_t m_scrolledListener = 0;
    std::uint32_t m_optionsListener = 0;
};

}  // namespace vela
