/*
 * Caches the RectTransform with its handle and trusts the pointer only while the handle still
 * resolves to it, otherwise fetching both again.
 */
#include "engine/ui/ui_element.h"

#include "engine/core/assert.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace orin::ui {

RectTransform* UIElement::rectTransform() const {
    if (m_rect && ResolveHandle(m_rectHandle) == m_rect) return m_rect;
    ORIN_ASSERT(gameObject() != nullptr, "UIElement::rectTransform(): component is not attached");
    m_rect = RectTransform::Of(gameObject());
    m_rectHandle = m_rect->GetHandle();
    return m_rect;
}

}  // namespace orin::ui
