/*
 * Resolves the current world's StoryHost and answers sprite and template lookups, through a linked
 * function when there is one.
 */
#include "game/story/story_host.h"

#include <string>

#include "engine/core/world.h"
#include "engine/resources/resources.h"
#include "game/core/define.h"

namespace vela {

StoryHost& StoryHost::Get() { return orin::World::Get().services().Get<StoryHost>(); }

orin::SpriteRef StoryHost::GetSprite(std::string_view rawName) const {
    return getSprite ? getSprite(rawName) : nullptr;
}

orin::TemplateRef StoryHost::GetChatCellTemplate(std::string_view name) const {
    if (getChatCellTemplate) return getChatCellTemplate(name);
    std::string path(Define::CHAT_CELL_VIEW_PREFAB_PATH);
    // The name is appended as it is, so the path constant has to carry any separator.
    path += name;
    return orin::Resources::Get().Load<orin::Template>(path);
}

}  // namespace vela
