/*
 * Gives the voice reader two callbacks; the option is read anew whenever the reader asks, so a
 * changed setting needs no second setup.
 */
#include "game/boot/story_voice_setup.h"

#include <string>
#include <utility>

#include "game/media/story_voice.h"
#include "game/progress/option_setting.h"
#include "game/services/notification_queue.h"

namespace vela {

void SetUpStoryVoice() {
    StoryVoice& voice = StoryVoice::Get();
    voice.SetEnabledSource([] { return OptionSetting::Get().SelfVoicing(); });
    voice.SetNoticeSink([](std::string text) { NotificationQueue::Get().Append(std::move(text)); });
}

}  // namespace vela
