#pragma once
// The base of the characters tab's two cells (the main character's and the
// others'): the entry shown, a portrait, a name and the button that opens
// the character's profile. Recycled by the list view; the tab hands each
// cell its entry and the subclass fills it.

#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/collections/character_list_ui_component.h"
#include "game/collections/collection_cell_view.h"

namespace orin {
class FieldMap;
}

namespace vela {

class CharacterInfoCellView : public CollectionCellView {
public:
    CharacterListUIComponent::CharacterInfo characterInfo;
    orin::Ref<orin::ui::Image> thumbnail;
    orin::Ref<orin::ui::Text> nameText;
    orin::Ref<orin::ui::Button> button;

    // The current font.
    virtual void Initialize() { FollowFont(); }
    virtual void SetData(const CharacterListUIComponent::CharacterInfo& entry) { characterInfo = entry; }
    // The click sound, then the profile panel with this entry.
    void ShowCharacterInfo();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "CharacterInfoCellView"; }

protected:
    void Awake() override;
};

}  // namespace vela
