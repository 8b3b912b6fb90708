#pragma once
// Builds other templates as children of its object when the template that
// holds it is built: how the scene puts a screen's pieces that live in
// templates of their own (the notice banner under the sub-canvas) in place.
// The children come after the object's own, in the listed order.

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/resources/template.h"

namespace orin {
class FieldMap;
}

namespace vela {

class TemplateChildren : public orin::Component {
public:
    std::vector<orin::TemplateRef> templates;

    void Fields(orin::FieldMap& f);
    void OnFieldsApplied();
    std::string_view TypeName() const override { return "TemplateChildren"; }
};

}  // namespace vela
