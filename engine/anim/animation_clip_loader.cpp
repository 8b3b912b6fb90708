/*
 * Loads clips in two steps, so a callback never runs inside the Load call that passed it. Enqueue
 * files the waiter under the clip's key, stamped with the current frame; Pump, run by the world's
 * update phase, takes the requests of earlier frames, finds each clip in the cache or reads it,
 * and calls the waiters. m_requests and m_order hold the same keys and must change together. A
 * failed read is not cached, so asking again reads the file again.
 */
#include "engine/anim/animation_clip_loader.h"

#include <algorithm>

#include "engine/core/report.h"

namespace orin::anim {

namespace {

// Clip names come from story data: they may only name files under the root.
bool InsideRoot(const std::string& resourcePath) {
    const std::filesystem::path p(resourcePath);
    // On Windows "C:door" and "\door" are not absolute, yet joining them to the root would replace
    // part of it, hence the two extra tests.
    if (resourcePath.empty() || p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    for (const auto& part : p) {
        // Parts are compared whole: "a..b/door" passes, "a/../door" does not.
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

AnimationClipLoader::AnimationClipLoader(World& world, std::filesystem::path resourceRoot)
    : m_world(world), m_root(std::move(resourceRoot)) {
    // The hook captures this, so the destructor has to remove it, and the world must outlive the
    // loader.
    m_hook = m_world.AddPhaseHook(FramePhase::Update, [this] { Pump(); });
}

AnimationClipLoader::~AnimationClipLoader() { m_world.RemovePhaseHook(m_hook); }

AnimationClipLoader& AnimationClipLoader::Install(World& world, std::filesystem::path resourceRoot) {
    return world.services().Emplace<AnimationClipLoader>(world, std::move(resourceRoot));
}

AnimationClipLoader* AnimationClipLoader::Find() {
    World* world = World::Current();
    return world ? world->services().Find<AnimationClipLoader>() : nullptr;
}

std::string AnimationClipLoader::Key(std::string_view resourcePath) {
    std::string key(resourcePath);
    // "clips/door" and "clips/door.json" become one key and so share a request and a cache entry.
    if (!std::filesystem::path(key).has_extension()) key += ".json";
    return key;
}

void AnimationClipLoader::Load(std::string resourcePath, OnLoad onLoad) {
    Enqueue(std::move(resourcePath), Waiter{false, {}, std::move(onLoad)});
}

void AnimationClipLoader::Load(std::string resourcePath, Ref<Component> owner, OnLoad onLoad) {
    // The flag is needed because an empty Ref alone could not tell a waiter without an owner from
    // one whose owner is gone.
    Enqueue(std::move(resourcePath), Waiter{true, owner, std::move(onLoad)});
}

void AnimationClipLoader::Enqueue(std::string resourcePath, Waiter waiter) {
    std::string key = Key(resourcePath);
    auto it = m_requests.find(key);
    if (it == m_requests.end()) {
        // The first request sets the frame; later ones join it without putting the load off.
        it = m_requests.emplace(key, Request{m_world.time().frameCount, {}}).first;
        m_order.push_back(key);
    }
    it->second.waiters.push_back(std::move(waiter));
}

std::shared_ptr<const AnimationClip> AnimationClipLoader::Cached(std::string_view resourcePath) const {
    auto it = m_cache.find(Key(resourcePath));
    return it == m_cache.end() ? nullptr : it->second;
}

bool AnimationClipLoader::IsLoading(std::string_view resourcePath) const {
    return m_requests.count(Key(resourcePath)) != 0;
}

std::size_t AnimationClipLoader::UnloadUnused() {
    std::size_t freed = 0;
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // A count of 1 means the cache is the sole holder.
        if (it->second.use_count() == 1) {
            it = m_cache.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    return freed;
}

void AnimationClipLoader::Pump() {
    const std::uint64_t frame = m_world.time().frameCount;
    // Callbacks may ask for more clips: those wait for a later frame.
    std::vector<std::string> due;
    for (const std::string& key : m_order) {
        auto it = m_requests.find(key);
        if (it != m_requests.end() && it->second.frame < frame) due.push_back(key);
    }
    for (const std::string& key : due) {
        auto it = m_requests.find(key);
        if (it == m_requests.end()) continue;
        // Taken out of both containers before any callback runs: one that asks for the same clip
        // again then starts a new request instead of growing the list being walked.
        Request request = std::move(it->second);
        m_requests.erase(it);
        m_order.erase(std::find(m_order.begin(), m_order.end(), key));

        std::shared_ptr<const AnimationClip> clip = Cached(key);
        if (!clip && !InsideRoot(key)) {
            ReportError("animation: '" + key + "' is not a path inside the resource folder");
        } else if (!clip) {
            ++m_fileReads;
            AnimationClipResult result = AnimationClip::LoadFile(m_root / key);
            if (result.ok()) {
                clip = std::make_shared<const AnimationClip>(std::move(result.clip));
                m_cache[key] = clip;
            } else {
                ReportError("animation: " + result.error);
            }
        }
        // Runs after a failed load as well, with a null clip.
        for (Waiter& w : request.waiters) {
            if (w.owned) {
                // An owner on its way out (destroyed this frame) is as good as gone.
                Component* owner = w.owner.Get();
                if (!owner || owner->IsDestroyed() || (owner->gameObject() && owner->gameObject()->IsDestroyed())) {
                    continue;
                }
            }
            if (w.onLoad) w.onLoad(clip);
        }
    }
}

}  // namespace orin::anim
