#pragma once
// Weak handles to tweens and sequences, the values callers keep (a screen's
// running slide, a button's pulse). The tween itself lives in the world's
// TweenManager; a handle finds it each time it is used and, once the tween has
// completed or was killed, leads to an inert tween that ignores every call, so
// `m_slide->Kill()` on a finished slide is safe.

#include <cstdint>

namespace orin::tween {

class TweenBody;
class SequenceBody;

struct TweenId {
    std::uint32_t world = 0;  // serial of the world that made it; 0 = none
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    constexpr bool operator==(const TweenId&) const = default;
};

class Tween {
public:
    Tween() = default;
    explicit Tween(TweenId id) : m_id(id) {}

    // The live tween, or the inert one when it has ended.
    TweenBody* operator->() const;
    // The live tween or nullptr.
    TweenBody* Get() const;
    bool IsActive() const { return Get() != nullptr; }
    explicit operator bool() const { return IsActive(); }

    TweenId id() const { return m_id; }
    void Reset() { m_id = {}; }
    bool operator==(const Tween& o) const { return m_id == o.m_id; }

private:
    TweenId m_id;
};

class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(TweenId id) : Tween(id) {}

    SequenceBody* operator->() const;
    SequenceBody* Get() const;
};

}  // namespace orin::tween
