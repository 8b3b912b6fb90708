/*
 * Turns the handles and free functions of the module into calls on the current world's
 * TweenManager. A handle carries only an id, which is resolved to a body at each use. Queries and
 * kills go through FindManager() and do nothing without a world, while creating a tween or using
 * the arrow operator goes through ManagerFor(), which asserts that there is one.
 */
#include "engine/tween/tween.h"

#include "engine/core/assert.h"
#include "engine/core/world.h"
#include "engine/tween/tween_manager.h"

namespace orin::tween {
namespace {

// Answers null when no world is current, so Get(), DOKill(), KillAll() and IsTweening() need no
// world to be called.
TweenManager* FindManager() {
    World* world = World::Current();
    return world ? world->services().Find<TweenManager>() : nullptr;
}

TweenManager& ManagerFor(const char* call) {
    ORIN_ASSERT(World::Current() != nullptr, call);
    return TweenManager::Get();
}

}  // namespace

TweenBody* Tween::Get() const {
    TweenManager* manager = FindManager();
    return manager ? manager->Resolve(m_id) : nullptr;
}

TweenBody* Tween::operator->() const {
    TweenManager& manager = ManagerFor("Tween::operator->(): no world is current");
    if (TweenBody* body = manager.Resolve(m_id)) return body;
    // The arrow never answers null: a handle that no longer resolves leads to the inert body,
    // whose setters change nothing because Live() is false there.
    return &manager.Inert();
}

SequenceBody* Sequence::Get() const {
    TweenBody* body = Tween::Get();
    // An id that belongs to a single tween answers null here instead of being cast to the wrong
    // class.
    return body && body->IsSequence() ? static_cast<SequenceBody*>(body) : nullptr;
}

SequenceBody* Sequence::operator->() const {
    TweenManager& manager = ManagerFor("Sequence::operator->(): no world is current");
    TweenBody* body = manager.Resolve(id());
    if (body && body->IsSequence()) return static_cast<SequenceBody*>(body);
    // The inert body is itself a SequenceBody, so one object serves both kinds of handle.
    return &manager.Inert();
}

Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
         Ref<Object> target) {
    // The four overloads differ only in the value type, which picks the manager's template. With
    // the default empty target, TargetAlive() stays true and the tween is not tied to an object.
    return ManagerFor("tween::To(): no world is current").To<float>(std::move(getter), std::move(setter), to, duration, target);
}

Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to, float duration,
         Ref<Object> target) {
    return ManagerFor("tween::To(): no world is current").To<Vec2>(std::move(getter), std::move(setter), to, duration, target);
}

Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, float duration,
         Ref<Object> target) {
    return ManagerFor("tween::To(): no world is current").To<Vec3>(std::move(getter), std::move(setter), to, duration, target);
}

Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration,
         Ref<Object> target) {
    return ManagerFor("tween::To(): no world is current").To<Color>(std::move(getter), std::move(setter), to, duration, target);
}

Sequence NewSequence() { return ManagerFor("tween::NewSequence(): no world is current").NewSequence(); }

int DOKill(const Ref<Object>& target, bool complete) {
    TweenManager* manager = FindManager();
    return manager ? manager->Kill(target, complete) : 0;
}

int KillAll(bool complete) {
    TweenManager* manager = FindManager();
    return manager ? manager->KillAll(complete) : 0;
}

bool IsTweening(const Ref<Object>& target) {
    TweenManager* manager = FindManager();
    return manager && manager->IsTweening(target);
}

}  // namespace orin::tween
