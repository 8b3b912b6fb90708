#pragma once
// What a component that knows its natural size tells layout code: an image
// its sprite's size, a text its unwrapped width and its height for the
// current width, a grid the room its cells need. Text components implement
// it (with ITextElement, text_element.h); a component sizes a bubble from it:
//
//     text->SetSizeDelta({maxWidth, 0});
//     const float w = std::min(LayoutUtility::GetPreferredWidth(text), maxWidth);

namespace orin::ui {

class RectTransform;

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float preferredWidth() = 0;
    // For the element's current width.
    virtual float preferredHeight() = 0;
    virtual float minWidth() { return 0.0f; }
    virtual float minHeight() { return 0.0f; }
    // When several components of one object answer, the highest priority wins.
    virtual int layoutPriority() { return 1; }
};

// Reads the layout elements of a rect's object.
class LayoutUtility {
public:
    // The answer of the highest-priority enabled element (the largest among
    // equals); 0 when the object has none.
    static float GetPreferredWidth(const RectTransform* rect);
    static float GetPreferredHeight(const RectTransform* rect);
    static float GetMinWidth(const RectTransform* rect);
    static float GetMinHeight(const RectTransform* rect);
};

}  // namespace orin::ui
