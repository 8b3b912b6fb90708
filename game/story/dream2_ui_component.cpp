/*
 * Plays a one-picture interlude over the chat. Show stores the outcome id, its type and the
 * callback, then has ImgShowDelayProc fill the panel and install the click handler. A tap runs
 * through OnPointerClick to ReturnToChatUIComponent, which hides the panel, wakes the chat and
 * reports the type. Initialize has to come first, since it supplies the chat link. The recorded
 * steps keep the order in which this happened.
 */
#include "game/story/dream2_ui_component.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/content/data_base_manager.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/story/chat_ui_component.h"
#include "game/story/outcome_picture.h"

namespace vela {

namespace {

// Returns a view into the caller's characters, so it lasts only as long as they do. A string of
// blanks alone comes back empty, which ImgShowDelayProc takes as no sound.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace

void Dream2UIComponent::Fields(orin::FieldMap& f) {
    f("endImage", endImage);
    f("continueText", continueText);
    f("subTitleText", subTitleText);
    f("contentText", contentText);
    f("delayToEnableInteraction", delayToEnableInteraction);
}

void Dream2UIComponent::Initialize(GameUIComponent& gameUI) {
    if (!chatUIComponent) chatUIComponent = gameUI.chatUIComponent;
    Initialize();
}

void Dream2UIComponent::Initialize() {
    rectTransform()->SetAnchoredPosition({0.0f, 0.0f});
    gameObject()->SetActive(false);
}

void Dream2UIComponent::Close() { gameObject()->SetActive(false); }
bool Dream2UIComponent::IsShown() const { return gameObject()->activeSelf(); }

void Dream2UIComponent::Show(int id, int type, std::function<void(int)> callback) {
    onComplete = std::move(callback);
    m_value = id;
    m_type = type;
    // For another type the values above are stored, but the panel is left as it was and the
    // callback is not called.
    if (type != TYPE_DREAM2) return;
    ImgShowDelayProc();
}

void Dream2UIComponent::ImgShowDelayProc() {
    m_steps.push_back("ImgShowDelayProc");
    interactable = false;
    gameObject()->SetActive(true);
    const End* end = DataBaseManager::Ins()->GetEnd(m_value);
    // Without a record the panel still opens, silent and with an empty line, so the player can tap
    // back into the chat.
    if (end) {
        const std::string_view bgm = Trimmed(end->bgm);
        if (!bgm.empty()) {
            SoundManager::EFM_Play(bgm);
            m_steps.push_back("EFM_Play " + std::string(bgm));
        }
    }
    if (orin::ui::Image* image = endImage.Get()) {
        if (end) {
            if (orin::SpriteRef sprite = OutcomePicture(end->imageCode)) {
                image->SetSprite(sprite);
                const float width = rectTransform()->size().x;
                // As wide as the panel, with the height from the sprite's proportions: a panel
                // 1080 wide and an 800 by 600 sprite give 1080 by 810.
                image->rectTransform()->SetSizeDelta({width, width * sprite->height() / sprite->width()});
            }
        }
        image->SetEnabled(true);
    }
    if (orin::ui::Text* cont = continueText.Get()) {
        cont->SetText("");
        cont->SetEnabled(false);
    }
    if (orin::ui::Text* sub = subTitleText.Get()) sub->SetText("");
    if (orin::ui::Text* content = contentText.Get()) {
        content->SetText(end ? std::string(StringTable::Get().Lang(end->subtitleCode).content) : std::string());
    }
    onClick = [self = orin::Ref<Dream2UIComponent>(this)](orin::ui::PointerEventData* e) {
        if (Dream2UIComponent* panel = self.Get()) panel->ReturnToChatUIComponent(e);
    };
    interactable = true;
    if (orin::ui::Text* cont = continueText.Get()) cont->SetEnabled(true);
}

void Dream2UIComponent::ReturnToChatUIComponent(orin::ui::PointerEventData* /*eventData*/) {
    gameObject()->SetActive(false);
    if (ChatUIComponent* chat = chatUIComponent.Get()) {
        chat->OnComponentAppears();
        m_steps.push_back("OnComponentAppears");
    }
    // Called last, once the chat has been woken, and with the outcome's type rather than its id.
    if (onComplete) onComplete(m_type);
}

void Dream2UIComponent::OnPointerClick(orin::ui::PointerEventData& eventData) {
    // Both tests are needed: interactable is false while the panel is being filled, and calling an
    // onClick that was never set would throw.
    if (!interactable || !onClick) {
        m_steps.push_back("TapIgnored");
        return;
    }
    m_steps.push_back("Tap");
    onClick(&eventData);
}

}  // namespace vela
