#pragma once
// The game's sprite-atlas loader: the eight atlases of the game's pictures,
// loaded once, asynchronously, on the first entry into the game, and then
// searched by sprite name for the whole run. Owned by AppMain; load
// completions are dropped if their owner is gone. An atlas that fails to load
// is reported by the resource layer and counts as loaded (its sprites are
// missing), so the entry into the game never waits forever.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/resources/sprite.h"

namespace orin {
class SpriteAtlas;
}

namespace vela {

class SpriteAtlas {
public:
    static constexpr std::array<std::string_view, 8> AtlasNameList = {
        "Achievement", "ImagesAlpha", "ImagesNotAlpha", "Profile", "Thumbnail", "ChatViewBg", "Timeline", "Icon"};
    static constexpr std::string_view ATLAS_FOLDER = "Atlas/";

    // Completions of the loads belong to `owner`.
    explicit SpriteAtlas(orin::Ref<orin::Component> owner = nullptr) : m_owner(owner) {}

    // Calls `callback` at once when loaded; otherwise starts the eight loads
    // and calls it when the last one completes. A call while the loads run
    // replaces the waiting callback and starts nothing new.
    void Load(std::function<void()> callback);

    // The first sprite of that name in the loaded atlases, in the order they
    // were added; nullptr when none has it.
    orin::SpriteRef GetSprite(std::string_view name) const;
    // The name the atlases know a content sprite name by (ShortSpriteName).
    static std::string_view GetSpriteName(std::string_view rawName);

    bool isLoaded() const { return _isLoaded; }
    int loadCount() const { return _loadCount; }
    // Atlas name -> atlas, in the order they were added.
    const std::vector<std::pair<std::string, std::shared_ptr<const orin::SpriteAtlas>>>& atlas() const {
        return m_atlas;
    }

private:
    void OnLoaded(std::shared_ptr<const orin::SpriteAtlas> loaded);

    orin::Ref<orin::Component> m_owner;
    std::vector<std::pair<std::string, std::shared_ptr<const orin::SpriteAtlas>>> m_atlas;
    int _loadCount = 0;
    std::function<void()> _onCompleteLoad;
    bool _isLoaded = false;
};

}  // namespace vela
