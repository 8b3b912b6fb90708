#pragma once
// The instance cache of templates: the first request for a resource path
// builds the template at the top level of the scene and keeps the object;
// every later request for that path gets the same object. Owned by AppMain;
// the instances live until the end of the run (an instance destroyed by
// someone else is built again on the next request).

#include <map>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace vela {

class Prefabs {
public:
    // The object built from `path` (nullptr, reported by the resource layer,
    // when the template cannot be loaded or built). `forceActive` activates it.
    orin::GameObject* GetPrefabObject(std::string_view path, bool forceActive);

    // The component T of that object, or nullptr.
    template <class T>
    T* GetPrefab(std::string_view path, bool forceActive) {
        orin::GameObject* go = GetPrefabObject(path, forceActive);
        return go ? go->GetComponent<T>() : nullptr;
    }

    std::size_t CachedCount() const { return _cloneContainer.size(); }

private:
    std::map<std::string, orin::Ref<orin::GameObject>, std::less<>> _cloneContainer;
};

}  // namespace vela
