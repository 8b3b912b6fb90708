/*
 * Lays out the options of a choice node as stacked buttons and carries a press through to the
 * story player. SetData splits the node's line into options, sizes the row and fills m_costList,
 * which OnClick later reads to price the pressed option, so the row needs its data before it can
 * be pressed. A press locks the buttons; they open again when the shortage box closes or cannot be
 * made, or when the row is laid out anew. The colour pulses run apart from this, driven by
 * visibility changes.
 */
#include "game/story/select_cell.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/tween/tween.h"
#include "engine/tween/ui_shortcuts.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/content_records.h"
#include "game/content/tag_vocabulary.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/progress/data_manager.h"
#include "game/progress/read_memory.h"
#include "game/story/chat_cell_text.h"
#include "game/story/chat_ui_component.h"
#include "game/story/choice_screen.h"
#include "game/story/select_cell_cost.h"
#include "game/story/story_rules.h"
#include "game/ui/accessibility.h"
#include "game/ui/button.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"

namespace vela {

namespace {

// The option texts of a choice line, in order.
std::vector<std::string> SplitOptions(std::string_view line) {
    // Starts with one empty text, so a line without a slash gives one option and an empty line
    // gives one empty option; "Yes/No" gives two.
    std::vector<std::string> options(1);
    for (char c : line) {
        if (c == '/') {
            options.emplace_back();
        } else {
            options.back().push_back(c);
        }
    }
    return options;
}

}  // namespace

void SelectCell::Initialize(ChatUIComponent* component) {
    ChatCellView::Initialize(component);
    m_ActionCB = nullptr;
}

void SelectCell::SetData(int nodeId, float& height) {
    ChatCellView::SetData(nodeId, height);
    StringTable& strings = StringTable::Get();

    std::string line(strings.ChatLang(nodeId).content);
    if (m_nbsp) line = ChatCellNoBreakSpaces(line);
    const std::vector<std::string> options = SplitOptions(ChatCellLineBreaks(line));

    const float half = contentPaddingHeight * 0.5f;
    float y = half;
    // y is the top of the next option and ends as the row's height. With contentPaddingHeight 40
    // and two buttons 100 high it goes 20, 140, 260, which leaves 20 below the last one.
    for (std::size_t i = 0; i < options.size(); ++i) y += half + LayoutOption(i, options[i], y);
    height = y;

    m_ChatData = strings.GetChatData(nodeId);
    m_costList = m_ChatData ? StoryRules::OptionCostTypes(*m_ChatData) : std::vector<int>{};
    for (std::size_t p = 0; p < buttons.size(); ++p) {
        UIExtension::Button* button = buttons[p].Get();
        if (!button) continue;
        // The mark of an answer taken in an earlier play-through.
        if (orin::GameObject* mark = button->gameObject()->Find(CHOSEN_MARK)) {
            mark->SetActive(m_ChatData && ReadMemory::Get().IsAnswerChosen(nodeId, static_cast<int>(p)));
        }
        // The search includes inactive objects because a badge without a cost has switched its own
        // object off.
        SelectCellCost* badge = button->gameObject()->GetComponentInChildren<SelectCellCost>(true);
        if (!badge) continue;
        const int type = p < m_costList.size() ? m_costList[p] : 0;
        badge->SetData(static_cast<int>(p), Define::GetCostByType(type));
    }
}

float SelectCell::LayoutOption(std::size_t index, std::string option, float y) {
    UIExtension::Button* button = index < buttons.size() ? buttons[index].Get() : nullptr;
    // An option without a button takes no height of its own, though SetData still adds the gap for
    // it.
    if (!button) return 0.0f;
    orin::ui::RectTransform* background = button->rectTransform();
    orin::Vec2 textSize;
    if (orin::ui::Text* label = button->text.Get()) {
        label->SetText(std::move(option));
        textSize = FitChatCellText(*label, maxTextWidth);
    } else {
        ReportMissing("buttons/text");
    }
    const orin::Vec2 size = textSize + textPadding;
    background->SetSizeDelta(size);
    // y grows downward while the anchored position grows upward, hence the minus sign; adding half
    // the height aims at the button's centre. A button 100 high at y 20 goes to -70.
    background->SetAnchoredPosition({defaultAnchorPositionX, -(y + size.y * 0.5f)});
    button->SetInteractable(true);
    return size.y;
}

void SelectCell::SetEventCallBack(EventCallBack callback) {
    // The base gets its copy first; moving before this call would hand it an emptied callback.
    ChatCellView::SetEventCallBack(callback);
    m_ActionCB = std::move(callback);
}

int SelectCell::OptionPosition(int callbackIndex) const {
    // Without the node's record the row counts as a two-option Select, where the callback index is
    // the position itself; on a Select4 row callback 4 gives position 2.
    const ChatData* node = StringTable::Get().GetChatData(id);
    return StoryRules::OptionPosition(node ? node->type : static_cast<int>(NodeType::Select), callbackIndex);
}

int SelectCell::OptionCost(int position) const {
    return StoryRules::OptionCost(m_costList, position);
}

void SelectCell::OnClick(int callbackIndex) {
    SoundManager::EFM_Play(Define::SELECT_CLICK_EFM);
    // Locked before tickets are taken, so a second press cannot charge twice or continue the story
    // twice.
    SetButtonsInteractable(false);

    const int cost = OptionCost(OptionPosition(callbackIndex));
    if (DataManager::GetTicketAmount() < cost) {
        OpenShortageBox();
        return;
    }
    // The first run of chapter 1 is free.
    if (StoryRules::AnswerCharged(DataManager::Chapter(), DataManager::ClearCount())) {
        DataManager::AdjustTicketAmount(-cost);
        if (IChoiceScreen* screen = FindChoiceScreen()) screen->UpdateTicketCounter(cost > 0);
    }
    if (ChatUIComponent* chat = chatUIComponent()) chat->StartContinueToNextId(callbackIndex);
}

void SelectCell::OpenShortageBox() {
    StringTable& strings = StringTable::Get();
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::TwoButton);
    if (!box) {
        // No box means no close callback, so the options are unlocked here or the row would stay
        // unpressable.
        SetButtonsInteractable(true);
        return;
    }
    m_shortageBox = box;
    // The callbacks reach the cell through a Ref and check it on use, since the box may still be
    // there when the row is gone.
    const orin::Ref<SelectCell> self = this;
    box->SetupElement(
        strings.Lang(TICKET_SHORTAGE_TEXT).content, strings.Lang(TICKET_SHORTAGE_STORE).content,
        [self] {
            if (SelectCell* cell = self.Get()) cell->CloseShortageBox(true);
        },
        strings.Lang(TICKET_SHORTAGE_CLOSE).content,
        [self] {
            if (SelectCell* cell = self.Get()) cell->CloseShortageBox(false);
        },
        [self] {
            if (SelectCell* cell = self.Get()) cell->OnShortageBoxClosed();
        });
}

