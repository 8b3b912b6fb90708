#pragma once
// Base of the toolkit's components: a component that lives on a UI object and
// reaches its RectTransform without a lookup each time.

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace orin::ui {

class UIElement : public Component {
public:
    // The object's RectTransform (added if it has none).
    RectTransform* rectTransform() const;

private:
    mutable RectTransform* m_rect = nullptr;
    mutable Handle m_rectHandle;
};

}  // namespace orin::ui
