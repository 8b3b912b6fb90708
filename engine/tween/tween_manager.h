#pragma once
// The world's tweens: a per-world service (World::services()) that owns
// every tween, steps the playing ones in the frame's tween phase (after
// routines, before LateUpdate), and frees ended ones after the step. A tween
// made during a frame before the tween phase shows its start state in that
// phase and advances from the next frame, so a tween always ends `duration`
// seconds of world time after it was made.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/tween/sequence_body.h"
#include "engine/tween/tween_body.h"

namespace orin::tween {

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager of the current world, made on first use.
    static TweenManager& Get();

    template <class T>
    Tween To(std::function<T()> getter, std::function<void(T)> setter, T to, float duration,
             Ref<Object> target = {});
    Sequence NewSequence();

    // Kills the top-level tweens whose target is `target`; answers how many.
    int Kill(const Ref<Object>& target, bool complete = false);
    int KillAll(bool complete = false);
    bool IsTweening(const Ref<Object>& target) const;

    // Top-level tweens still playing or waiting.
    std::size_t ActiveCount() const;
    // Tweens held, nested and not yet freed included.
    std::size_t BodyCount() const { return m_slots.size() - m_free.size(); }

    // The ease of tweens made from now on (sequences play linearly).
    void SetDefaultEase(Ease ease) { m_defaultEase = ease; }
    Ease defaultEase() const { return m_defaultEase; }

    TweenBody* Resolve(TweenId id) const;
    // What a stale handle leads to: ignores every call.
    SequenceBody& Inert() { return *m_inert; }

    // The tween phase (called by the world's frame hook).
    void Update();

private:
    friend class TweenBody;
    friend class SequenceBody;

    struct Slot {
        std::unique_ptr<TweenBody> body;
        std::uint32_t generation = 1;
    };

    TweenId NextId();
    void Admit(std::unique_ptr<TweenBody> body);
    // Ends a tween (and those it holds); `notify` runs their OnKill.
    void Retire(TweenBody& body, bool notify);
    // A tween went into a sequence, which plays it from now on.
    void NoteNested() { m_dirty = true; }
    void Compact();
    void Free(TweenBody& body);

    World* m_world;
    World::HookId m_hook = 0;
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
    std::vector<std::uint32_t> m_active;  // top-level tweens in the order they were made
    std::unique_ptr<SequenceBody> m_inert;
    Ease m_defaultEase = Ease::OutQuad;
    bool m_dirty = false;
};

}  // namespace orin::tween
