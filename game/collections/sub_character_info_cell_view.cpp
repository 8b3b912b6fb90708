/*
 * Fills a character's cell in one of two ways. A character the player has met, and whose record
 * exists, gets a name, a portrait, a lock mark if locked and, if the entry asks for it, a stat
 * bar; otherwise the cell shows a placeholder and its button is disabled. Both ways set the shared
 * elements again, as the cell may hold an earlier entry's content.
 */
#include "game/collections/sub_character_info_cell_view.h"

#include <charconv>

#include "engine/resources/field_map.h"
#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/progress/data_manager.h"

namespace vela {

void SubCharacterInfoCellView::Fields(orin::FieldMap& f) {
    CharacterInfoCellView::Fields(f);
    f("m_lock", m_lock);
    f("statSlider", statSlider);
    f("statText", statText);
    f("maxText", maxText);
    f("statValueText", statValueText);
}

void SubCharacterInfoCellView::SetData(const CharacterListUIComponent::CharacterInfo& entry) {
    CharacterInfoCellView::SetData(entry);
    CollectionFill::SetShown(m_lock.Get(), false);
    orin::ui::Slider* slider = statSlider.Get();
    // Not met and no record both end as null and share the placeholder path below.
    const Character* record = DataManager::GetCharacterState(entry.id) ? DataBaseManager::Ins()->GetCharacter(entry.id)
                                                                        : nullptr;
    if (record) {
        if (orin::ui::Button* b = button.Get()) b->SetInteractable(true);
        CollectionFill::SetLabel(nameText.Get(), CollectionFill::Lang(record->nameCode));
        if (orin::ui::Image* face = thumbnail.Get()) face->SetSprite(CollectionFill::Picture(record->profileImageCode));
        if (DataManager::GetCharacterLock(entry.id)) CollectionFill::SetShown(m_lock.Get(), true);
        if (slider) {
            CollectionFill::SetShown(slider->gameObject(), entry.showStat);
            if (entry.showStat) {
                const int stat = DataManager::GetCharacterStat(entry.id);
                slider->SetMinValue(0.0f);
                slider->SetMaxValue(100.0f);
                // Set without notifying, so filling the cell does not fire the slider's change
                // listeners.
                slider->SetValueWithoutNotify(static_cast<float>(stat));
                CollectionFill::SetLabel(statText.Get(), "");
                CollectionFill::SetLabel(maxText.Get(), "");
                // to_chars writes no terminator, so the view takes its length from the end
                // pointer: 75 gives two characters. A failed conversion gives an empty label.
                const auto [end, ec] = std::to_chars(m_number.data(), m_number.data() + m_number.size(), stat);
                CollectionFill::SetLabel(statValueText.Get(),
                                         std::string_view(m_number.data(), ec == std::errc() ? end - m_number.data() : 0));
            }
        }
        if (!entry.showStat) CollectionFill::SetLabel(statValueText.Get(), "");
        return;
    }
    if (orin::ui::Button* b = button.Get()) b->SetInteractable(false);
    CollectionFill::SetLabel(nameText.Get(), UNKNOWN_NAME);
    if (slider) CollectionFill::SetShown(slider->gameObject(), false);
    CollectionFill::SetLabel(statValueText.Get(), "");
    std::string_view fallback = Define::THUMBNAIL_DEFAULT;
    // Keeps what follows the last slash, so "a/b/face" becomes "face"; a name without a slash
    // stays whole.
    if (const std::size_t slash = fallback.rfind('/'); slash != std::string_view::npos) fallback.remove_prefix(slash + 1);
    if (orin::ui::Image* face = thumbnail.Get()) face->SetSprite(CollectionFill::SpriteNamed(fallback));
}

}  // namespace vela
