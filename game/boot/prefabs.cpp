/*
 * Builds a template on the first request for its path and hands out the same object afterwards.
 */
#include "game/boot/prefabs.h"

#include "engine/resources/resources.h"

namespace vela {

orin::GameObject* Prefabs::GetPrefabObject(std::string_view path, bool forceActive) {
    auto it = _cloneContainer.find(path);
    orin::GameObject* instance = it == _cloneContainer.end() ? nullptr : it->second.Get();
    if (!instance || instance->IsDestroyed()) {
        instance = nullptr;
        if (orin::TemplateRef tpl = orin::Resources::Get().Load<orin::Template>(path)) instance = tpl->Instantiate(nullptr);
        if (!instance) return nullptr;
        // Only a built object is stored, so a path that failed is tried again next time. The
        // assignment replaces the entry of a destroyed object.
        _cloneContainer.insert_or_assign(std::string(path), orin::Ref<orin::GameObject>(instance));
    }
    if (forceActive) instance->SetActive(true);
    return instance;
}

}  // namespace vela
