#pragma once
// What an animated chat cell or overlay offers the animation clips it plays:
// clip events call PlayEffectSound (with a sound name) and OnAnimationEnd by
// name, and the story or the play history asks it to PlayAnimation.

#include <string>

namespace vela {

class IAnimationComponent {
public:
    virtual ~IAnimationComponent() = default;
    virtual void PlayAnimation(const std::string& key) = 0;
    virtual void PlayEffectSound(const std::string& name) = 0;
    virtual void OnAnimationEnd() = 0;
};

}  // namespace vela
