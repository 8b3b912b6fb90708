#pragma once
// A cell of the characters tab for anyone but the main character: a met
// character shows the portrait, the name, the re-lock mark when a restart
// locked the character again, and (for characters with affinity) the
// affinity bar; one not met yet shows "???" and the default face and takes
// no tap.

#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/collections/character_info_cell_view.h"

namespace orin {
class FieldMap;
}

namespace vela {

class SubCharacterInfoCellView : public CharacterInfoCellView {
public:
    static constexpr std::string_view UNKNOWN_NAME = "???";

    orin::Ref<orin::GameObject> m_lock;
    orin::Ref<orin::ui::Slider> statSlider;
    orin::Ref<orin::ui::Text> statText;
    orin::Ref<orin::ui::Text> maxText;
    // The affinity as a number beside the bar ("72"); optional.
    orin::Ref<orin::ui::Text> statValueText;

    void SetData(const CharacterListUIComponent::CharacterInfo& entry) override;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "SubCharacterInfoCellView"; }

private:
    CollectionFill::NumberBuffer m_number{};
};

}  // namespace vela
