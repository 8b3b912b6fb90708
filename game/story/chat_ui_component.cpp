/*
 * Walks a branching story node by node and keeps the log of rows a list view shows.
 * ProcessChatData shows the node named by DataManager::Id(), waits out its delay and voice, then
 * starts ContinueToNextId, which chooses the next id, runs the node's command slots and starts
 * ProcessChatData again. Choices and animations break that chain: the choice cell or the animation
 * overlay has to restart it. Pausing only clears m_isRunningOn; the walk parks at its next step
 * and leaves _continuousChatDataProcessRequired set for whoever resumes it. Row heights live in
 * the log entries, so the layout code reloads the list twice, first to measure and then to place.
 */
#include "game/story/chat_ui_component.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "engine/ui/image.h"
#include "engine/ui/list_view.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "game/content/content_records.h"
#include "game/core/define.h"
#include "game/localisation/font_manager.h"
#include "game/localisation/string_table.h"
#include "game/progress/data_manager.h"
#include "game/progress/read_memory.h"
#include "game/story/chat_cell_view.h"
#include "game/story/chat_cell_view_prefab.h"
#include "game/story/chat_commands.h"
#include "game/story/chat_voice.h"
#include "game/story/popover_ui_component.h"
#include "game/story/select_cell.h"
#include "game/story/story_host.h"
#include "game/story/story_progress.h"
#include "game/story/story_rules.h"
#include "game/story/story_skip.h"
#include "game/ui/accessibility.h"
#include "game/util/format.h"
#include "game/util/random_source.h"

