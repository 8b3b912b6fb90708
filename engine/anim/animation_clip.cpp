/*
 * Turns the JSON text of a clip into an AnimationClip and maps play time to frames. LoadFile reads
 * the whole file and hands it to Parse, which checks the fields in turn and returns at the first
 * bad one, so a result carries either a complete clip or an error text. The constructor sorts the
 * events by frame, an order the animator relies on when it stops at the first event past frame 0.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace orin::anim {

namespace {

using nlohmann::json;

// Frame boundaries are computed from float frame lengths: a hair below a
// boundary counts as on it.
constexpr double kFrameSlack = 1e-6;

// The clip in the result stays default-built; the non-empty error is what makes ok() false.
AnimationClipResult Fail(std::string_view source, const std::string& path, const std::string& message) {
    AnimationClipResult r;
    r.error = std::string(source) + ": " + path + ": " + message;
    return r;
}

}  // namespace

// Takes its values unchecked: the ranges are enforced in Parse, so length() guards against a zero
// rate and FrameAt against an empty list themselves.
AnimationClip::AnimationClip(std::string name, float frameRate, bool loop, std::vector<std::string> frames,
                             std::vector<AnimationEvent> events)
    : m_name(std::move(name)),
      m_frameRate(frameRate),
      m_loop(loop),
      m_frames(std::move(frames)),
      m_events(std::move(events)) {
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.frame < b.frame; });
}

// 24 frames at 12 per second give 2.0 s.
double AnimationClip::length() const {
    if (m_frameRate <= 0.0f) return 0.0;
    return static_cast<double>(m_frames.size()) / static_cast<double>(m_frameRate);
}

std::size_t AnimationClip::FrameAt(double seconds) const {
    if (m_frames.empty()) return 0;
    const auto count = static_cast<double>(m_frames.size());
    // The slack counts in frames, not seconds: a product of 2.9999999 becomes frame 3, while 2.99
    // stays 2.
    double frame = std::floor(seconds * static_cast<double>(m_frameRate) + kFrameSlack);
    // Must come before fmod, which keeps the sign: a negative value cannot be cast to size_t.
    if (frame < 0.0) frame = 0.0;
    if (m_loop) {
        // With 4 frames, the tenth frame of a play (9) shows index 1.
        frame = std::fmod(frame, count);
    } else if (frame > count - 1.0) {
        frame = count - 1.0;
    }
    return static_cast<std::size_t>(frame);
}

AnimationClipResult AnimationClip::Parse(std::string_view text, std::string_view source, std::string defaultName) {
    // Exceptions are turned off in this call, so malformed text comes back as a discarded value,
    // tested next.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Fail(source, "/", "not an animation clip (a JSON object)");

    std::string name = std::move(defaultName);
    if (auto it = doc.find("name"); it != doc.end()) {
        if (!it->is_string()) return Fail(source, "/name", "must be a string");
        name = it->get<std::string>();
    }
    float rate = 12.0f;
    if (auto it = doc.find("frameRate"); it != doc.end()) {
        // Zero must not pass: EventTime divides by the rate with no check of its own.
        if (!it->is_number() || it->get<double>() <= 0.0 || it->get<double>() > 1000.0) {
            return Fail(source, "/frameRate", "must be a number above 0 and at most 1000");
        }
        rate = it->get<float>();
    }
    bool loop = false;
    if (auto it = doc.find("loop"); it != doc.end()) {
        if (!it->is_boolean()) return Fail(source, "/loop", "must be true or false");
        loop = it->get<bool>();
    }
    auto frames = doc.find("frames");
    if (frames == doc.end() || !frames->is_array() || frames->empty()) {
        return Fail(source, "/frames", "a clip needs a list of sprite names");
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < frames->size(); ++i) {
        if (!(*frames)[i].is_string()) return Fail(source, "/frames/" + std::to_string(i), "must be a sprite name");
        names.push_back((*frames)[i].get<std::string>());
    }
    std::vector<AnimationEvent> events;
    if (auto ev = doc.find("events"); ev != doc.end()) {
        if (!ev->is_array()) return Fail(source, "/events", "must be an array");
        for (std::size_t i = 0; i < ev->size(); ++i) {
            const json& e = (*ev)[i];
            const std::string path = "/events/" + std::to_string(i);
            if (!e.is_object()) return Fail(source, path, "must be an object");
            auto frame = e.find("frame");
            // The bound needs the frame names, so "frames" is parsed before "events". The count
            // itself is allowed: with 2 frames at 12 per second, an event at frame 2 falls at 2/12
            // s, exactly length(). A value written as 1.0 is refused, because JSON numbers with a
            // fraction are not integers here.
            if (frame == e.end() || !frame->is_number_integer() || frame->get<long long>() < 0 ||
                frame->get<long long>() > static_cast<long long>(names.size())) {
                return Fail(source, path + "/frame", "must be a frame from 0 to " + std::to_string(names.size()));
            }
            auto fn = e.find("function");
            if (fn == e.end() || !fn->is_string() || fn->get<std::string>().empty()) {
                return Fail(source, path + "/function", "an event needs the name of the method it calls");
            }
            AnimationEvent event{static_cast<int>(frame->get<long long>()), fn->get<std::string>(), {}};
            // Each key found overwrites event.argument, so the count is what lets the check after
            // the three blocks refuse an event with two. With no key the argument keeps its
            // default.
            int arguments = 0;
            if (auto a = e.find("int"); a != e.end()) {
                if (!a->is_number_integer()) return Fail(source, path + "/int", "must be an integer");
                event.argument = static_cast<int>(a->get<long long>());
                ++arguments;
            }
            if (auto a = e.find("float"); a != e.end()) {
                // Accepts integers too: "float": 2 gives 2.0f.
                if (!a->is_number()) return Fail(source, path + "/float", "must be a number");
                event.argument = a->get<float>();
                ++arguments;
            }
            if (auto a = e.find("string"); a != e.end()) {
                if (!a->is_string()) return Fail(source, path + "/string", "must be a string");
                event.argument = a->get<std::string>();
                ++arguments;
            }
            if (arguments > 1) return Fail(source, path, "an event takes one argument at most");
            events.push_back(std::move(event));
        }
    }
    AnimationClipResult r;
    r.clip = AnimationClip(std::move(name), rate, loop, std::move(names), std::move(events));
    return r;
}

AnimationClipResult AnimationClip::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        AnimationClipResult r;
        r.error = file.string() + ": cannot be read";
        return r;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The file stem is the fallback name: anim_door.json without a "name" is called anim_door.
    return Parse(text.str(), file.string(), file.stem().string());
}

}  // namespace orin::anim
