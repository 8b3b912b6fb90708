/*
 * Turns a picture code into a sprite in two lookups, first the source record and then the sprite
 * its Image names. A failed lookup is reported here, so callers only need to test for null.
 */
#include "game/outcomes/outcome_picture.h"

#include <string>

#include "engine/core/report.h"
#include "game/content/data_base_manager.h"
#include "game/story/story_host.h"

namespace vela {

orin::SpriteRef OutcomePicture(int imageCode) {
    const SourceList source = DataBaseManager::Ins()->GetSourceList(imageCode);
    orin::SpriteRef sprite = StoryHost::Get().GetSprite(source.Image);
    if (!sprite) orin::ReportError("SourceList: " + std::to_string(imageCode) + " is null!!");
    return sprite;
}

}  // namespace vela
