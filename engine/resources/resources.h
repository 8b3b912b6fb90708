#pragma once
// The resource folder of one world: text and byte assets, templates, sprite
// atlases, textures and sprites addressed by a path relative to the root
// ("Atlas/Icon", "Prefabs/ChatCellPrefabs/ChatCell_Blank"), the extension
// optional. Loads are cached by path; bad content and missing files are
// reported to the error sink and give nullptr. Paths come from content, so a
// path that is absolute or climbs out of the root ("..") is refused.
//
// Asynchronous loads complete on a later frame (the frame's input phase), in
// request order; their callbacks are dropped if their owner is gone.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/report.h"
#include "engine/core/ref.h"
#include "engine/resources/sprite.h"
#include "engine/resources/sprite_atlas.h"
#include "engine/resources/template.h"
#include "engine/resources/text_asset.h"
#include "engine/resources/texture.h"

namespace orin {

class World;

// The state of one asynchronous load, shared by the request handle and the
// queue. `asset` is set (or stays null on failure) when `done` becomes true.
template <class T>
class ResourceRequest {
public:
    struct State {
        bool done = false;
        std::shared_ptr<const T> asset;
    };
    ResourceRequest() = default;
    explicit ResourceRequest(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    bool isDone() const { return m_state && m_state->done; }
    const std::shared_ptr<const T>& asset() const {
        static const std::shared_ptr<const T> kNone;
        return m_state ? m_state->asset : kNone;
    }

private:
    std::shared_ptr<State> m_state;
};

class Resources {
public:
    Resources();
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // The resources of the current world.
    static Resources& Get();
    static Resources& Of(World& world);

    // "assets/resources" (relative to the working folder) until set.
    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& root() const { return m_root; }

    template <class T>
    std::shared_ptr<const T> Load(std::string_view path);

    // Every asset of that kind in a folder and below, in path order; the ones
    // that fail are reported and left out.
    template <class T>
    std::vector<std::shared_ptr<const T>> LoadAll(std::string_view folder);

    template <class T>
    ResourceRequest<T> LoadAsync(std::string_view path, std::function<void(std::shared_ptr<const T>)> done = {},
                                 Ref<Component> owner = nullptr);

    // A sprite by reference: "Atlas/Icon:ic_ticket" (a sprite of an atlas) or
    // "Images/title" (a whole PNG). nullptr with `error` when there is none.
    SpriteRef FindSprite(std::string_view reference, std::string& error);
    SpriteRef FindSprite(std::string_view reference);

    // The same loads with the error handed back instead of reported.
    std::shared_ptr<const TextAsset> LoadText(std::string_view path, std::string& error);
    TemplateRef LoadTemplate(std::string_view path, std::string& error);
    std::shared_ptr<const SpriteAtlas> LoadAtlas(std::string_view path, std::string& error);
    std::shared_ptr<Texture> LoadTexture(std::string_view path, std::string& error);
    SpriteRef LoadSprite(std::string_view path, std::string& error);

    // Drops every cached asset (users keep theirs alive).
    void Clear();
    std::size_t CachedCount() const { return m_cache.size(); }
    std::size_t PendingAsyncCount() const { return m_async.size(); }

    // A relative path of plain names: no root, no "." or "..", no backslash,
    // no control character.
    static bool IsSafePath(std::string_view path);

private:
    enum class Kind : std::uint8_t { Text = 0, Template = 1, Atlas = 2, Texture = 3, Sprite = 4 };

    struct AsyncEntry {
        Kind kind;
        std::string path;
        std::uint64_t frame;
        std::function<void()> complete;  // loads, stores the result, calls back
    };

    template <class T>
    static constexpr Kind KindOf();
    std::shared_ptr<const void> LoadKind(Kind kind, std::string_view path, std::string& error);
    std::shared_ptr<const void> LoadUncached(Kind kind, std::string_view path, std::string& error);
    // The file of a resource path: the path itself if it names a file, else
    // the path with the first extension that exists.
    bool ResolveFile(std::string_view path, std::span<const char* const> extensions, std::filesystem::path& file,
                     std::string& error) const;
    std::vector<std::string> ListFolder(Kind kind, std::string_view folder, std::string& error) const;
    void Enqueue(AsyncEntry entry);
    void RunAsync();

    std::filesystem::path m_root = "assets/resources";
    std::unordered_map<std::string, std::shared_ptr<const void>> m_cache;  // key: kind + ':' + path
    std::unordered_set<std::string> m_loading;                              // templates being parsed
    std::vector<AsyncEntry> m_async;
    World* m_world = nullptr;
    std::uint32_t m_hook = 0;
};

template <class T>
constexpr Resources::Kind Resources::KindOf() {
    if constexpr (std::is_same_v<T, TextAsset>) {
        return Kind::Text;
    } else if constexpr (std::is_same_v<T, Template>) {
        return Kind::Template;
    } else if constexpr (std::is_same_v<T, SpriteAtlas>) {
        return Kind::Atlas;
    } else if constexpr (std::is_same_v<T, Texture>) {
        return Kind::Texture;
    } else {
        static_assert(std::is_same_v<T, Sprite>,
                      "Resources::Load<T>(): T must be TextAsset, Template, SpriteAtlas, Texture or Sprite");
        return Kind::Sprite;
    }
}

template <class T>
std::shared_ptr<const T> Resources::Load(std::string_view path) {
    std::string error;
    auto asset = std::static_pointer_cast<const T>(LoadKind(KindOf<T>(), path, error));
    if (!asset) ReportError(error);
    return asset;
}

template <class T>
std::vector<std::shared_ptr<const T>> Resources::LoadAll(std::string_view folder) {
    std::vector<std::shared_ptr<const T>> out;
    std::string error;
    const std::vector<std::string> paths = ListFolder(KindOf<T>(), folder, error);
    if (!error.empty()) ReportError(error);
    for (const std::string& p : paths) {
        if (auto asset = Load<T>(p)) out.push_back(std::move(asset));
    }
    return out;
}

template <class T>
ResourceRequest<T> Resources::LoadAsync(std::string_view path, std::function<void(std::shared_ptr<const T>)> done,
                                        Ref<Component> owner) {
    auto state = std::make_shared<typename ResourceRequest<T>::State>();
    const bool hasOwner = owner.GetHandle().world != 0;
    Enqueue({KindOf<T>(), std::string(path), 0,
             [this, state, done = std::move(done), owner, hasOwner, p = std::string(path)] {
                 state->asset = Load<T>(p);
                 state->done = true;
                 if (done && (!hasOwner || owner.Get())) done(state->asset);
             }});
    return ResourceRequest<T>(state);
}

}  // namespace orin
