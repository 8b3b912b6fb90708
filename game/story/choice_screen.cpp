/*
 * Cross-casts the linked game screen's component, giving null when it lacks IChoiceScreen.
 */
#include "game/story/choice_screen.h"

#include "game/story/story_host.h"

namespace vela {

IChoiceScreen* FindChoiceScreen() {
    return dynamic_cast<IChoiceScreen*>(StoryHost::Get().gameScreen.component());
}

}  // namespace vela
