/*
 * Shows an outcome's line and picture over the chat and hands control back on a tap. Show keeps
 * the callback, id and type; ImgShowDelayProc plays the sound, fills the panel and installs
 * onClick; the click runs ReturnToChatUIComponent. No coroutine or fade lies between, so the panel
 * accepts taps as soon as ImgShowDelayProc returns.
 */
#include "game/outcomes/dream2_ui_component.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/content/data_base_manager.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/story/chat_ui_component.h"

namespace vela {

namespace {

// The result is a view into the caller's text, not a copy: " wind\r\n" gives "wind", and a string
// of blanks gives an empty view, which ImgShowDelayProc takes as no sound to play.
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

void Dream2UIComponent::Show(int id, int type, std::function<void(int)> callback) {
    onComplete = std::move(callback);
    m_value = id;
    m_type = type;
    if (type != TYPE_DREAM2) return;
    ImgShowDelayProc();
}

void Dream2UIComponent::ImgShowDelayProc() {
    Record("ImgShowDelayProc");
    interactable = false;
    gameObject()->SetActive(true);
    const End* end = DataBaseManager::Ins()->GetEnd(m_value);
    if (end) {
        const std::string_view bgm = Trimmed(end->bgm);
        if (!bgm.empty()) {
            SoundManager::EFM_Play(bgm);
            Record("EFM_Play " + std::string(bgm));
        }
    }
    ShowEndPicture(end, rectTransform()->size().x);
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
        Record("OnComponentAppears");
    }
    // Runs last, once the panel is hidden and the chat, if set, has been told it is back; the
    // callback gets the type, 13, not the id.
    if (onComplete) onComplete(m_type);
}

}  // namespace vela
