/*
 * Fills the slots of one recycled grid row from the history table and the player's progress. The
 * tab hands over itself and a grid index before each use; the row turns the index into an id,
 * hides slots without a record and draws the others as found or locked. Because rows are reused, a
 * fill has to set again what an earlier entry may have changed. Taps go through the row's current
 * id, so they follow the latest fill.
 */
#include "game/collections/history_cell_view.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/collections/collection_layout.h"
#include "game/collections/history_description_ui_component.h"
#include "game/collections/history_ui_component.h"
#include "game/content/data_base_manager.h"
#include "game/content/table.h"
#include "game/core/define.h"
#include "game/media/sound_manager.h"
#include "game/progress/data_manager.h"
#include "game/story/game_ui_component.h"

namespace vela {

void HistoryCellView::ContentInfo::Fields(orin::FieldMap& f) {
    f("button", button);
    f("image", image);
    f("empty_Image", empty_Image);
    f("index_text", index_text);
}

void HistoryCellView::Fields(orin::FieldMap& f) {
    f("contents", contents);
    f("captionColor", captionColor);
    f("lockedCaptionColor", lockedCaptionColor);
}

void HistoryCellView::Awake() {
    // Kept in step with contents: a slot without a picture still adds an entry, so an index means
    // the same slot in both vectors. The tints are taken here because later fills overwrite the
    // pictures' colours.
    m_lockedImageColors.clear();
    for (std::size_t i = 0; i < contents.size(); ++i) {
        orin::ui::Image* picture = contents[i].image.Get();
        m_lockedImageColors.push_back(picture ? picture->color() : orin::Color::White());
        if (UIExtension::Button* b = contents[i].button.Get()) {
            // The listener holds a reference and a slot number rather than an id, since the id
            // changes when the row is refilled; a row that is gone makes the tap do nothing.
            orin::Ref<HistoryCellView> self(this);
            const int slot = static_cast<int>(i);
            b->onClick.AddListener([self, slot] {
                if (HistoryCellView* row = self.Get()) row->ShowContent(slot);
            });
        }
    }
}

void HistoryCellView::Initialize(HistoryUIComponent* owner) {
    m_owner = owner;
    FollowFont();
}

void HistoryCellView::SetData(int index) {
    // With two slots per row, the tab's row 3 arrives as index 6; counted from 23000, the row
    // covers 23006 and 23007.
    id = Define::HISTORY_INI + index;
    const auto& table = Table::Get().History;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        ContentInfo& slot = contents[i];
        const int h = id + static_cast<int>(i);
        UIExtension::Button* b = slot.button.Get();
        const bool present = table.ContainsKey(h);
        if (b) CollectionFill::SetShown(b->gameObject(), present);
        if (present) FillSlot(slot, h);
    }
}

void HistoryCellView::FillSlot(ContentInfo& slot, int historyId) {
    const History* record = Table::Get().History.Find(historyId);
    if (!record) return;
    // Hidden first, so a mark left by the row's previous entry does not stay on this one.
    if (orin::ui::Image* mark = slot.empty_Image.Get()) CollectionFill::SetShown(mark->gameObject(), false);
    if (orin::ui::Text* number = slot.index_text.Get()) {
        number->SetText(CollectionFill::IndexText(historyId - Define::HISTORY_INI, slot.number));
    }
    CollectionStateCache::Bits state = 0;
    // The owner answers from its cache for this showing; a row without one asks the progress store
    // directly and builds the same bits.
    if (HistoryUIComponent* owner = m_owner.Get()) {
        state = owner->StateOf(historyId);
    } else {
        if (DataManager::GetHistoryState(historyId)) state |= HistoryUIComponent::FOUND;
        if (DataManager::GetHistoryHintState(historyId)) state |= HistoryUIComponent::HINTED;
        if (DataManager::GetHistoryDisableState(historyId)) state |= HistoryUIComponent::DISABLED;
    }
    UIExtension::Button* b = slot.button.Get();
    orin::ui::Text* caption = b ? b->text.Get() : nullptr;
    orin::ui::Image* picture = slot.image.Get();
    // The slot's position comes from pointer arithmetic, so the slot passed in must be an element
    // of contents.
    const std::size_t at = static_cast<std::size_t>(&slot - contents.data());
    if (state & HistoryUIComponent::FOUND) {
        if (state & HistoryUIComponent::DISABLED) {
            if (orin::ui::Image* mark = slot.empty_Image.Get()) CollectionFill::SetShown(mark->gameObject(), true);
        }
        if (picture) {
            orin::SpriteRef sprite = CollectionFill::Picture(record->imageCode);
            // Read before the sprite is moved into the picture; after that the local reference may
            // be empty.
            const orin::Vec2 spriteSize = sprite ? sprite->size() : orin::Vec2{};
            picture->SetColor(orin::Color::White());
            picture->SetSprite(std::move(sprite));
            // The button's width gives the slot's side where there is a button, since fills resize
            // the picture itself.
            const float side = b ? b->rectTransform()->rect().width : picture->rectTransform()->rect().width;
            picture->rectTransform()->SetSizeDelta(CollectionLayout::CoverSize(spriteSize, side));
        }
        if (caption) {
            caption->SetText(CollectionFill::Lang(record->titleCode));
            caption->SetColor(captionColor);
        }
        if (b) b->SetInteractable(true);
    } else {
        if (picture) {
            picture->SetColor(at < m_lockedImageColors.size() ? m_lockedImageColors[at] : orin::Color::White());
            orin::SpriteRef lock = CollectionFill::SpriteNamed(Define::ARTIFACTS_LOCK_IMG);
            const orin::Vec2 lockSize = lock ? lock->size() : orin::Vec2{};
            picture->SetSprite(std::move(lock));
            // The lock keeps its own size, centred in the slot.
            picture->rectTransform()->SetSizeDelta(lockSize);
        }
        if (caption) {
            caption->SetText((state & HistoryUIComponent::HINTED) ? CollectionFill::Lang(record->hintCode)
                                                                   : UNKNOWN_TITLE);
            caption->SetColor(lockedCaptionColor);
        }
        if (b) b->SetInteractable(false);
    }
}

void HistoryCellView::ShowContent(int index) {
    SoundManager::Click();
    GameUIComponent* game = GameUIComponent::Get();
    if (!game) return;
    if (auto* panel = dynamic_cast<HistoryDescriptionUIComponent*>(game->historyDescriptionUIComponent.Get())) {
        panel->Show(id + index);
    }
}

}  // namespace vela
