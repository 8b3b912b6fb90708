/*
 * Counts down a batch of asynchronous atlas loads and runs one waiting callback when the last
 * finishes. Load starts the batch, OnLoaded collects each result, and GetSprite searches whatever
 * has arrived, so a lookup made before completion may miss.
 */
#include "game/boot/sprite_atlas.h"

#include <algorithm>

#include "engine/resources/resources.h"
#include "engine/resources/sprite_atlas.h"
#include "game/content/sprite_name.h"

namespace vela {

void SpriteAtlas::Load(std::function<void()> callback) {
    if (_isLoaded) {
        if (callback) callback();
        return;
    }
    _onCompleteLoad = std::move(callback);
    if (_loadCount > 0) return;
    // The full count is set before the first request, so no completion can bring it to zero while
    // requests are still being issued.
    _loadCount = static_cast<int>(AtlasNameList.size());
    orin::Resources& resources = orin::Resources::Get();
    for (std::string_view name : AtlasNameList) {
        // The completion runs only while the owner lives, and the owner owns
        // this loader, so `this` is valid inside it.
        resources.LoadAsync<orin::SpriteAtlas>(
            std::string(ATLAS_FOLDER) + std::string(name),
            [this](std::shared_ptr<const orin::SpriteAtlas> loaded) { OnLoaded(std::move(loaded)); }, m_owner);
    }
}

void SpriteAtlas::OnLoaded(std::shared_ptr<const orin::SpriteAtlas> loaded) {
    // Counted before the null check, so a failed load still moves the batch towards its end.
    --_loadCount;
    if (loaded) {
        const std::string& name = loaded->name();
        const bool present =
            std::any_of(m_atlas.begin(), m_atlas.end(), [&name](const auto& entry) { return entry.first == name; });
        if (!present) m_atlas.emplace_back(name, std::move(loaded));
    }
    if (_loadCount > 0) return;
    _loadCount = 0;
    _isLoaded = true;
    // Taken out of the member after the flag is set: a callback that calls Load again is answered
    // at once.
    std::function<void()> callback = std::exchange(_onCompleteLoad, nullptr);
    if (callback) callback();
}

orin::SpriteRef SpriteAtlas::GetSprite(std::string_view name) const {
    for (const auto& [atlasName, atlas] : m_atlas) {
        if (orin::SpriteRef sprite = atlas->GetSprite(name)) return sprite;
    }
    return nullptr;
}

std::string_view SpriteAtlas::GetSpriteName(std::string_view rawName) { return ShortSpriteName(rawName); }

}  // namespace vela
