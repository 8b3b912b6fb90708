/*
 * Shows one character note as either revealed or locked, and reports the height that its layout
 * needs. SetData switches the text, icon and lock views; Height then reads which of them are
 * active, so it must be called after SetData.
 */
#include "game/collections/character_info_add_item.h"

#include <algorithm>

#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/content/content_records.h"

namespace vela {

void CharacterInfoAddItem::Fields(orin::FieldMap& f) {
    f("m_text", m_text);
    f("m_icon", m_icon);
    f("m_lock", m_lock);
    f("lockText", lockText);
    f("minHeight", minHeight);
    f("textPadding", textPadding);
}

void CharacterInfoAddItem::SetData(const Information* note, const std::vector<int>& revealed) {
    m_font.Follow(gameObject());
    if (!note) {
        gameObject()->SetActive(false);
        return;
    }
    // Matched by the note's number, not its position, so the order of `revealed` does not matter.
    const bool shown = std::find(revealed.begin(), revealed.end(), note->num) != revealed.end();
    orin::ui::Text* text = m_text.Get();
    orin::ui::Image* icon = m_icon.Get();
    if (!shown) {
        if (text) CollectionFill::SetShown(text->gameObject(), false);
        if (icon) CollectionFill::SetShown(icon->gameObject(), false);
        CollectionFill::SetShown(m_lock.Get(), true);
        CollectionFill::SetLabel(lockText.Get(), CollectionFill::Lang(LOCKED_NOTE_CODE));
        return;
    }
    CollectionFill::SetShown(m_lock.Get(), false);
    if (text) {
        CollectionFill::SetShown(text->gameObject(), true);
        text->SetText(CollectionFill::Lang(note->content));
    }
    if (icon) {
        // Only type 0 carries an icon; for other types it is hidden, in case an earlier note had
        // shown it.
        const bool withIcon = note->type == 0;
        CollectionFill::SetShown(icon->gameObject(), withIcon);
        if (withIcon) icon->SetSprite(CollectionFill::Picture(note->iconCode));
    }
}

float CharacterInfoAddItem::Height() {
    orin::ui::Text* text = m_text.Get();
    // A locked note has its text hidden, so it takes minHeight whatever text was set before.
    if (!gameObject()->activeSelf() || !text || !text->gameObject()->activeSelf()) return minHeight;
    // With minHeight 80 and textPadding 10, a text 100 high gives 120, while one 50 high gives 70
    // and is raised to 80.
    return std::max(minHeight, text->preferredHeight() + 2.0f * textPadding);
}

}  // namespace vela
