#pragma once
// The in-house library's resource facade as a scene object: one per scene,
// found on first use. It keeps nothing of its own; its loads are those of the
// world's resource folder.

#include <memory>
#include <string_view>

#include "engine/resources/resources.h"
#include "game/boot/scene_singleton.h"

namespace vela {

class ResourceManager : public SceneSingleton<ResourceManager> {
public:
    static ResourceManager* Instance() { return Ins(); }

    // A resource by path, cached by the resource folder; nullptr (reported)
    // when it is missing or bad.
    template <class T>
    std::shared_ptr<const T> Load(std::string_view path) const {
        return orin::Resources::Get().Load<T>(path);
    }

    std::string_view TypeName() const override { return "ResourceManager"; }
};

}  // namespace vela
