#pragma once
// One row of a character's notes on the profile panel, spawned from a pool
// for the time the panel is open: a revealed note shows its text (and its
// icon for notes of type 0), a hidden one only the lock mark, and the row
// with no note at the end of the column is kept but not drawn.

#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/collections/collection_fill.h"
#include "engine/ui/ui_element.h"

namespace orin {
class FieldMap;
}

namespace vela {

struct Information;

class CharacterInfoAddItem : public orin::ui::UIElement {
public:
    // The text code of the lock mark's line.
    static constexpr int LOCKED_NOTE_CODE = 9104;

    orin::Ref<orin::ui::Text> m_text;
    orin::Ref<orin::ui::Image> m_icon;
    orin::Ref<orin::GameObject> m_lock;
    // The lock mark's line; optional.
    orin::Ref<orin::ui::Text> lockText;
    // The row's height with a one-line note; a longer note grows the row.
    float minHeight = 160.0f;
    // Above and below the note's text.
    float textPadding = 48.0f;

    // `note` null: the empty last row. `revealed`: the ids of the notes the
    // player found (GetCharacterInfoAddList).
    void SetData(const Information* note, const std::vector<int>& revealed);
    // The row's height for its current content and width.
    float Height();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "CharacterInfoAddItem"; }

private:
    CollectionFont m_font;
};

}  // namespace vela
