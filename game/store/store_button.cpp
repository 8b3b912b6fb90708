/*
 * Shows the ticket balance and drives two tweens on it: a bump of the scale and a blink of the
 * number's colour. UpdateUI() handles balance changes and ends in UpdateColor(), which picks
 * white, the steady alarm colour or the blink from the balance and the motion option. A change of
 * the accessibility options calls UpdateColor() directly.
 */
#include "game/store/store_button.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/tween/tween.h"
#include "engine/tween/ui_shortcuts.h"
#include "game/core/define.h"
#include "game/progress/data_manager.h"
#include "game/ui/accessibility.h"

namespace vela {

void StoreButton::Fields(orin::FieldMap& f) {
    f("button", button);
    f("text", text);
}

void StoreButton::Awake() { Initialize(); }

// Does its work once, from Awake() or from an UpdateUI() that comes earlier. The text's colour has
// to be taken before UpdateColor() first changes it, because the blink starts from it.
void StoreButton::Initialize() {
    if (m_initialised) return;
    m_initialised = true;
    if (orin::ui::Text* t = text.Get()) m_initialColor = t->color();
    orin::Ref<StoreButton> self(this);
    m_optionsListener = Accessibility::Get().changed.AddListener([self] {
        if (StoreButton* b = self.Get()) b->UpdateColor();
    });
}

void StoreButton::OnDestroy() {
    if (m_optionsListener != 0) Accessibility::Get().changed.RemoveListener(m_optionsListener);
    m_optionsListener = 0;
}

void StoreButton::OnEnable() { UpdateUI(false); }

void StoreButton::SetBalanceText() {
    if (orin::ui::Text* t = text.Get()) t->SetText(std::to_string(DataManager::GetTicketAmount()));
}

void StoreButton::UpdateUI(bool animate) {
    Initialize();
    orin::ui::RectTransform* rect = button.Get() ? button->gameObject()->GetComponent<orin::ui::RectTransform>()
                                                 : rectTransform();
    // A bump cut short may not have reached the callback that writes the number, but both branches
    // below see to the text again.
    if (m_bump.IsActive()) m_bump->Kill(false);
    m_bump = {};
    if (animate && rect && Accessibility::Get().pulsesRun()) {
        rect->SetLocalScale({1.0f, 1.0f, 1.0f});
        orin::Ref<StoreButton> self(this);
        // The number changes at the peak: 0.1 s up, the new balance, 0.2 s of hold, 0.2 s down, so
        // 0.5 s in all.
        m_bump = orin::tween::NewSequence();
        m_bump->Append(orin::tween::DOScale(rect, BUMP_SCALE, 0.1f)->SetEase(orin::tween::Ease::Linear))
            ->AppendCallback([self] {
                if (StoreButton* b = self.Get()) b->SetBalanceText();
            })
            ->AppendInterval(0.2f)
            ->Append(orin::tween::DOScale(rect, 1.0f, 0.2f)->SetEase(orin::tween::Ease::Linear))
            ->SetTarget(orin::Ref<orin::Object>(this));
    } else {
        if (rect) rect->SetLocalScale({1.0f, 1.0f, 1.0f});
        SetBalanceText();
    }
    UpdateColor();
}

void StoreButton::UpdateColor() {
    orin::ui::Text* t = text.Get();
    if (!t) return;
    if (DataManager::GetTicketAmount() >= Define::TicketShortageAlaramValue) {
        if (m_blink.IsActive()) m_blink->Kill(false);
        m_blink = {};
        t->SetColor(orin::Color::White());
        return;
    }
    if (!Accessibility::Get().pulsesRun()) {
        if (m_blink.IsActive()) m_blink->Kill(false);
        m_blink = {};
        t->SetColor(ALARM_COLOR);
        return;
    }
    // A running blink is left alone, so further changes below the shortage level do not start it
    // over.
    if (m_blink.IsActive()) return;
    t->SetColor(m_initialColor);
    m_blink = orin::tween::DOColor(t, ALARM_COLOR, 1.5f)
                  ->SetEase(orin::tween::Ease::Linear)
                  ->SetDelay(0.5f)
                  ->SetLoops(-1, orin::tween::LoopType::Yoyo);
}

}  // namespace vela
