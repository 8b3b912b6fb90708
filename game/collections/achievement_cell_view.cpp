/*
 * Fills a reusable list cell from one row. Initialize stores the tab, SetData resolves the row to
 * an id, a record and state bits and then sets every view for either the earned or the locked
 * look, and OnClick passes the stored record to the information panel. Both looks must set the
 * same properties, or a recycled cell would keep parts of its previous row.
 */
#include "game/collections/achievement_cell_view.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "game/collections/achievement_info_ui.h"
#include "game/collections/achievement_ui_component.h"
#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/media/sound_manager.h"
#include "game/progress/data_manager.h"
#include "game/story/game_ui_component.h"

namespace vela {

void AchievementCellView::Fields(orin::FieldMap& f) {
    f("image", image);
    f("index_text", index_text);
    f("title", title);
    f("button", button);
    f("titleColor", titleColor);
    f("lockedTitleColor", lockedTitleColor);
}

void AchievementCellView::Awake() {
    // Must be read before the first SetData, which may overwrite the picture's colour with white.
    if (orin::ui::Image* picture = image.Get()) m_lockedImageColor = picture->color();
    if (orin::ui::Button* b = button.Get()) {
        // The listener holds a Ref rather than `this`, so a click after the cell is gone does
        // nothing.
        orin::Ref<AchievementCellView> self(this);
        b->onClick.AddListener([self] {
            if (AchievementCellView* cell = self.Get()) cell->OnClick();
        });
    }
}

void AchievementCellView::Initialize(AchievementUIComponent* owner) {
    m_owner = owner;
    FollowFont();
}

void AchievementCellView::SetData(int index) {
    AchievementUIComponent* owner = m_owner.Get();
    // With a tab the id comes from its list, 0 meaning no such row; without one, ids are taken as
    // consecutive, so row 3 is ACHIEVEMENT_INI() + 3.
    id = owner ? owner->IdAt(index) : Define::ACHIEVEMENT_INI() + index;
    if (orin::ui::Text* number = index_text.Get()) number->SetText(CollectionFill::IndexText(index, m_number));
    // A row beyond the tab's ids has no record; without a tab the lookup
    // reports a missing id to the error sink.
    m_ach = owner && id == 0 ? nullptr : DataBaseManager::Ins()->GetAchievement(id);

    CollectionStateCache::Bits state = 0;
    if (owner) {
        state = owner->StateOf(index, id);
    } else {
        if (DataManager::GetAchievementState(id)) state |= AchievementUIComponent::EARNED;
        if (DataManager::GetAchievementHintState(id)) state |= AchievementUIComponent::HINTED;
    }
    // The bit alone is not enough: the earned branch dereferences the record.
    const bool earned = m_ach && (state & AchievementUIComponent::EARNED);
    orin::ui::Image* picture = image.Get();
    orin::ui::Text* name = title.Get();
    if (earned) {
        if (picture) {
            picture->SetColor(orin::Color::White());
            picture->SetSprite(CollectionFill::Picture(m_ach->exclusiveThumbnail));
        }
        if (name) {
            name->SetText(CollectionFill::Lang(m_ach->informationCode));
            name->SetColor(titleColor);
        }
    } else {
        if (picture) {
            picture->SetColor(m_lockedImageColor);
            picture->SetSprite(CollectionFill::SpriteNamed(Define::ACHIVE_LOCK_IMG));
        }
        if (name) {
            const bool hinted = m_ach && (state & AchievementUIComponent::HINTED);
            name->SetText(hinted ? CollectionFill::Lang(m_ach->HintCode) : UNKNOWN_TITLE);
            name->SetColor(lockedTitleColor);
        }
    }
    if (orin::ui::Button* b = button.Get()) b->SetInteractable(earned);
}

void AchievementCellView::OnClick() {
    // Locked rows keep their record too, so this check stops only rows without one; locked rows
    // rely on the button being off.
    if (!m_ach) return;
    SoundManager::Click();
    GameUIComponent* game = GameUIComponent::Get();
    if (!game) return;
    if (auto* info = dynamic_cast<AchievementInfoUI*>(game->achievementInfoUI.Get())) info->Show(*m_ach);
}

}  // namespace vela
