#pragma once
// A label: a string laid out in the rect by the world's text engine, with a
// font (swappable at run time), size, style, alignment, wrapping, line
// spacing and rich-text tags. It answers its preferred width (unwrapped) and
// its preferred height for the rect's current width, so bubbles and buttons
// size themselves from it. Any change of a property, or of the rect's size,
// lays it out again on the next read (from the layout cache when the same
// text was seen before). Draws one quad per glyph from the glyph atlas.

#include <memory>
#include <string>
#include <string_view>

#include "engine/text/text_layout.h"
#include "engine/text/text_settings.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/text_element.h"

namespace orin::ui {

class Text : public Graphic, public ILayoutElement, public ITextElement {
public:
    const std::string& text() const override { return m_text; }
    void SetText(std::string value) override;
    // Copies into the text already held, so a label refilled again and again
    // (a recycled list row) allocates only when it meets a longer text.
    void SetText(std::string_view value);
    void SetText(const char* value) { SetText(std::string_view(value)); }

    // The font in use: the one set, else the one named, else the fonts
    // manifest's default.
    const text::Font& font() const;
    void SetFont(const text::Font& font);
    // Looks the name up in the world's font library (an unknown name is
    // reported once and gets the default font).
    void SetFont(std::string_view name);

    float fontSize() const { return m_fontSize; }
    void SetFontSize(float size);
    text::FontStyle fontStyle() const { return m_fontStyle; }
    void SetFontStyle(text::FontStyle style);
    text::TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(text::TextAnchor alignment);
    bool supportRichText() const { return m_richText; }
    void SetSupportRichText(bool on);
    text::HorizontalWrapMode horizontalOverflow() const { return m_horizontalOverflow; }
    void SetHorizontalOverflow(text::HorizontalWrapMode mode);
    text::VerticalWrapMode verticalOverflow() const { return m_verticalOverflow; }
    void SetVerticalOverflow(text::VerticalWrapMode mode);
    float lineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float spacing);

    float preferredWidth() override;
    float preferredHeight() override;

    // The layout for the current rect. Glyphs without a <color> tag are drawn
    // in the element's colour at draw time, so colour tweens lay out nothing.
    std::shared_ptr<const text::TextLayout> layout() const;

    void Draw(DrawList& list) const override;

    void Fields(FieldMap& f);
    void OnFieldsApplied() { Invalidate(); }
    std::string_view TypeName() const override { return "Text"; }

private:
    text::TextSettings Settings() const;
    void Invalidate() { m_layout.reset(); }

    std::string m_text;
    std::string m_fontName;
    mutable const text::Font* m_font = nullptr;
    float m_fontSize = 14.0f;
    text::FontStyle m_fontStyle = text::FontStyle::Normal;
    text::TextAnchor m_alignment = text::TextAnchor::UpperLeft;
    bool m_richText = true;
    text::HorizontalWrapMode m_horizontalOverflow = text::HorizontalWrapMode::Wrap;
    text::VerticalWrapMode m_verticalOverflow = text::VerticalWrapMode::Truncate;
    float m_lineSpacing = 1.0f;

    mutable std::shared_ptr<const text::TextLayout> m_layout;
    mutable Vec2 m_layoutSize;  // the rect size m_layout was made for
};

}  // namespace orin::ui
