#pragma once
// What the story player hands the reader of the self-voicing option: the
// words of a shown line with its speaker's name, and the options of a choice,
// numbered as the number keys pick them. Does nothing while the option is off
// (the reader checks); the story player waits on ChatVoiceSpeaking.

namespace vela {

// Reads node `nodeId`'s line when it is a line of words (a dialogue, a
// monologue, a focused line, a system message); pictures and animations are
// not read.
void VoiceChatLine(int nodeId);
// Queues the options of choice node `nodeId`, "1: ...", "2: ...".
void VoiceChoices(int nodeId);
// The reader still reads what it was given.
bool ChatVoiceSpeaking();

}  // namespace vela
