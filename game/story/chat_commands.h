#pragma once
// The command handlers of the story player, one stateless object per command
// (ChatUIComponent::CommandDic). A slot is a condition when the walk chooses
// the next node and an action when it leaves the node: conditions test the
// player's progress, actions change it, play music and sounds, change the
// background, fade the screen, start the chat view afresh or hand over to an
// outcome screen. Every action is a routine; unless it says otherwise it
// takes effect at once and then waits one frame.

#include <string>
#include <string_view>

#include "engine/core/routine.h"
#include "game/story/chat_ui_component.h"

namespace vela {

// True for every parameter and value; only waits a frame.
class ChatUIComponent::Command_None : public ChatUIComponent::ICommand {
public:
    bool Condition(int parameter, std::string_view value) const override;
    orin::Routine Process(ChatUIComponent& context, int parameter, std::string value) const override;
};

// Whether an event, achievement, discovered history entry, open route or met
// character is there. A value that is not a number fails and is reported.
class ChatUIComponent::Command_Contains : public ChatUIComponent::Command_None {
public:
    bool Condition(int parameter, std::string_view value) const override;
};

// The five comparisons of a character's affinity with a number (Character)
// or with another character's (CharToChar), the value a pair "a,b". A value
// that is not a pair fails; other parameters hold.
class ChatUIComponent::Command_Is : public ChatUIComponent::Command_None {
public:
    bool Condition(int parameter, std::string_view value) const override;
};
class ChatUIComponent::Command_Bigger : public ChatUIComponent::Command_None {
public:
    bool Condition(int parameter, std::string_view value) const override;
};
class ChatUIComponent::Command_BiggerOrEqual : public ChatUIComponent::Command_None {
public:
    bool Condition(int parameter, std::string_view value) const override;
};
class ChatUIComponent::Command_Less : public ChatUIComponent::Command_None {
public:
    bool Condition(int parameter, std::string_view value) const override;
};
class ChatUIComponent::Command_LessOrEqual : public ChatUIComponent::Command_None {
public:
    bool Condition(int parameter, std::string_view value) const override;
};

// Carries data for the views only (the affinity shown in a line, the focus
// overlay's profile picture); Param uses the same handler.
class ChatUIComponent::Command_Insert : public ChatUIComponent::Command_None {};

// Character re-locked, history entry disabled again.
class ChatUIComponent::Command_Disable : public ChatUIComponent::Command_None {
public:
    orin::Routine Process(ChatUIComponent& context, int parameter, std::string value) const override;
};

// Achievements, history entries, characters, hints and character notes.
class ChatUIComponent::Command_Unlock : public ChatUIComponent::Command_None {
public:
    orin::Routine Process(ChatUIComponent& context, int parameter, std::string value) const override;
};

// The outcomes (End, Dream, Death, Dream2) and the notice banner (PushAlram).
class ChatUIComponent::Command_Show : public ChatUIComponent::Command_None {
public:
    orin::Routine Process(ChatUIComponent& context, int parameter, std::string value) const override;
};

// Events, the route, a character's affinity (unclamped) and the background.
class ChatUIComponent::Command_Set : public ChatUIComponent::Command_None {
public:
    orin::Routine Process(ChatUIComponent& context, int parameter, std::string value) const override;
};

// A sound effect, or the background music (recorded so it resumes on the next start).
class ChatUIComponent::Command_Play : public ChatUIComponent::Command_None {
public:
    orin::Routine Process(ChatUIComponent& context, int parameter, std::string value) const override;
};

class ChatUIComponent::Command_Stop : public ChatUIComponent::Command_None {
public:
    orin::Routine Process(ChatUIComponent& context, int parameter, std::string value) const override;
};

// Affinity changes (clamped, with a notice) and events.
class ChatUIComponent::Command_Add : public ChatUIComponent::Command_None {
public:
    orin::Routine Process(ChatUIComponent& context, int parameter, std::string value) const override;
};
class ChatUIComponent::Command_Sub : public ChatUIComponent::Command_None {
public:
    orin::Routine Process(ChatUIComponent& context, int parameter, std::string value) const override;
};

// Fades of the whole screen over the current node's raw delay; the screen
// stays covered and untappable from a FadeOut until a FadeIn completes.
class ChatUIComponent::Command_Transite : public ChatUIComponent::Command_None {
public:
    orin::Routine Process(ChatUIComponent& context, int parameter, std::string value) const override;
};

// Starts the chat view afresh, then waits one node wait of the current node.
class ChatUIComponent::Command_SnapToTop : public ChatUIComponent::Command_None {
public:
    orin::Routine Process(ChatUIComponent& context, int parameter, std::string value) const override;
};

}  // namespace vela
