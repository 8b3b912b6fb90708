/*
 * Fills the panel's views from an achievement record and then slides it in. Show may be called
 * again for another record, so it resets the picture each time, while Close acts only on a shown
 * panel.
 */
#include "game/collections/achievement_info_ui.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "game/collections/collection_fill.h"
#include "game/content/content_records.h"
#include "game/content/data_base_manager.h"

namespace vela {

void AchievementInfoUI::Fields(orin::FieldMap& f) {
    f("m_closeBtn", m_closeBtn);
    f("m_text", m_text);
    f("m_Image", m_Image);
    f("m_description", m_description);
}

void AchievementInfoUI::Awake() {
    if (orin::ui::Button* close = m_closeBtn.Get()) {
        orin::Ref<AchievementInfoUI> self(this);
        close->onClick.AddListener([self] {
            if (AchievementInfoUI* panel = self.Get()) panel->Close();
        });
    }
}

void AchievementInfoUI::Show(const Achievement& ach) {
    if (orin::ui::Image* picture = m_Image.Get()) {
        // Hidden first, so that neither a zero image code nor a failed sprite lookup leaves the
        // previous achievement's picture on view.
        CollectionFill::SetShown(picture->gameObject(), false);
        if (ach.imageCode != 0) {
            if (orin::SpriteRef sprite = CollectionFill::Picture(ach.imageCode)) {
                picture->SetSprite(std::move(sprite));
                CollectionFill::SetShown(picture->gameObject(), true);
            }
        }
    }
    CollectionFill::SetLabel(m_text.Get(), CollectionFill::Lang(ach.informationCode));
    CollectionFill::SetLabel(m_description.Get(), CollectionFill::Lang(ach.discriptionCode));
    // Last, so the sheet comes in with its new content already set.
    SlideIn();
}

void AchievementInfoUI::Close() {
    // Keeps a repeated close, or one on a hidden panel, from starting a slide.
    if (!IsShown()) return;
    SlideOut();
}

}  // namespace vela
