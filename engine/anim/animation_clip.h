#pragma once
// An animation clip asset: a sequence of frames named by sprite, a frame rate,
// whether it loops, and events at frames that call a named method on the
// animated object (OnAnimationEnd, PlayEffectSound(name)). Clips are shared,
// immutable once read; the clip loader keeps them while anything uses them.
//
//     { "name": "anim_door", "frameRate": 12, "loop": false,
//       "frames": ["anim_door_000", "anim_door_001"],
//       "events": [ { "frame": 1, "function": "PlayEffectSound", "string": "efm_door" },
//                   { "frame": 2, "function": "OnAnimationEnd" } ] }
//
// An event's frame runs from 0 (the first frame shows) to the frame count
// (the clip's end); its argument is one of "int", "float" or "string".

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/method_map.h"

namespace orin::anim {

struct AnimationEvent {
    int frame = 0;
    std::string function;
    MethodArg argument;
};

struct AnimationClipResult;

class AnimationClip {
public:
    AnimationClip() = default;
    AnimationClip(std::string name, float frameRate, bool loop, std::vector<std::string> frames,
                  std::vector<AnimationEvent> events = {});

    const std::string& name() const { return m_name; }
    float frameRate() const { return m_frameRate; }
    bool loop() const { return m_loop; }
    const std::vector<std::string>& frames() const { return m_frames; }
    // Sorted by frame; events of one frame keep their order in the asset.
    const std::vector<AnimationEvent>& events() const { return m_events; }
    // Seconds from the first frame to the end of the last.
    double length() const;
    // The frame index shown at `seconds` into a play (wrapped when looping,
    // held on the last frame when not).
    std::size_t FrameAt(double seconds) const;
    double EventTime(const AnimationEvent& e) const { return static_cast<double>(e.frame) / m_frameRate; }

    // `source` names the asset in messages; `defaultName` is used when the
    // asset has no "name".
    static AnimationClipResult Parse(std::string_view text, std::string_view source, std::string defaultName);
    static AnimationClipResult LoadFile(const std::filesystem::path& file);

private:
    std::string m_name;
    float m_frameRate = 12.0f;
    bool m_loop = false;
    std::vector<std::string> m_frames;
    std::vector<AnimationEvent> m_events;
};

// A clip, or the error (file and JSON path) that kept the asset from being one.
struct AnimationClipResult {
    AnimationClip clip;
    std::string error;
    bool ok() const { return error.empty(); }
};

}  // namespace orin::anim
