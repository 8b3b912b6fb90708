#pragma once
// The main character's tall cell at the top of the characters tab: the
// portrait, the name, the title line and a "choose a title" button that
// offers to switch to the achievements tab. The main character is always
// shown as met.

#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/collections/character_info_cell_view.h"

namespace orin {
class FieldMap;
}

namespace vela {

class MainCharacterInfoCellView : public CharacterInfoCellView {
public:
    orin::Ref<orin::ui::Text> titleText;
    orin::Ref<orin::ui::Text> setTitleText;
    // The button whose tap calls SwitchToAchievementTab.
    orin::Ref<orin::ui::Button> setTitleButton;
    // The wallpaper behind the cell; optional.
    orin::Ref<orin::ui::Image> wallpaper;

    void SetData(const CharacterListUIComponent::CharacterInfo& entry) override;
    // A two-button message box: yes switches the game screen to the
    // achievements tab; both buttons dispose the box.
    void SwitchToAchievementTab();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "MainCharacterInfoCellView"; }

protected:
    void Awake() override;
};

}  // namespace vela
