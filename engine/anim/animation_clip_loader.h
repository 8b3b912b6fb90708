#pragma once
// Loads animation clip assets by resource path ("Animation_Clips/anim_door",
// ".json" added when the path has no extension) under the resource root, and
// keeps each clip while anything holds it. One per world, in its services
// (Install). A load completes in the update pass of a later frame than the one
// it was asked in; requests for a clip that is loading share its one read, and
// every callback is called, in request order. A path that leaves the resource
// root (absolute, "..") loads nothing and is reported.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace orin::anim {

class AnimationClipLoader {
public:
    // The clip, or nullptr when the asset is missing or not a clip (reported).
    using OnLoad = std::function<void(std::shared_ptr<const AnimationClip>)>;

    AnimationClipLoader(World& world, std::filesystem::path resourceRoot);
    ~AnimationClipLoader();
    AnimationClipLoader(const AnimationClipLoader&) = delete;
    AnimationClipLoader& operator=(const AnimationClipLoader&) = delete;

    static AnimationClipLoader& Install(World& world, std::filesystem::path resourceRoot);
    // The current world's loader; nullptr until one is installed.
    static AnimationClipLoader* Find();

    void Load(std::string resourcePath, OnLoad onLoad);
    // The same, for a callback that belongs to `owner`: it is dropped if the
    // owner is gone by the time the clip is there.
    void Load(std::string resourcePath, Ref<Component> owner, OnLoad onLoad);

    // The clip if it is held now (no read).
    std::shared_ptr<const AnimationClip> Cached(std::string_view resourcePath) const;
    bool IsLoading(std::string_view resourcePath) const;
    // Frees the clips nothing else holds; returns how many.
    std::size_t UnloadUnused();
    std::size_t CachedCount() const { return m_cache.size(); }
    // Files read so far (a clip read twice was unloaded in between).
    std::size_t FileReads() const { return m_fileReads; }

    // The loads due this frame; the frame hook calls it.
    void Pump();

private:
    struct Waiter {
        bool owned = false;
        Ref<Component> owner;
        OnLoad onLoad;
    };
    struct Request {
        std::uint64_t frame = 0;
        std::vector<Waiter> waiters;
    };

    static std::string Key(std::string_view resourcePath);
    void Enqueue(std::string resourcePath, Waiter waiter);

    World& m_world;
    std::filesystem::path m_root;
    World::HookId m_hook = 0;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> m_cache;
    std::map<std::string, Request, std::less<>> m_requests;
    std::vector<std::string> m_order;  // request keys in the order first asked
    std::size_t m_fileReads = 0;
};

}  // namespace orin::anim
