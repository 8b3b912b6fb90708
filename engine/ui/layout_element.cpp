/*
 * Answers size questions about an object by asking its layout elements. The four public getters
 * differ only in the method they pass to Query(), which holds the rule for choosing among several
 * answers.
 */
#include "engine/ui/layout_element.h"

#include <algorithm>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace orin::ui {
namespace {

template <class Fn>
float Query(const RectTransform* rect, Fn&& fn) {
    if (!rect || !rect->gameObject()) return 0.0f;
    float best = 0.0f;
    int bestPriority = std::numeric_limits<int>::min();
    for (const auto& c : rect->gameObject()->Components()) {
        if (c->IsDestroyed() || !c->enabled()) continue;
        auto* element = dynamic_cast<ILayoutElement*>(c.get());
        if (!element) continue;
        const int priority = element->layoutPriority();
        const float value = fn(*element);
        // A higher priority replaces the answer even with a smaller value; the maximum counts only
        // among equals. Answers of 64 and 80 at priority 1 give 80, but a further 10 at priority 2
        // makes the result 10, whatever the component order.
        if (priority > bestPriority) {
            bestPriority = priority;
            best = value;
        } else if (priority == bestPriority) {
            best = std::max(best, value);
        }
    }
    return best;
}

}  // namespace

float LayoutUtility::GetPreferredWidth(const RectTransform* rect) {
    return Query(rect, [](ILayoutElement& e) { return e.preferredWidth(); });
}

float LayoutUtility::GetPreferredHeight(const RectTransform* rect) {
    return Query(rect, [](ILayoutElement& e) { return e.preferredHeight(); });
}

float LayoutUtility::GetMinWidth(const RectTransform* rect) {
    return Query(rect, [](ILayoutElement& e) { return e.minWidth(); });
}

float LayoutUtility::GetMinHeight(const RectTransform* rect) {
    return Query(rect, [](ILayoutElement& e) { return e.minHeight(); });
}

}  // namespace orin::ui
