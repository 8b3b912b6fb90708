#pragma once
// Where work that ends outside the frame's control enters the frame: tasks
// posted from other threads (the ads, offerwall and analytics services), clips
// decoded on the audio loader thread, sounds the audio device played to their
// end. Without a gate each completion runs in the first frame that finds it.
// A replay record installs one to note the frame every completion ran in; a
// replay installs one that holds an early completion until its recorded frame
// and makes the frame wait for a late one, so a replay sees the completions
// exactly where the recorded play saw them. Set on the world by its owner
// (World::SetCompletionGate); main thread only.
//
// Channels name where a completion came from ("thread:ads", "audio",
// "sound-end:3"); within one channel completions keep the order they arrived
// in.

#include <string>
#include <string_view>
#include <vector>

namespace orin {

class CompletionGate {
public:
    virtual ~CompletionGate() = default;

    // True while replaying: completions then wait for TakeDue.
    virtual bool Holding() const = 0;
    // Recording: one completion of `channel` runs in the current frame.
    virtual void Passed(std::string_view channel) = 0;
    // Replaying: the channels, in order, of the completions recorded for the
    // current frame whose channel starts with `prefix`, taken off the list.
    virtual std::vector<std::string> TakeDue(std::string_view prefix) = 0;
    // Replaying: a completion the record wants in this frame did not come in
    // time; the replay goes on without it (and says so).
    virtual void Missed(std::string_view channel) = 0;
    // How long a frame waits for a late completion, in seconds.
    virtual double LateWait() const { return 10.0; }
    // Replaying: whether the record holds the completions of `channel` at
    // all. A record written before a channel was kept has none of them; its
    // completions then run when they come, as without a gate.
    virtual bool Carries(std::string_view /*channel*/) const { return true; }
};

}  // namespace orin
