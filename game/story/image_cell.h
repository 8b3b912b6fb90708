#pragma once
// A chat row with a picture (story pictures and artifacts): the picture is
// the image of the cell's button, sized to fit imageMaxWidth x imageMaxHeight
// with its proportions kept; a picture name without a sprite leaves an empty
// 100 x 100 picture.

#include <string>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/story/chat_cell_view.h"

namespace orin {
class FieldMap;
}

namespace vela {

struct ChatData;

class ImageCell : public ChatCellView {
public:
    static constexpr std::string_view ImagePath = "Images/{0}";
    static constexpr std::string_view ArtifactPath = "Artifacts/{0}";

    // Template settings.
    float imageMaxHeight = 400.0f;
    float imageMaxWidth = 600.0f;
    float contentPaddingHeight = 40.0f;
    orin::Ref<orin::ui::Button> button;

    // The path format of the picture shown ({0}: the picture name).
    std::string m_filePath;

    void SetData(int nodeId, float& height) override;

    // The button's image: its target graphic, else the image on its object.
    orin::ui::Image* Picture() const;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "ImageCell"; }

protected:
    // The path format for a node: artifacts have their own folder.
    virtual std::string_view PathFormat(const ChatData* node) const;
};

}  // namespace vela