void SelectCell::CloseShortageBox(bool openStore) {
    // Without a box to dispose of, no close callback would run, so the unlocking is then done
    // directly. In both cases this comes before the store opens.
    if (PopupMessage* box = m_shortageBox.Get()) {
        box->Dispose();  // its close callback frees the options
    } else {
        OnShortageBoxClosed();
    }
    if (!openStore) return;
    if (IChoiceScreen* screen = FindChoiceScreen()) screen->ShowStoreWindow();
}

void SelectCell::OnShortageBoxClosed() {
    m_shortageBox.Reset();
    SetButtonsInteractable(true);
}

PopupMessage* SelectCell::shortageBox() const { return m_shortageBox.Get(); }

void SelectCell::SetButtonsInteractable(bool interactable) const {
    for (const auto& ref : buttons) {
        if (UIExtension::Button* button = ref.Get()) button->SetInteractable(interactable);
    }
}

void SelectCell::OnVisibilityChanged() {
    // The pulse takes the colour over from the button's own state tweens, so
    // every colour tween of an option ends first (at its end state).
    StopPulses();
    // The pulse dims the option's plate: neither under reduced motion nor
    // under high contrast, whose ink is chosen for the plate at rest.
    const Accessibility& options = Accessibility::Get();
    if (!active || !options.pulsesRun() || options.highContrast()) return;
    for (const auto& ref : buttons) {
        UIExtension::Button* button = ref.Get();
        orin::ui::Graphic* graphic = button ? button->targetGraphic() : nullptr;
        if (!graphic) continue;
        // The tween starts from the colour set here and swings between grey and the normal colour,
        // one second each way, until StopPulses ends it.
        graphic->SetColor(PULSE_FROM);
        orin::tween::DOColor(graphic, button->colorOnNormal, 1.0f)->SetLoops(-1, orin::tween::LoopType::Yoyo);
    }
}

void SelectCell::StopPulses() {
    for (const auto& ref : buttons) {
        UIExtension::Button* button = ref.Get();
        if (orin::ui::Graphic* graphic = button ? button->targetGraphic() : nullptr) orin::tween::DOKill(graphic, true);
    }
}

void SelectCell::Methods(orin::MethodMap& m) { m("OnClick", &SelectCell::OnClick); }

// Binds the template settings by name; runtime members such as m_costList stay out because SetData
// rebuilds them.
void SelectCell::Fields(orin::FieldMap& f) {
    f("defaultAnchorPositionX", defaultAnchorPositionX);
    f("maxTextWidth", maxTextWidth);
    f("contentPaddingHeight", contentPaddingHeight);
    f("buttons", buttons);
    f("textPadding", textPadding);
    f("m_nbsp", m_nbsp);
}

}  // namespace vela
