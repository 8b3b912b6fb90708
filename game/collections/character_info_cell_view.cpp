/*
 * Turns a click on a character cell into an opened profile: the listener added in Awake calls
 * ShowCharacterInfo, which hands the panel the entry the cell last stored.
 */
#include "game/collections/character_info_cell_view.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "game/collections/character_info_ui_component.h"
#include "game/media/sound_manager.h"
#include "game/story/game_ui_component.h"

namespace vela {

void CharacterInfoCellView::Fields(orin::FieldMap& f) {
    f("thumbnail", thumbnail);
    f("nameText", nameText);
    f("button", button);
}

void CharacterInfoCellView::Awake() {
    if (orin::ui::Button* b = button.Get()) {
        orin::Ref<CharacterInfoCellView> self(this);
        // The listener captures the cell and not an entry, so a recycled cell opens the character
        // it holds at the time of the click.
        b->onClick.AddListener([self] {
            if (CharacterInfoCellView* cell = self.Get()) cell->ShowCharacterInfo();
        });
    }
}

void CharacterInfoCellView::ShowCharacterInfo() {
    SoundManager::Click();
    GameUIComponent* game = GameUIComponent::Get();
    if (!game) return;
    // The cast yields null for an empty reference or a panel of another type; the click sound has
    // played by then.
    if (auto* panel = dynamic_cast<CharacterInfoUIComponent*>(game->characterInfoUIComponent.Get())) {
        panel->Show(characterInfo);
    }
}

}  // namespace vela
