/*
 * Looks up chat-cell templates by object name. Load fills the map, GetChatCellView turns a kind
 * and a position into a template name, and GetTemplate does the lookup, so Load has to run before
 * the first request.
 */
#include "game/boot/prefab_manager.h"

#include "engine/core/report.h"
#include "engine/resources/resources.h"
#include "game/core/define.h"
#include "game/util/format.h"

namespace vela {

void PrefabManager::Load() {
    for (const orin::TemplateRef& tpl : orin::Resources::Get().LoadAll<orin::Template>(Define::CHAT_CELL_VIEW_PREFAB_PATH)) {
        // try_emplace keeps the first entry, so of two templates with the same name the later one
        // is ignored.
        m_ChatCellViewDic.try_emplace(tpl->name(), tpl);
    }
    m_loaded = true;
}

orin::TemplateRef PrefabManager::GetChatCellView(eChatCellViewPrefab kind, int position) const {
    const std::optional<eChatCellViewPrefab> prefab = ChatCellViewPrefabAt(kind, position);
    if (!prefab) {
        orin::ReportError(util::Format("chat cell {0} has no template for position {1}", static_cast<int>(kind), position));
        return nullptr;
    }
    return GetTemplate(ChatCellViewPrefabName(*prefab));
}

orin::TemplateRef PrefabManager::GetTemplate(std::string_view name) const {
    auto it = m_ChatCellViewDic.find(name);
    if (it != m_ChatCellViewDic.end()) return it->second;
    orin::ReportError(util::Format("{0} is not in {1}", name, Define::CHAT_CELL_VIEW_PREFAB_PATH));
    return nullptr;
}

}  // namespace vela
