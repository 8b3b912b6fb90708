#pragma once
// One row of the developer panel's affinity list: the character's name and a
// field with their affinity. Made from the "Prefabs/GameHelper/StatViewer"
// template by GameHelperUI, once per character record; the panel reads the
// edit when it ends.

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

namespace orin {
class FieldMap;
}

namespace vela::Tools::GameHelper {

class StatViewer : public orin::Component {
public:
    orin::Ref<orin::ui::Text> text;
    orin::Ref<orin::ui::InputField> inputField;
    // The character record's id (the progress store's index).
    int character = 0;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "StatViewer"; }
};

}  // namespace vela::Tools::GameHelper
