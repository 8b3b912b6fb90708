/*
 * Slides a credits panel in and out by its anchored y position: 0 when shown, its own height when
 * hidden. Both directions go through OnVisibilityChanged, which flips m_IsVisible at once and
 * leaves the movement to m_slide, so IsShown is already false while the sheet is still sliding
 * away. The texts are filled on opening, not in Initialize.
 */
#include "game/outcomes/credit_ui_component.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"

namespace vela {

void CreditUIComponent::Fields(orin::FieldMap& f) {
    f("titleText", titleText);
    f("contentText", contentText);
    f("contentPadding", contentPadding);
}

void CreditUIComponent::Initialize(GameUIComponent& /*gameUI*/) { Initialize(); }

void CreditUIComponent::Initialize() {
    m_slide.Stop();
    m_IsVisible = false;
    gameObject()->SetActive(false);
}

bool CreditUIComponent::OnEscClick() {
    // False tells the caller that nothing was closed; that includes a second press during the
    // closing slide.
    if (!m_IsVisible) return false;
    OnVisibilityChanged(false);
    return true;
}

void CreditUIComponent::OnVisibilityChanged(bool isVisible) {
    m_IsVisible = isVisible;
    orin::ui::RectTransform* rect = rectTransform();
    const float height = rect->size().y;
    orin::Ref<CreditUIComponent> self(this);
    if (isVisible) {
        gameObject()->SetActive(true);
        m_slide.ToY(rect, 0.0f, SLIDE_TIME, {}, [self, height] {
            CreditUIComponent* sheet = self.Get();
            if (!sheet) return;
            sheet->rectTransform()->SetAnchoredPosition({0.0f, height});
            if (orin::ui::Text* title = sheet->titleText.Get()) {
                title->SetText(std::string(StringTable::Get().Lang(Define::CREDIT).content));
            }
            if (orin::ui::Text* content = sheet->contentText.Get()) {
                content->SetText(DataBaseManager::Ins()->LoadCreditTextFromDB());
                // Has to follow SetText, since the preferred height depends on the text: 1800 of
                // text plus the default padding of 200 gives 2000.
                content->rectTransform()->SetSizeDelta({0.0f, content->preferredHeight() + sheet->contentPadding});
            }
        });
    } else {
        m_slide.ToY(rect, height, SLIDE_TIME, [self] {
            if (CreditUIComponent* sheet = self.Get()) sheet->gameObject()->SetActive(false);
        });
    }
}

}  // namespace vela
