#pragma once
// Tweens of any float, 2D/3D vector or colour through a getter and a setter,
// and sequences of them. The entry point of the tween module:
//
//   Tween slide = orin::tween::To([r] { return r->x(); }, [r](float x) { r->SetX(x); }, 0.0f, 0.5f)
//                     ->SetTarget(r)->SetEase(Ease::OutCubic)->OnComplete([] { ... });
//   Sequence pulse = orin::tween::NewSequence();
//   pulse->Append(a)->Join(b)->AppendInterval(0.25f)->AppendCallback(...)->SetLoops(-1);
//
// Everything lives in the current world's TweenManager and runs in its frame.
// A tween with a target ends quietly when the target is destroyed; getters
// and setters only run while it is alive.

#include <functional>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/ease.h"
#include "engine/tween/sequence_body.h"
#include "engine/tween/tween_body.h"
#include "engine/tween/tween_handle.h"

namespace orin::tween {

Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
         Ref<Object> target = {});
Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to, float duration,
         Ref<Object> target = {});
Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, float duration,
         Ref<Object> target = {});
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration,
         Ref<Object> target = {});

Sequence NewSequence();

// Kills every top-level tween of `target` (not those inside sequences, which
// end with their sequence); answers how many.
int DOKill(const Ref<Object>& target, bool complete = false);
int KillAll(bool complete = false);
bool IsTweening(const Ref<Object>& target);

}  // namespace orin::tween