namespace vela {
namespace {

// Node types come from the tables as plain integers, so the comparison is made on integers and a
// value outside the enum simply matches nothing.
bool IsType(int type, NodeType t) { return type == static_cast<int>(t); }

bool IsChoice(int type) {
    return IsType(type, NodeType::Select) || IsType(type, NodeType::Select3) || IsType(type, NodeType::Select4);
}

// Null for an id the tables do not have. The result points into the tables, so routines look a
// node up again after a wait instead of keeping the pointer.
const ChatData* NodeOf(int id) { return StringTable::Get().GetChatData(id); }

// Commands whose action is only the one frame every action waits: a skipped
// node leaves them out, so a plain line costs the frames of its rows alone.
bool OnlyWaitsAFrame(int command) {
    // A number outside the enum lands in default and gives false, so a skipped node still passes
    // it to RunSlot, which reports it.
    switch (static_cast<Command>(command)) {
        case Command::None:
        case Command::Contains:
        case Command::Is:
        case Command::Bigger:
        case Command::BiggerOrEqual:
        case Command::Less:
        case Command::LessOrEqual:
        case Command::Insert:
        case Command::Param:
            return true;
        default:
            return false;
    }
}

// The row template of a log entry.
std::optional<eChatCellViewPrefab> RowTemplate(const ChatData& node, bool isNameCell) {
    using P = eChatCellViewPrefab;
    const int type = node.type;
    // A name row shows the speaker's thumbnail at the node's position; a monologue gets a blank
    // row instead. An empty result means the position has no matching template, which GetCellView
    // reports.
    if (isNameCell) {
        if (IsType(type, NodeType::Monolog)) return P::ChatCell_Blank;
        return ChatCellViewPrefabAt(P::ChatCell_Thumbnail_Center, node.position);
    }
    switch (static_cast<NodeType>(type)) {
        case NodeType::NormalDialog:
        case NodeType::NormalDialog_Focused:
            return ChatCellViewPrefabAt(P::ChatCell_NormalDialog_Center, node.position);
        case NodeType::Select:
            return P::ChatCell_Select_2;
        case NodeType::Select3:
            return P::ChatCell_Select_3;
        case NodeType::Select4:
            return P::ChatCell_Select_4;
        case NodeType::SystemMessage:
            return P::ChatCell_SystemMessage_1;
        case NodeType::SystemMessage2:
            return P::ChatCell_SystemMessage_2;
        case NodeType::Image:
        case NodeType::Image_ForcePopup:
            return ChatCellViewPrefabAt(P::ChatCell_Image_Center, node.position);
        case NodeType::Artifact:
            return ChatCellViewPrefabAt(P::ChatCell_Artifact_Center, node.position);
        default:
            return P::ChatCell_Blank;
    }
}

void ReportMissingNode(int id) { orin::ReportError(util::Format("id:{0} / Table.ChatData is none !!", id)); }

// A Contains condition whose value is not a number (it failed).
void ReportMalformedCondition() {
    orin::ReportError(util::Format("CheckCondition vlaue wrong!!!/ID:{0}", DataManager::Id()));
}

}  // namespace

// CommandFor dereferences its entry without a null check, so each Command value below
// COMMAND_COUNT needs a handler here. A new command whose action does nothing but wait also
// belongs in OnlyWaitsAFrame, or skipped nodes will spend a frame on it.
ChatUIComponent::ChatUIComponent() {
    CommandDic[static_cast<std::size_t>(Command::None)] = std::make_unique<Command_None>();
    CommandDic[static_cast<std::size_t>(Command::Contains)] = std::make_unique<Command_Contains>();
    CommandDic[static_cast<std::size_t>(Command::Unlock)] = std::make_unique<Command_Unlock>();
    CommandDic[static_cast<std::size_t>(Command::Show)] = std::make_unique<Command_Show>();
    CommandDic[static_cast<std::size_t>(Command::Set)] = std::make_unique<Command_Set>();
    CommandDic[static_cast<std::size_t>(Command::Play)] = std::make_unique<Command_Play>();
    CommandDic[static_cast<std::size_t>(Command::Stop)] = std::make_unique<Command_Stop>();
    CommandDic[static_cast<std::size_t>(Command::Add)] = std::make_unique<Command_Add>();
    CommandDic[static_cast<std::size_t>(Command::Sub)] = std::make_unique<Command_Sub>();
    CommandDic[static_cast<std::size_t>(Command::Is)] = std::make_unique<Command_Is>();
    CommandDic[static_cast<std::size_t>(Command::Bigger)] = std::make_unique<Command_Bigger>();
    CommandDic[static_cast<std::size_t>(Command::BiggerOrEqual)] = std::make_unique<Command_BiggerOrEqual>();
    CommandDic[static_cast<std::size_t>(Command::Less)] = std::make_unique<Command_Less>();
    CommandDic[static_cast<std::size_t>(Command::LessOrEqual)] = std::make_unique<Command_LessOrEqual>();
    CommandDic[static_cast<std::size_t>(Command::Transite)] = std::make_unique<Command_Transite>();
    CommandDic[static_cast<std::size_t>(Command::SnapToTop)] = std::make_unique<Command_SnapToTop>();
    CommandDic[static_cast<std::size_t>(Command::Insert)] = std::make_unique<Command_Insert>();
    CommandDic[static_cast<std::size_t>(Command::Disable)] = std::make_unique<Command_Disable>();
    CommandDic[static_cast<std::size_t>(Command::Param)] = std::make_unique<Command_Insert>();
}

ChatUIComponent::~ChatUIComponent() = default;

// The strings are the keys the fields are bound under. The template members are registered under
// other names than their own, such as focusedChatPopoverPrefab for m_focusedChatPopoverTemplate,
// so renaming a member must leave its string alone.
void ChatUIComponent::Fields(orin::FieldMap& f) {
    f("m_scrollRect", m_scrollRect);
    f("scroller", scroller);
    f("backgroundImage", backgroundImage);
    f("focusedChatPopoverUIComponent", focusedChatPopoverUIComponent);
    f("animationPopoverUIComponent", animationPopoverUIComponent);
    f("imagePopoverUIComponent", imagePopoverUIComponent);
    f("monologPopoverUIComponent", monologPopoverUIComponent);
    f("focusedChatPopoverPrefab", m_focusedChatPopoverTemplate);
    f("animationPopoverPrefab", m_animationPopoverTemplate);
    f("imagePopoverPrefab", m_imagePopoverTemplate);
    f("monologPopoverPrefab", m_monologPopoverTemplate);
    f("minimumTimeToSkip", minimumTimeToSkip);
    // The screen's own room below the log (its pause button floats there).
    f("_defaultScrollerBottomPadding", _defaultScrollerBottomPadding);
}

void ChatUIComponent::Awake() {
    CreatePopovers();
    // Saving at focus loss and quit takes the log that is on screen.
    orin::Ref<ChatUIComponent> self(this);
    // Hands out a pointer to the live log, not a copy. OnDestroy does not take this source back,
    // so it goes through the Ref and answers null once the component is gone.
    DataManager::SetChatLogSource([self]() -> const std::vector<SavedChatData>* {
        ChatUIComponent* chat = self.Get();
        return chat ? &chat->m_SaveChatDataList : nullptr;
    });
    m_optionsListener = Accessibility::Get().changed.AddListener([self] {
        if (ChatUIComponent* chat = self.Get()) chat->RemeasureRows();
    });
}

// Zero stands for "not registered" in all three listener ids. They are set back to zero after
// removal so that a second call removes nothing and Initialize could register again.
void ChatUIComponent::OnDestroy() {
    if (orin::ui::ListView* view = scroller.Get()) {
        if (m_visibilityListener != 0) view->cellViewVisibilityChanged.RemoveListener(m_visibilityListener);
        if (m_scrolledListener != 0) view->scrollerScrolled.RemoveListener(m_scrolledListener);
    }
    m_visibilityListener = m_scrolledListener = 0;
    if (m_optionsListener != 0) Accessibility::Get().changed.RemoveListener(m_optionsListener);
    m_optionsListener = 0;
}

// Builds an overlay from its template only where none is wired yet, so one already set in the
// fields is kept. Without a template, or without the expected component on the new object, the
// reference stays null, which is why the users of these references check them.
void ChatUIComponent::CreatePopovers() {
    auto make = [this](auto& ref, const orin::TemplateRef& tpl) {
        using T = std::remove_pointer_t<decltype(ref.Get())>;
        if (ref.Get() || !tpl) return;
        if (orin::GameObject* go = tpl->Instantiate(gameObject())) ref = go->GetComponent<T>();
    };
    make(focusedChatPopoverUIComponent, m_focusedChatPopoverTemplate);
    make(animationPopoverUIComponent, m_animationPopoverTemplate);
    make(imagePopoverUIComponent, m_imagePopoverTemplate);
    make(monologPopoverUIComponent, m_monologPopoverTemplate);
}

// --- Lifecycle -------------------------------------------------------------------

void ChatUIComponent::Initialize() {
    // Brings the view back to an empty, running state and may be called repeatedly: the listeners
    // are added only while their ids are zero, so a second call does not make them fire twice.
    rectTransform()->SetAnchoredPosition({0.0f, 0.0f});
    if (orin::ui::ListView* view = scroller.Get()) {
        view->SetDelegate(this);
        orin::Ref<ChatUIComponent> self(this);
        if (m_visibilityListener == 0) {
            m_visibilityListener = view->cellViewVisibilityChanged.AddListener([self](orin::ui::ListCellView& cell) {
                if (ChatUIComponent* chat = self.Get()) chat->OnCellViewVisibilityChanged(cell);
            });
        }
        if (m_scrolledListener == 0) {
            m_scrolledListener =
                view->scrollerScrolled.AddListener([self](orin::ui::ListView& v, orin::Vec2 normalized, float position) {
                    if (ChatUIComponent* chat = self.Get()) chat->OnscrollerScrolled(v, normalized, position);
                });
        }
        view->SetPaddingBottom(static_cast<float>(_defaultScrollerBottomPadding));
        view->SetPaddingTop(static_cast<float>(m_defaultScrollerTopPadding));
    }
    m_SaveChatDataList.clear();
    if (orin::ui::Image* bg = backgroundImage.Get()) {
        // Cleared first because SetBackGroundImg ignores an empty name: with no background
        // recorded, the picture of the previous run would otherwise stay on screen.
        bg->SetSprite(nullptr);
        bg->SetColor(orin::Color::Clear());
    }
    _continuousChatDataProcessRequired = false;
    m_isRunningOn = true;
    _isHeldByInterlude = false;
    if (auto* p = focusedChatPopoverUIComponent.Get()) p->Initialize(this);
    if (auto* p = animationPopoverUIComponent.Get()) p->Initialize(this);
    if (auto* p = imagePopoverUIComponent.Get()) p->Initialize(this);
    if (auto* p = monologPopoverUIComponent.Get()) p->Initialize(this);
    SetBackGroundImg(DataManager::BackGroundImg());
}

// Ends an interlude's hold in any case, but resumes the walk only when the log is at its end. A
// player who had scrolled up comes back to a paused chat.
void ChatUIComponent::OnComponentAppears() {
    _isHeldByInterlude = false;
    if (IsScrolled()) return;
    m_isRunningOn = true;
    if (_continuousChatDataProcessRequired) {
        // The flag is cleared before the start so that one parked step is resumed once. The null
        // node makes ContinueToNextId take the current id, which has not moved since the walk
        // parked.
        _continuousChatDataProcessRequired = false;
        StartContinueToNextId(nullptr);
    }
}

// Does not cut off a routine in progress: the current node still finishes its waits and logs its
// row, and the walk then parks at the check at the top of ContinueToNextId.
void ChatUIComponent::OnComponentDisappears() {
    m_isRunningOn = false;
    // A pause of any kind (a window over the chat, another tab, a scroll up)
    // ends the fast-forward: nothing runs on unseen.
    StorySkip::Get().Stop();
}

// A pause that SetOnRunning refuses to lift, so neither a tap nor the play button resumes the
// walk. OnComponentAppears or Initialize releases it.
void ChatUIComponent::HoldForInterlude() {
    _isHeldByInterlude = true;
    OnComponentDisappears();
}

// --- The walk ----------------------------------------------------------------------

ChatUIComponent::NodeSlots ChatUIComponent::CopySlots(const ChatData& node) {
    // Values are copied into owned strings because the slots' actions run over several frames,
    // during which nothing may refer back into the tables.
    NodeSlots s;
    s.id = node.num;
    s.selectIndexRandom = node.selectIndexRandom;
    s.nextIndices.reserve(node.nextIndices.size());
    for (const std::uint32_t next : node.nextIndices) s.nextIndices.push_back(static_cast<int>(next));
    s.slots[0] = {node.command1, node.param1, std::string(node.value1)};
    s.slots[1] = {node.command2, node.param2, std::string(node.value2)};
    s.slots[2] = {node.command3, node.param3, std::string(node.value3)};
    s.slots[3] = {node.command4, node.param4, std::string(node.value4)};
    return s;
}

// A number outside the table falls back to the None handler, so the caller always gets a usable
// command.
const ChatUIComponent::ICommand& ChatUIComponent::CommandFor(int command) const {
    if (command < 0 || command >= COMMAND_COUNT) return *CommandDic[static_cast<std::size_t>(Command::None)];
    return *CommandDic[static_cast<std::size_t>(command)];
}

// Takes the slot by value because the routine outlives the call and hands the slot's string on to
// the action. The walk waits until the action has finished before the next slot starts.
orin::Routine ChatUIComponent::RunSlot(Slot slot) {
    if (slot.command < 0 || slot.command >= COMMAND_COUNT) {
        orin::ReportError(util::Format("id:{0} / command {1} is not in the command table, run as None",
                                       DataManager::Id(), slot.command));
    }
    orin::Routine action = CommandFor(slot.command).Process(*this, slot.parameter, std::move(slot.value));
    co_await action;
}

orin::Routine ChatUIComponent::WaitForSeconds(float delay) {
    _timerOriginal = delay;
    _timer = 0.0f;
    while (true) {
        if (_timer > _timerOriginal || _click_skip || SkipsCurrentNode()) {
            _click_skip = false;
            co_return;
        }
        _timer += world().time().deltaTime;
        co_await orin::NextFrame{};
    }
}

// Returns at once when nothing is being spoken. A tap ends the wait and is cleared here, so it
// does not carry over into the next one.
orin::Routine ChatUIComponent::WaitForVoice() {
    while (ChatVoiceSpeaking() && !_click_skip && !SkipsCurrentNode()) co_await orin::NextFrame{};
    _click_skip = false;
}

// Starts the step as a coroutine of its own, so the node that calls it can finish without waiting.
// Passing nullptr selects this overload and means the current node; an integer selects the one for
// an answered choice.
void ChatUIComponent::StartContinueToNextId(const ChatData* node) { StartCoroutine(ContinueToNextId(node)); }

void ChatUIComponent::StartContinueToNextId(int selectIndex) { StartCoroutine(ContinueToNextId(selectIndex)); }

// The name row goes in before its content row, and layout code relies on that order when it looks
// at the entry before last. The check has to come first as well, since it compares the node with
// the last entry of the log.
void ChatUIComponent::LogNode(int nodeId) {
    if (CheckNameCellIsRequired(nodeId)) AddSaveChatDataList(SavedChatData(nodeId, true));
    AddSaveChatDataList(SavedChatData(nodeId, false));
}

// Shows the node with the current id and, for most types, starts the next step. skipDelay drops
// only the wait before the node appears; it is set after an answer so that the reply follows at
// once.
orin::Routine ChatUIComponent::ProcessChatData(bool skipDelay) {
    // A tap left over from the previous node must not cut this node's first wait.
    _click_skip = false;
    _isSnaptoTopPoc = false;
    const int id = DataManager::Id();
    const ChatData* found = NodeOf(id);
    const float speed = DataManager::ChatAppearingSpeed();
    // The node's fields are copied before the first wait: the routine never
    // keeps a view into the chapter tables across frames.
    const bool exists = found != nullptr;
    const int type = exists ? found->type : -1;
    // A higher speed shortens the wait: a delay of 3 at speed 2 gives 1.5. A speed of zero or less
    // gives 0 instead of a division by zero.
    const float wait = exists && speed > 0.0f ? found->delay / speed : 0.0f;
    orin::WaitForEndOfFrame endOfFrame;
    co_await endOfFrame;
    if (!exists) {
        ReportMissingNode(id);
        co_return;
    }
    {
        ReadMemory& memory = ReadMemory::Get();
        // Asked before MarkRead, otherwise the node would count as read on its first showing and
        // the fast-forward could not tell new lines from old ones.
        m_currentNodeRead = memory.IsRead(id);
        memory.MarkRead(id);
        StorySkip& skip = StorySkip::Get();
        // The fast-forward stops at the first node it may not run through.
        if (skip.Skipping() && !StorySkip::MaySkip(m_currentNodeRead)) skip.Stop();
    }

    switch (static_cast<NodeType>(type)) {
        case NodeType::Blank: {
            SetPopoverUIComponent(ePopoverUI::BLANK, id, true, true);
            if (!skipDelay && !SkipsCurrentNode()) {
                orin::Routine w = WaitForSeconds(wait);
                co_await w;
            }
            StartContinueToNextId(nullptr);
            break;
        }
        case NodeType::Blank_Playsound:
            StartContinueToNextId(nullptr);
            break;
        case NodeType::NormalDialog:
        case NodeType::SystemMessage:
        case NodeType::Image:
        case NodeType::Artifact:
        case NodeType::Stat:
        case NodeType::SystemMessage2: {
            // Closes any overlay before the wait, so the log is visible when the row arrives.
            SetPopoverUIComponent(ePopoverUI::CHAT_CELL, id, true, true);
            if (!skipDelay && !SkipsCurrentNode()) {
                orin::Routine w = WaitForSeconds(wait);
                co_await w;
            }
            LogNode(id);
            ResizeScrollRect(true);
            // Lets the frame with the new row finish before the voice starts. The skip state is
            // asked afresh after it, since a tap may have stopped the fast-forward in the
            // meantime.
            orin::WaitForEndOfFrame laidOut;
            co_await laidOut;
            if (!SkipsCurrentNode()) {
                VoiceChatLine(id);
                orin::Routine voiced = WaitForVoice();
                co_await voiced;
            }
            // Looked up again rather than reusing the pointer from the start of the routine,
            // because several frames have passed.
            StartContinueToNextId(NodeOf(id));
            break;
        }
        case NodeType::Monolog: {
            if (!skipDelay && !SkipsCurrentNode()) {
                orin::Routine w = WaitForSeconds(wait);
                co_await w;
            }
            // A monologue resumes a paused walk, but not one the dream
            // interlude holds: it would run on unseen under the interlude.
            // It waits for the interlude's return and is shown then.
            if (_isHeldByInterlude) {
                orin::WaitUntil released([this] { return !_isHeldByInterlude; });
                co_await released;
            }
            if (!m_isRunningOn) SetOnRunning();
            SetPopoverUIComponent(ePopoverUI::monologPopoverUIComponent, id, true, true);
            // A line the fast-forward runs through is neither waited on nor read aloud.
            if (!SkipsCurrentNode()) {
                VoiceChatLine(id);
                orin::Routine shown = WaitForSeconds(wait);
                co_await shown;
                orin::Routine voiced = WaitForVoice();
                co_await voiced;
            }
            // No row is logged for a monologue here; the reload only brings the log back to its
            // end before the walk goes on.
            if (orin::ui::ListView* view = scroller.Get()) view->ReloadData(1.0f);
            StartContinueToNextId(nullptr);
            break;
        }
        case NodeType::Animation: {
            if (!skipDelay && !SkipsCurrentNode()) {
                orin::Routine w = WaitForSeconds(wait);
                co_await w;
            }
            SetPopoverUIComponent(ePopoverUI::animationPopoverUIComponent, id, true, true);
            // Logged while the animation is still playing, so the row is already in place when the
            // overlay closes.
            LogNode(id);
            ResizeScrollRect(true);
            // The animation overlay moves the walk on when its animation ends.
            break;
        }
        case NodeType::Select:
        case NodeType::Select3:
        case NodeType::Select4: {
            if (!skipDelay && !SkipsCurrentNode()) {
                orin::Routine w = WaitForSeconds(wait);
                co_await w;
            }
            // Read before the choice row is added. Afterwards the last index would be that of the
            // new row, which has not been laid out, and a player at the end of the log would seem
            // to have scrolled away.
            const bool snap = LastRowVisible();
            SetPopoverUIComponent(ePopoverUI::NONE, id, true, true);
            // Must stay the last entry until the answer: WaitsForChoice recognises an open choice
            // by it, and ContinueToNextId(int) removes the last entry as the choice row.
            AddSaveChatDataList(SavedChatData(id, false));
            ResizeScrollRect(snap);
            // There is nothing to pause while the walk waits for an answer; ContinueToNextId(int)
            // switches the buttons on again.
            SetPlayPauseButtonsEnabled(false);
            VoiceChoices(id);
            // The walk waits for the player's answer (the choice cell); the
            // fast-forward stops at every choice.
            StorySkip::Get().Stop();
            break;
        }
        case NodeType::Image_ForcePopup: {
            if (!skipDelay && !SkipsCurrentNode()) {
                orin::Routine w = WaitForSeconds(wait);
                co_await w;
            }
            const bool snap = LastRowVisible();
            SetPopoverUIComponent(ePopoverUI::imagePopoverUIComponent, id, snap, true);
            if (ImagePopoverUIComponent* image = imagePopoverUIComponent.Get()) image->Activate(id, snap);
            if (!SkipsCurrentNode()) {
                orin::Routine shown = WaitForSeconds(wait);
                co_await shown;
            }
            LogNode(id);
            StartContinueToNextId(nullptr);
            break;
        }
        case NodeType::NormalDialog_Focused: {
            FocusedChatPopoverUIComponent* focus = focusedChatPopoverUIComponent.Get();
            // When the overlay is still up as the node arrives, the line replaces the old one
            // without a pause before it.
            const bool focusShown = focus && focus->gameObject()->activeSelf();
            if (!skipDelay && !focusShown && !SkipsCurrentNode()) {
                orin::Routine w = WaitForSeconds(wait);
                co_await w;
            }
            // Room below the log for the overlay, so the last rows stay in view above it.
            if ((focus = focusedChatPopoverUIComponent.Get())) {
                SetBottomPadding(std::ceil(focus->imageFixedHeight + focus->contentPadding));
            }
            const bool snap = LastRowVisible();
            ResizeScrollRect(snap);
            SetPopoverUIComponent(ePopoverUI::focusedChatPopoverUIComponent, id, true, true);
            // A line the fast-forward runs through is neither waited on nor read aloud.
            if (!SkipsCurrentNode()) {
                VoiceChatLine(id);
                orin::Routine shown = WaitForSeconds(wait);
                co_await shown;
                orin::Routine voiced = WaitForVoice();
                co_await voiced;
            }
            // Closes the overlay before the line is logged, so the text moves from the overlay
            // into the log. The scroll lock is left as it is, since the focus overlay does not
            // hold the view.
            SetPopoverUIComponent(ePopoverUI::NONE, id, true, false);
            LogNode(id);
            ResizeScrollRect(snap);
            StartContinueToNextId(nullptr);
            break;
        }
        default:
            // Not a node type: the walk stops here.
            orin::ReportError(util::Format("id:{0} / type {1} is not a node type", id, type));
            break;
    }
}

// Leaves the node: parks if paused, otherwise picks the next id, runs all four slots in order and
// moves on. The current id changes only after the slots, so an action that reads DataManager::Id()
// still sees this node.
orin::Routine ChatUIComponent::ContinueToNextId(const ChatData* node) {
    if (!m_isRunningOn) {
        // The node's commands run when the walk resumes.
        _continuousChatDataProcessRequired = true;
        co_return;
    }
    const ChatData* current = node ? node : NodeOf(DataManager::Id());
    if (!current) {
        ReportMissingNode(DataManager::Id());
        co_return;
    }
    NodeSlots s = CopySlots(*current);
    const int origin = s.id;

    // The next node is chosen before any command runs, so conditions see the
    // progress as it was before this node's own effects.
    std::size_t randomIndex = 0;
    // The index is drawn here and passed in, so the rules themselves stay free of chance. It is
    // below the number of next ids; with no ids, or for a node that does not draw, it stays 0.
    if (StoryRules::DrawsAtRandom(*current) && !s.nextIndices.empty()) {
        randomIndex = util::RandomSource::Get().Index(s.nextIndices.size());
    }
    bool noSecond = false;
    bool malformed = false;
    const int nextId = StoryRules::NextId(StoryProgress::Get(), *current, randomIndex, &noSecond, &malformed);
    if (malformed) ReportMalformedCondition();
    if (noSecond) {
        orin::ReportError(util::Format("id:{0} / a condition failed and there is no second next id", origin));
    }

    // Taken once before the loop, so all slots of the node are treated alike even if an action
    // pauses the walk and thereby stops the fast-forward.
    const bool skipping = SkipsCurrentNode();
    for (Slot& slot : s.slots) {
        // Only slots without an effect are left out. Actions that change progress, music or the
        // picture run during a fast-forward too, or the player's state would differ from a normal
        // read.
        if (skipping && OnlyWaitsAFrame(slot.command)) continue;
        orin::Routine action = RunSlot(std::move(slot));
        co_await action;
    }

    if (nextId == 0) co_return;  // an outcome screen, or nothing, takes over
    // Integer division drops the node's part of the id, so equal quotients mean the same chapter.
    // For another chapter the id is not moved here; the chapter change receives the target
    // instead.
    if (nextId / Define::CHAPTER_DIGIT_VAR == origin / Define::CHAPTER_DIGIT_VAR) {
        DataManager::Id(nextId);
        StartCoroutine(ProcessChatData(false));
    } else {
        HandOverToChapter(nextId);
    }
}

// Runs after an answer. Unlike the other overload it does not check for a pause, and it moves the
// current id before the slots run, so an action that reads DataManager::Id(), such as SnapToTop,
// sees the target of the answer.
orin::Routine ChatUIComponent::ContinueToNextId(int selectIndex) {
    SetPlayPauseButtonsEnabled(true);
    const ChatData* current = NodeOf(DataManager::Id());
    if (!current) {
        ReportMissingNode(DataManager::Id());
        co_return;
    }
    NodeSlots s = CopySlots(*current);

    // The choice row goes; its height moves into the bottom padding (never
    // more than the tab) so the rows above stay where they are.
    float h = m_SaveChatDataList.empty() ? 0.0f : m_SaveChatDataList.back().height;
    h += BottomPadding();
    const float tabHeight = TabHeight();
    if (h >= tabHeight) h = tabHeight;
    SetBottomPadding(std::ceil(h));
    if (!m_SaveChatDataList.empty()) m_SaveChatDataList.pop_back();

    bool malformed = false;
    const StoryRules::Answer answer = StoryRules::AnswerTo(StoryProgress::Get(), *current, selectIndex, &malformed);
    if (malformed) ReportMalformedCondition();
    // Without a target the id stays on the choice, and the ProcessChatData started below shows the
    // same choice again.
    if (answer.nextId) DataManager::Id(*answer.nextId);
    // Remembered for the mark on this answer in later play-throughs.
    ReadMemory::Get().MarkAnswer(s.id, StoryRules::OptionPosition(current->type, selectIndex));
    // An answer runs only its own share of the slots. firstSlot plus slotCount must stay within
    // the four slots of NodeSlots, because the index is used unchecked.
    const int firstSlot = answer.firstSlot;
    const int slotCount = answer.slotCount;
    for (int i = 0; i < slotCount; ++i) {
        orin::Routine action = RunSlot(std::move(s.slots[static_cast<std::size_t>(firstSlot + i)]));
        co_await action;
    }

    // Reloads without the removed choice row before the next node adds its own, and returns to the
    // end of the log so that the reply appears in view.
    ResizeScrollRect(true);
    m_isRunningOn = true;
    // A choice leads within its chapter; without a target the choice shows again.
    StartCoroutine(ProcessChatData(true));
}

// Only passes the target on. The log and the current id are left untouched, and without a chapter
// change the walk ends with a report.
void ChatUIComponent::HandOverToChapter(int nextId) const {
    if (IChapterChange* change = StoryHost::Get().chapterChange.Get()) {
        change->ResetChatDataPoc(nextId);
    } else {
        orin::ReportError(util::Format("id:{0} / no chapter change to hand over to", nextId));
    }
}

// --- Controls ----------------------------------------------------------------------

void ChatUIComponent::OnPointerClick(orin::ui::PointerEventData& eventData) {
    // Taps are ignored while the game screen does not accept input. With no screen registered they
    // go through.
    if (const IGameScreen* screen = StoryHost::Get().gameScreen.Get(); screen && !screen->interactable()) return;
    // Unscaled time, so the spacing of taps does not depend on the game's time scale.
    const auto now = static_cast<float>(world().time().unscaledTime);
    if (StorySkip& skip = StorySkip::Get(); skip.Skipping()) {
        // A tap stops the fast-forward and does nothing else.
        skip.Stop();
        m_last_click_time = now;
        return;
    }
    const float sinceLast = std::fabs(now - m_last_click_time);
    // An ignored tap does not move m_last_click_time. With a minimum of 0.3 and taps at 10.0, 10.2
    // and 10.35, the second is dropped and the third counts, being 0.35 after the first. A paused
    // chat lets quick taps through because it needs them for the double tap.
    if (m_isRunningOn && sinceLast <= minimumTimeToSkip) return;
    if (eventData.dragging) return;
    switch (m_popoverUI) {
        case ePopoverUI::NONE:
        case ePopoverUI::BLANK:
        case ePopoverUI::SELECT:
        case ePopoverUI::CHAT_CELL:
            // While running, a tap cuts the current wait. While paused, a double tap returns a
            // scrolled log to its end without resuming, and a single tap at the end resumes. A
            // single tap on a scrolled, paused log only cuts a wait still in progress.
            if (m_isRunningOn) {
                _click_skip = true;
            } else if (sinceLast < DOUBLE_CLICK_DELTA) {
                if (IsScrolled()) ResizeScrollRect(true);
            } else if (!IsScrolled()) {
                SetOnRunning();
            } else {
                _click_skip = true;
            }
            break;
        case ePopoverUI::focusedChatPopoverUIComponent:
        case ePopoverUI::monologPopoverUIComponent:
            _click_skip = true;
            break;
        // Taps do not shorten an animation.
        case ePopoverUI::animationPopoverUIComponent:
            break;
        case ePopoverUI::imagePopoverUIComponent:
            ResizeScrollRect(true);
            _click_skip = true;
            break;
    }
    m_last_click_time = now;
}

void ChatUIComponent::Play_Pause_Toggle(bool setPlay) {
    if (setPlay && !m_isRunningOn) {
        // Goes to the end before running is switched on: a running chat that is still scrolled up
        // would be paused again by OnscrollerScrolled at the next scroll event.
        ResizeScrollRect(true);
        SetOnRunning();
    } else if (!setPlay && m_isRunningOn) {
        OnComponentDisappears();
    }
}

// Clears the pending flag before it starts the parked step, so a second call cannot run the same
// node's commands twice. With no step pending, the node in progress simply finds the walk running
// when it gets there.
void ChatUIComponent::SetOnRunning() {
    if (_isHeldByInterlude) return;
    m_isRunningOn = true;
    if (_continuousChatDataProcessRequired) {
        _continuousChatDataProcessRequired = false;
        StartContinueToNextId(nullptr);
    }
}

// An open choice has no next step until the player answers, so the fast-forward ends at once.
// Otherwise a paused chat is resumed, as the fast-forward would have nothing to run through.
void ChatUIComponent::OnSkipStarted() {
    if (WaitsForChoice()) {
        StorySkip::Get().Stop();
        return;
    }
    if (!m_isRunningOn) Play_Pause_Toggle(true);
}

// Asked afresh at each wait, so stopping the fast-forward in the middle of a node restores normal
// pace from the next wait on.
bool ChatUIComponent::SkipsCurrentNode() const {
    const StorySkip& skip = StorySkip::Get();
    return skip.Skipping() && StorySkip::MaySkip(m_currentNodeRead);
}

// True only if the last row belongs to the current node and that node is a choice. Answering
// removes the row, which turns this false again.
bool ChatUIComponent::WaitsForChoice() const {
    if (m_SaveChatDataList.empty()) return false;
    const SavedChatData& last = m_SaveChatDataList.back();
    if (last.id != DataManager::Id() || last.isNameCell) return false;
    const ChatData* node = NodeOf(last.id);
    return node && IsChoice(node->type);
}

void ChatUIComponent::SetPlayPauseButtonsEnabled(bool enabled) const {
    if (IGameScreen* screen = StoryHost::Get().gameScreen.Get()) screen->SetPlayPauseBtnEnable(enabled);
}

// --- View --------------------------------------------------------------------------

void ChatUIComponent::SetPopoverUIComponent(ePopoverUI kind, int nodeId, bool snapToBottom, bool scrollLock) {
    // Set before anything else because LockScroll below reads it, as OnPointerClick does to decide
    // what a tap means.
    m_popoverUI = kind;
    PopoverUIComponent* focus = focusedChatPopoverUIComponent.Get();
    PopoverUIComponent* animation = animationPopoverUIComponent.Get();
    PopoverUIComponent* image = imagePopoverUIComponent.Get();
    PopoverUIComponent* monolog = monologPopoverUIComponent.Get();
    auto closeAllBut = [&](PopoverUIComponent* keep) {
        // The overlay to keep is left open rather than closed and reopened; null closes all four.
        for (PopoverUIComponent* p : {focus, animation, image, monolog}) {
            if (p && p != keep) p->Inactivate();
        }
    };
    switch (kind) {
        case ePopoverUI::focusedChatPopoverUIComponent: {
            closeAllBut(focus);
            const bool snap = LastRowVisible();
            if (focus) focus->Activate(nodeId, snap);
            break;
        }
        case ePopoverUI::animationPopoverUIComponent: {
            closeAllBut(animation);
            const bool snap = LastRowVisible();
            if (animation) animation->Activate(nodeId, snap);
            break;
        }
        case ePopoverUI::imagePopoverUIComponent:
            closeAllBut(image);
            if (image) image->Activate(nodeId, snapToBottom);
            break;
        case ePopoverUI::monologPopoverUIComponent:
            closeAllBut(monolog);
            if (monolog) monolog->Activate(nodeId);
            break;
        // Leaves whatever overlay is open as it is.
        case ePopoverUI::SELECT:
            break;
        case ePopoverUI::NONE:
        case ePopoverUI::BLANK:
        case ePopoverUI::CHAT_CELL:
            closeAllBut(nullptr);
            break;
    }
    // Works the lock out again for the new kind, which can also release it: going from a monologue
    // to a plain row makes the log scrollable again.
    if (scrollLock) LockScroll();
}

void ChatUIComponent::LockScroll() {
    orin::ui::ScrollRect* scroll = m_scrollRect.Get();
    if (!scroll) return;
    const bool overlayHoldsTheView = m_popoverUI == ePopoverUI::animationPopoverUIComponent ||
                                     m_popoverUI == ePopoverUI::imagePopoverUIComponent ||
                                     m_popoverUI == ePopoverUI::monologPopoverUIComponent;
    // The focus overlay is not in the list, so the log can still be scrolled beneath it. A change
    // of _isFadding takes effect only when this is called again.
    scroll->SetVertical(!(overlayHoldsTheView || _isFadding));
}

bool ChatUIComponent::IsScrolled() const {
    const orin::ui::ListView* view = scroller.Get();
    if (!view) return false;
    // Measures the distance to the end of the log: a scroll size of 2000 at position 1500 gives
    // 500. The threshold keeps small offsets from counting as scrolled, which would pause the
    // walk.
    return view->ScrollSize() - view->ScrollPosition() > SCROLLED_THRESHOLD;
}

bool ChatUIComponent::LastRowVisible() const {
    const orin::ui::ListView* view = scroller.Get();
    return view && ChatDataLastIndex() == view->LastVisibleRowIndex();
}

void ChatUIComponent::SetBackGroundImg(std::string_view name) {
    if (name.empty()) return;
    orin::ui::Image* bg = backgroundImage.Get();
    if (!bg) return;
    bg->SetSprite(StoryHost::Get().GetSprite(name));
    // Needed along with the sprite, because Initialize leaves the image fully transparent.
    bg->SetColor(Accessibility::Get().BackgroundColor());
}

void ChatUIComponent::CellClear() {
    if (orin::ui::ListView* view = scroller.Get()) view->ClearAll();
}

orin::ui::ListView* ChatUIComponent::GetScroller() const { return scroller.Get(); }

float ChatUIComponent::BottomPadding() const {
    const orin::ui::ListView* view = scroller.Get();
    return view ? view->paddingBottom() : 0.0f;
}

void ChatUIComponent::SetBottomPadding(float padding) {
    if (orin::ui::ListView* view = scroller.Get()) view->SetPaddingBottom(padding);
}

float ChatUIComponent::TabHeight() const { return rectTransform()->rect().height; }

// Shrinks extra bottom padding by the height of the newest rows, so they use up the reserved room
// instead of pushing the log upwards. With padding 900, default 100, spacing 10, a last row of 150
// and a name row of 60, 900 becomes 740 and then 670. It never falls below the default. Each call
// takes the newest rows off again, whether or not they are new.
void ChatUIComponent::GiveBackPadding() {
    const orin::ui::ListView* view = scroller.Get();
    if (!view) return;
    const auto defaultPadding = static_cast<float>(_defaultScrollerBottomPadding);
    const float padding = view->paddingBottom();
    if (padding <= defaultPadding || m_SaveChatDataList.empty()) return;
    const float spacing = view->spacing();
    const std::size_t n = m_SaveChatDataList.size();
    float p = padding - m_SaveChatDataList[n - 1].height - spacing;
    if (n >= 2 && m_SaveChatDataList[n - 2].isNameCell) p -= m_SaveChatDataList[n - 2].height + spacing;
    if (p < defaultPadding) p = defaultPadding;
    SetBottomPadding(std::ceil(p));
}

void ChatUIComponent::MeasureNewRows(orin::ui::ListView& view) {
    // A row gets its height when its view is built, and the list view builds
    // only rows in view. After a fresh start the padding puts the new rows at
    // the top edge of the view, and its rounding up can leave them a unit
    // above it, never built: their views are built here, so that the padding
    // given back and the second reload have their true heights.
    int first = ChatDataLastIndex();
    while (first >= 0 && m_SaveChatDataList[static_cast<std::size_t>(first)].height == 0.0f) --first;
    ++first;
    if (first > ChatDataLastIndex()) return;
    // The jump is only there to get the views built, so the position is put back afterwards.
    const float position = view.ScrollPosition();
    view.JumpToDataIndex(first);
    view.SetScrollPosition(position);
}

// To be called after each change to the log or its padding. With snapToBottom the view ends at the
// newest row; without it the player's scroll position is kept, so someone reading further up is
// not moved.
void ChatUIComponent::ResizeScrollRect(bool snapToBottom) {
    orin::ui::ListView* view = scroller.Get();
    if (!view) return;
    // Two reloads: rows measured while the first builds their views are laid
    // out with their true height by the second.
    if (snapToBottom) {
        view->ReloadData(1.0f);
        MeasureNewRows(*view);
        GiveBackPadding();
        view->ReloadData(1.0f);
        return;
    }
    const float position = view->ScrollPosition();
    orin::ui::RectTransform* tab = rectTransform();
    // Tall enough for every row to be built and measured.
    tab->SetSizeDelta({0.0f, view->contentSize() + 1000.0f});
    view->ReloadData(0.0f);
    tab->SetSizeDelta({0.0f, 0.0f});
    GiveBackPadding();
    view->ReloadData(0.0f);
    view->SetScrollPosition(position);
}

void ChatUIComponent::RemeasureRows() {
    // Done before the early return, since the background has to follow the options even when the
    // log is still empty.
    if (orin::ui::Image* bg = backgroundImage.Get(); bg && bg->sprite()) {
        bg->SetColor(Accessibility::Get().BackgroundColor());
    }
    orin::ui::ListView* view = scroller.Get();
    if (!view || m_SaveChatDataList.empty()) return;
    const float position = view->ScrollPosition();
    // One unit of slack, so rounding does not make a log at its end count as scrolled.
    const bool atBottom = position >= view->ScrollSize() - 1.0f;
    const int anchor = view->FirstVisibleRowIndex();
    float into = 0.0f;
    if (anchor >= 0 && view->GetRowSize(anchor) > 0.0f) {
        // Remembers how far into the top row the view stands, as a share of its height: position
        // 530 in a row that starts at 500 and is 120 high gives 0.25. The share still fits after
        // the row has changed height, which an absolute position would not.
        into = (position - view->GetRowOffset(anchor)) / view->GetRowSize(anchor);
    }
    // Tall enough for every row to be built, and so measured in the new look,
    // while they are laid out at their old heights.
    orin::ui::RectTransform* tab = rectTransform();
    const orin::Vec2 size = tab->sizeDelta();
    tab->SetSizeDelta({size.x, view->contentSize() + 1000.0f});
    view->ReloadData(0.0f);
    tab->SetSizeDelta(size);
    view->ReloadData(atBottom ? 1.0f : 0.0f);
    if (!atBottom && anchor >= 0) view->JumpToDataIndex(anchor, 0.0f, into);
}

// Pads the end of the log so that older rows move out of view. The flag keeps OnscrollerScrolled
// from taking this movement for the player scrolling up; the next ProcessChatData clears it.
orin::Routine ChatUIComponent::SnapToTop() {
    _isSnaptoTopPoc = true;
    float lastHeights = 0.0f;
    const std::size_t n = m_SaveChatDataList.size();
    if (n > 0) {
        lastHeights = m_SaveChatDataList[n - 1].height;
        if (n >= 2 && m_SaveChatDataList[n - 2].isNameCell) lastHeights += m_SaveChatDataList[n - 2].height;
    }
    // The last rows are added because ResizeScrollRect gives their height back through
    // GiveBackPadding. With a tab of 1600, rows of 200 and 80 and spacing 10, a blank starts at
    // 1880 and keeps 1580, about a full tab. Another type starts at 1600 and keeps 1300, which
    // leaves room for its own rows.
    float c = TabHeight() + lastHeights;
    const ChatData* node = NodeOf(DataManager::Id());
    const bool blank = node && IsType(node->type, NodeType::Blank);
    // The rows of the node being shown stay in view when it is not a blank.
    if (!blank && n > 0) c -= lastHeights;
    SetBottomPadding(std::ceil(c));
    ResizeScrollRect(true);
    const float speed = DataManager::ChatAppearingSpeed();
    const float wait = node && speed > 0.0f ? node->delay / speed : 0.0f;
    orin::Routine w = WaitForSeconds(wait);
    co_await w;
}

// A name row is wanted when the speaker changes or the run of lines was broken by a monologue or a
// choice. Nodes without a thumbnail or name get none. Position 0 gets one only as the first row of
// the log.
bool ChatUIComponent::CheckNameCellIsRequired(int nodeId) const {
    const ChatData* node = NodeOf(nodeId);
    if (!node || node->thumbnail == 0 || node->nameCode == 0) return false;
    switch (static_cast<NodeType>(node->type)) {
        case NodeType::NormalDialog:
        case NodeType::Monolog:
        case NodeType::Image:
        case NodeType::Artifact:
        case NodeType::Stat:
        case NodeType::Image_ForcePopup:
        case NodeType::NormalDialog_Focused:
            break;
        default:
            return false;
    }
    if (m_SaveChatDataList.empty()) return true;
    if (node->position == 0) return false;
    const ChatData* previous = NodeOf(m_SaveChatDataList.back().id);
    if (!previous) return true;
    return previous->nameCode != node->nameCode || previous->thumbnail != node->thumbnail ||
           IsType(previous->type, NodeType::Monolog) || IsChoice(previous->type);
}

// --- List view delegate -----------------------------------------------------------

int ChatUIComponent::GetNumberOfCells(orin::ui::ListView&) { return static_cast<int>(m_SaveChatDataList.size()); }

float ChatUIComponent::GetCellViewSize(orin::ui::ListView&, int dataIndex) {
    if (dataIndex < 0 || dataIndex >= static_cast<int>(m_SaveChatDataList.size())) return 0.0f;
    return m_SaveChatDataList[static_cast<std::size_t>(dataIndex)].height;
}

// Fills all heights in one call; if the span does not hold exactly one entry per row, nothing is
// written and the result is false.
bool ChatUIComponent::GetCellViewSizes(orin::ui::ListView&, std::span<float> sizes) {
    if (sizes.size() != m_SaveChatDataList.size()) return false;
    for (std::size_t i = 0; i < sizes.size(); ++i) sizes[i] = m_SaveChatDataList[i].height;
    return true;
}

orin::ui::ListCellView* ChatUIComponent::GetCellView(orin::ui::ListView& view, int dataIndex, int) {
    if (dataIndex < 0 || dataIndex >= static_cast<int>(m_SaveChatDataList.size())) return nullptr;
    // A reference into the log, not a copy. The height passed to the cell is the one
    // GetCellViewSize reports for this row.
    SavedChatData& entry = m_SaveChatDataList[static_cast<std::size_t>(dataIndex)];
    const ChatData* node = NodeOf(entry.id);
    if (!node) return nullptr;
    const std::optional<eChatCellViewPrefab> prefab = RowTemplate(*node, entry.isNameCell);
    if (!prefab) {
        orin::ReportError(util::Format("id:{0} / position {1} has no chat cell", entry.id, node->position));
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(*prefab);
    // Templates are fetched once per kind and kept. One that could not be found stays empty and is
    // asked for again the next time a row needs it.
    if (!m_cellTemplates[index]) m_cellTemplates[index] = StoryHost::Get().GetChatCellTemplate(ChatCellViewPrefabName(*prefab));
    const orin::TemplateRef& tpl = m_cellTemplates[index];
    if (!tpl) return nullptr;
    orin::ui::ListCellView* row = view.GetCellView(tpl);
    if (!row) return nullptr;
    if (auto* cell = dynamic_cast<ChatCellView*>(row)) {
        cell->Initialize(this);
        cell->SetData(entry.id, entry.height);
        orin::Ref<ChatUIComponent> self(this);
        // The callback goes through the Ref because a row's view may outlive this component.
        cell->SetEventCallBack([self](int id, int flag) {
            if (ChatUIComponent* chat = self.Get()) chat->OnChatCellCB(id, flag);
        });
    }
    // Applied each time a row is handed out, after its data is set, so a row also picks up a font
    // that changed since it was last shown.
    FontManager::Get().ChangeFont(row->gameObject());
    return row;
}

// Only choice rows react to coming into or leaving view; the cast gives null for other rows, which
// are left alone.
void ChatUIComponent::OnCellViewVisibilityChanged(orin::ui::ListCellView& view) {
    if (auto* choice = dynamic_cast<SelectCell*>(&view)) choice->OnVisibilityChanged();
}

void ChatUIComponent::OnscrollerScrolled(orin::ui::ListView&, orin::Vec2, float) {
    // Scrolling away from the end of a running log counts as a pause, so no new row arrives while
    // the player reads back. A log that is already paused needs nothing more.
    if (!_isSnaptoTopPoc && m_isRunningOn && IsScrolled()) OnComponentDisappears();
}

void ChatUIComponent::OnChatCellCB(int, int) {}

}  // namespace vela
