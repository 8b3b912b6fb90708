/*
 * Combines two sources of skipping, a latched switch and a held key, and tells the chat only when
 * a call takes skipping from off to on.
 */
#include "game/story/story_skip.h"

#include "engine/core/world.h"
#include "game/progress/data_manager.h"
#include "game/story/chat_ui_component.h"

namespace vela {

StorySkip& StorySkip::Get() { return orin::World::Get().services().Get<StorySkip>(); }

void StorySkip::Stop() {
    m_on = false;
    // A key still down keeps m_held true, so this mark is what ends the skip until a release
    // clears it.
    if (m_held) m_heldStopped = true;
}

void StorySkip::SetHeld(bool held) {
    if (!held) m_heldStopped = false;
    m_held = held;
}

bool StorySkip::MaySkip(bool wasRead) { return wasRead || DataManager::SkipUnreadLines(); }

void StorySkip::Toggle(ChatUIComponent& chat) {
    StorySkip& skip = Get();
    if (skip.Skipping()) {
        skip.Stop();
        return;
    }
    skip.Start();
    chat.OnSkipStarted();
}

void StorySkip::Hold(ChatUIComponent& chat, bool held) {
    StorySkip& skip = Get();
    const bool was = skip.Skipping();
    skip.SetHeld(held);
    if (!was && skip.Skipping()) chat.OnSkipStarted();
}

}  // namespace vela
