#pragma once
// The chat-cell template registry: every template of the chat-cell folder,
// registered once at boot under its object name, and the choice of the
// template for a cell kind and a speaker position. One per scene, found
// through Ins(); the story player reaches it through the story host.

#include <map>
#include <string>
#include <string_view>

#include "engine/resources/template.h"
#include "game/boot/scene_singleton.h"
#include "game/story/chat_cell_view_prefab.h"

namespace vela {

class PrefabManager : public SceneSingleton<PrefabManager> {
public:
    // Registers every template under Define::CHAT_CELL_VIEW_PREFAB_PATH by
    // its object name; a template that fails to load is reported and left out.
    void Load();

    // The template of `kind` (a base value) moved by `position` (0 centre,
    // 1 left, 2 right). A kind and position outside the vocabulary, or a name
    // with no registered template, is a content error: reported, nullptr.
    orin::TemplateRef GetChatCellView(eChatCellViewPrefab kind, int position) const;
    // The registered template of that name; nullptr (reported) when none.
    orin::TemplateRef GetTemplate(std::string_view name) const;

    bool IsLoaded() const { return m_loaded; }

    std::map<std::string, orin::TemplateRef, std::less<>> m_ChatCellViewDic;

    std::string_view TypeName() const override { return "PrefabManager"; }

private:
    bool m_loaded = false;
};

}  // namespace vela
