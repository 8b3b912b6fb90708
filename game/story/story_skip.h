#pragma once
// The fast-forward of the story: while it is on, the walk runs through the
// nodes the player has read before (every node, with the option to skip
// unread lines too) without their waits, and it goes off by itself at the
// first node it may not skip, at every choice, at every outcome and on a
// tap. The nodes' commands all run as in a normal walk; only their waits and
// the sounds of the skipped lines are left out. Fades and animations keep
// their own times. One per world, so it carries over a chapter change; the
// game screen's control, the window's held key and the terminal's "s" turn
// it on, the story player turns it off. Main thread only.

namespace vela {

class ChatUIComponent;

class StorySkip {
public:
    static StorySkip& Get();

    // The control's switch: on until something stops it.
    bool on() const { return m_on; }
    // Skipping now: the switch or a held key that no stop has let go of.
    bool Skipping() const { return m_on || (m_held && !m_heldStopped); }
    void Start() { m_on = true; }
    // Ends the skip; a held key must be let go and held again to restart it.
    void Stop();
    // The window's key, every frame: true while it is down.
    void SetHeld(bool held);
    bool held() const { return m_held; }

    // Whether the walk may skip a node, given whether it was read before.
    static bool MaySkip(bool wasRead);

    // The player asks for the skip on the chat (the control, the terminal):
    // switches it, resuming a paused walk when it goes on.
    static void Toggle(ChatUIComponent& chat);
    // The window's key went down (true) or up over the chat.
    static void Hold(ChatUIComponent& chat, bool held);

private:
    bool m_on = false;
    bool m_held = false;
    bool m_heldStopped = false;
};

}  // namespace vela
