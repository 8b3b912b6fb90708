#pragma once
// A chat row with a text in a bubble: dialogue lines on either side or in the
// centre, monologue rows of the play history and both kinds of system line.
// The bubble follows the text: as tall as the text plus its padding, and on
// a side as wide as the text plus its padding when adjustImageRectWidth is
// set (otherwise the template's anchors give the width).

#include <string_view>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/story/chat_cell_view.h"

namespace orin {
class FieldMap;
}

namespace vela {

class NormalDialogCell : public ChatCellView {
public:
    // Template settings.
    float maxWidth = 700.0f;                // widest the text gets before it wraps
    orin::Vec2 textPadding{60.0f, 40.0f};   // added to the text's size for the bubble
    float contentPaddingHeight = 20.0f;     // added to the bubble's height for the row
    bool adjustImageRectWidth = true;
    orin::Ref<orin::ui::RectTransform> imageTransform;  // the bubble
    orin::Ref<orin::ui::Text> text;
    bool m_nbsp = false;

    void SetData(int nodeId, float& height) override;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "NormalDialogCell"; }
};

}  // namespace vela
