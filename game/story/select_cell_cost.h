#pragma once
// The ticket badge of one option button of a choice: a ticket picture and
// "-<cost>", shown only when that option costs tickets. Lives inside the
// option's button; the choice cell fills it whenever it lays its options out.

#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"

namespace orin {
class FieldMap;
}

namespace vela {

class SelectCellCost : public orin::ui::UIElement {
public:
    // Template settings. A missing picture or text is taken from the first
    // one among the badge's children (inactive ones included).
    orin::Ref<orin::ui::Image> m_ticketImg;
    orin::Ref<orin::ui::Text> m_text;
    // The position of the option this badge belongs to (0 = first).
    int m_Value = 0;

    // For the badge of `position` only: hidden, then shown with "-<cost>"
    // when the cost is above 0.
    void SetData(int position, int cost);

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "SelectCellCost"; }

protected:
    void Awake() override;

private:
    void FindParts();
};

}  // namespace vela
