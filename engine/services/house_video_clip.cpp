/*
 * Turns the JSON text of a clip into a checked HouseVideoClip and computes what its layers look
 * like at a given time. The Read functions each check one value and throw a Failure naming its
 * JSON path; ParseHouseVideoClip catches it, so callers get a result with an error text instead of
 * an exception. Evaluation relies on what the reader enforces, above all key times that strictly
 * increase within a layer. Evaluate() keeps no state between calls, so times may be asked for in
 * any order.
 */
#include "engine/services/house_video_clip.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace orin::services {
namespace {

using nlohmann::json;

// Internal to this file: thrown by Fail() and caught in ParseHouseVideoClip(), which puts the
// source name in front.
struct Failure {
    std::string message;
};

[[noreturn]] void Fail(const std::string& path, const std::string& what) { throw Failure{path + ": " + what}; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Color ReadColor(const json& v, const std::string& path) {
    if (!v.is_string()) Fail(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    const std::string s = v.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') Fail(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    unsigned ch[4] = {0, 0, 0, 255};
    // Steps over the digit pairs after the '#': i = 1, 3, 5 and, with alpha, 7 fill channels 0 to
    // 3. "#FF8000" gives 255, 128, 0 and keeps the preset alpha of 255.
    for (std::size_t i = 1; i + 1 < s.size(); i += 2) {
        const int hi = HexDigit(s[i]);
        const int lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) Fail(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        ch[i / 2] = static_cast<unsigned>(hi * 16 + lo);
    }
    return Color::FromRGBA8(ch[0], ch[1], ch[2], ch[3]);
}

// Both ends of the range are allowed. The check is made on the double, before ReadFloat() narrows
// it.
double ReadNumber(const json& v, const std::string& path, double lo, double hi) {
    if (!v.is_number()) Fail(path, "expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) {
        Fail(path, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    return d;
}

float ReadFloat(const json& v, const std::string& path, double lo, double hi) {
    return static_cast<float>(ReadNumber(v, path, lo, hi));
}

Vec2 ReadVec2(const json& v, const std::string& path, double lo, double hi) {
    if (!v.is_array() || v.size() != 2) Fail(path, "expected [x, y]");
    return {ReadFloat(v[0], path + "[0]", lo, hi), ReadFloat(v[1], path + "[1]", lo, hi)};
}

std::string ReadName(const json& v, const std::string& path) {
    if (!v.is_string() || v.get<std::string>().empty()) Fail(path, "expected a name");
    return v.get<std::string>();
}

// Takes whole numbers from 0 to 1000000. A value written as 5.0 is a floating-point number to the
// JSON library and is refused.
int ReadCode(const json& v, const std::string& path) {
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000000) {
        Fail(path, "expected a string-table code");
    }
    return static_cast<int>(v.get<long long>());
}

// Finds the ease by exact, case-sensitive name. A value that is not a string falls through to the
// same failure as an unknown name.
tween::Ease ReadEase(const json& v, const std::string& path) {
    if (v.is_string()) {
        const std::string name = v.get<std::string>();
        for (int i = 0; i < tween::kEaseCount; ++i) {
            if (tween::EaseName(static_cast<tween::Ease>(i)) == name) return static_cast<tween::Ease>(i);
        }
    }
    Fail(path, "expected an ease name (\"Linear\", \"OutCubic\", ...)");
}

// Refusing unknown keys makes a misspelt optional key an error instead of a setting silently left
// at its default.
void CheckKeys(const json& o, const std::string& path, std::initializer_list<std::string_view> known) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) Fail(path, "unknown key \"" + it.key() + "\"");
    }
}

// A few pixels off the stage are allowed, so layers can slide in.
constexpr double kFar = 10000.0;

// Reads one layer; the clip's duration must be known already, since the key times and the end are
// checked against it. Members are tested with contains() before they are indexed, because indexing
// a const JSON object with an absent key is undefined.
HouseVideoLayer ReadLayer(const json& o, const std::string& path, double duration) {
    if (!o.is_object()) Fail(path, "expected a layer object");
    CheckKeys(o, path, {"name", "sprite", "frames", "fps", "text", "fontSize", "color", "size", "until", "keys"});
    HouseVideoLayer layer;
    if (o.contains("name")) layer.name = ReadName(o["name"], path + ".name");
    const int kinds = int(o.contains("sprite")) + int(o.contains("frames")) + int(o.contains("text"));
    if (kinds != 1) Fail(path, "a layer has exactly one of \"sprite\", \"frames\" and \"text\"");
    // A single sprite is stored as a list of one frame, so evaluation treats still and animated
    // layers alike.
    if (o.contains("sprite")) layer.frames.push_back(ReadName(o["sprite"], path + ".sprite"));
    if (o.contains("frames")) {
        const json& f = o["frames"];
        if (!f.is_array() || f.empty() || f.size() > HouseVideoClip::kMaxKeys) Fail(path + ".frames", "expected a list of sprite names");
        for (std::size_t i = 0; i < f.size(); ++i) layer.frames.push_back(ReadName(f[i], path + ".frames[" + std::to_string(i) + "]"));
        if (!o.contains("fps")) Fail(path, "frames need \"fps\"");
        layer.fps = ReadFloat(o["fps"], path + ".fps", 0.1, 60.0);
    } else if (o.contains("fps")) {
        Fail(path + ".fps", "only frames have a rate");
    }
    if (o.contains("text")) layer.textCode = ReadCode(o["text"], path + ".text");
    if (o.contains("fontSize")) layer.fontSize = ReadFloat(o["fontSize"], path + ".fontSize", 4.0, 400.0);
    if (o.contains("color")) layer.color = ReadColor(o["color"], path + ".color");
    if (o.contains("size")) layer.size = ReadVec2(o["size"], path + ".size", 1.0, 4096.0);
    if (o.contains("until")) layer.until = ReadNumber(o["until"], path + ".until", 0.0, duration);
    if (!o.contains("keys") || !o["keys"].is_array() || o["keys"].empty()) Fail(path, "a layer needs \"keys\"");
    const json& keys = o["keys"];
    if (keys.size() > HouseVideoClip::kMaxKeys) Fail(path + ".keys", "too many keys");
    HouseVideoKey last;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string kp = path + ".keys[" + std::to_string(i) + "]";
        const json& k = keys[i];
        if (!k.is_object()) Fail(kp, "expected a key object");
        CheckKeys(k, kp, {"t", "pos", "scale", "alpha", "rot", "ease"});
        if (!k.contains("t")) Fail(kp, "a key needs \"t\"");
        // A key starts as a copy of the one before it and changes only what it names. After a key
        // with pos [10, 20] and alpha 0, a key giving just t and alpha 1 fades in at [10, 20]. The
        // first key starts from the defaults of HouseVideoKey.
        HouseVideoKey key = last;
        // The ease is not inherited: a key without one is reached linearly, whatever the key
        // before it used.
        key.ease = tween::Ease::Linear;
        key.t = ReadNumber(k["t"], kp + ".t", 0.0, duration);
        // Equal times are refused too, as EvaluateLayer() divides by the distance between two
        // neighbouring keys.
        if (i > 0 && key.t <= last.t) Fail(kp + ".t", "keys must follow one another in time");
        if (k.contains("pos")) key.pos = ReadVec2(k["pos"], kp + ".pos", -kFar, kFar);
        if (k.contains("scale")) key.scale = ReadFloat(k["scale"], kp + ".scale", 0.0, 100.0);
        if (k.contains("alpha")) key.alpha = ReadFloat(k["alpha"], kp + ".alpha", 0.0, 1.0);
        if (k.contains("rot")) key.rotation = ReadFloat(k["rot"], kp + ".rot", -kFar, kFar);
        if (k.contains("ease")) key.ease = ReadEase(k["ease"], kp + ".ease");
        layer.keys.push_back(key);
        last = key;
    }
    // A negative end is not an error but means that the layer lasts as long as the clip.
    if (layer.until >= 0.0 && layer.until < layer.keys.front().t) Fail(path + ".until", "the layer ends before its first key");
    return layer;
}

HouseVideoClip ReadClip(const json& root) {
    if (!root.is_object()) Fail("$", "expected an object");
    CheckKeys(root, "$", {"name", "duration", "atlas", "sound", "background", "closeSprite", "barSprite", "texts", "layers"});
    HouseVideoClip clip;
    if (!root.contains("duration")) Fail("$", "the clip needs \"duration\"");
    // Read ahead of the layers, whose times are limited by it.
    clip.duration = ReadNumber(root["duration"], "$.duration", 0.5, HouseVideoClip::kMaxDuration);
    if (!root.contains("atlas")) Fail("$", "the clip needs \"atlas\"");
    clip.atlas = ReadName(root["atlas"], "$.atlas");
    if (root.contains("sound")) clip.sound = ReadName(root["sound"], "$.sound");
    if (root.contains("background")) clip.background = ReadColor(root["background"], "$.background");
    if (root.contains("closeSprite")) clip.closeSprite = ReadName(root["closeSprite"], "$.closeSprite");
    if (root.contains("barSprite")) clip.barSprite = ReadName(root["barSprite"], "$.barSprite");
    if (root.contains("texts")) {
        const json& t = root["texts"];
        if (!t.is_object()) Fail("$.texts", "expected an object of text codes");
        for (auto it = t.begin(); it != t.end(); ++it) clip.texts[it.key()] = ReadCode(it.value(), "$.texts." + it.key());
    }
    if (!root.contains("layers") || !root["layers"].is_array() || root["layers"].empty()) {
        Fail("$", "the clip needs \"layers\"");
    }
    const json& layers = root["layers"];
    if (layers.size() > HouseVideoClip::kMaxLayers) Fail("$.layers", "too many layers");
    for (std::size_t i = 0; i < layers.size(); ++i) {
        clip.layers.push_back(ReadLayer(layers[i], "$.layers[" + std::to_string(i) + "]", clip.duration));
    }
    return clip;
}

float Lerp(float a, float b, float u) { return a + (b - a) * u; }

}  // namespace

// Returns -1 for a role the clip does not name; codes read from a file are 0 or more, so the two
// cannot be confused.
int HouseVideoClip::TextCode(std::string_view role) const {
    auto it = texts.find(role);
    return it == texts.end() ? -1 : it->second;
}

HouseVideoLayerState HouseVideoClip::EvaluateLayer(const HouseVideoLayer& layer, double t, double clipEnd) {
    HouseVideoLayerState s;
    if (layer.keys.empty()) return s;
    // With a clip of 10 seconds, a layer until 4 is already hidden at t = 4, while one until 10,
    // or with no end of its own, still shows at t = 10.
    const double end = layer.until >= 0.0 ? layer.until : clipEnd;
    // The last moment of the clip shows the layers that last to its end.
    if (t < layer.keys.front().t || t > end || (t == end && end < clipEnd)) return s;
    s.visible = true;
    // Finds the first key later than t. As t is not before the first key, there is a key in front
    // of it, and a time that falls exactly on a key takes that key as the start.
    auto next = std::upper_bound(layer.keys.begin(), layer.keys.end(), t,
                                 [](double v, const HouseVideoKey& k) { return v < k.t; });
    const HouseVideoKey& a = *(next - 1);
    // Past the last key the layer holds that key's values until it ends.
    if (next == layer.keys.end()) {
        s.pos = a.pos;
        s.scale = a.scale;
        s.alpha = a.alpha;
        s.rotation = a.rotation;
    } else {
        const HouseVideoKey& b = *next;
        // The ease belongs to the key being approached. Between keys at 1 and 3 seconds, t = 2.5
        // gives (2.5 - 1) / (3 - 1) = 0.75, which the ease then reshapes.
        const float u = tween::Evaluate(b.ease, static_cast<float>((t - a.t) / (b.t - a.t)));
        s.pos = {Lerp(a.pos.x, b.pos.x, u), Lerp(a.pos.y, b.pos.y, u)};
        s.scale = Lerp(a.scale, b.scale, u);
        // Only alpha is clamped, so an ease that returns values outside 0 to 1 may carry position,
        // scale and rotation past their keys but not the opacity out of range.
        s.alpha = std::clamp(Lerp(a.alpha, b.alpha, u), 0.0f, 1.0f);
        s.rotation = Lerp(a.rotation, b.rotation, u);
    }
    if (!layer.IsText() && !layer.frames.empty()) {
        std::size_t frame = 0;
        if (layer.frames.size() > 1) {
            const double shown = (t - layer.keys.front().t) * static_cast<double>(layer.fps);
            // Frames loop, counted from the layer's first key rather than from the clip's start.
            // Three frames at 10 a second, 0.45 seconds in: 4.5 becomes 4, and 4 % 3 picks frame
            // 1.
            frame = static_cast<std::size_t>(std::max(0.0, std::floor(shown))) % layer.frames.size();
        }
        s.sprite = layer.frames[frame];
    }
    return s;
}

std::vector<HouseVideoLayerState> HouseVideoClip::Evaluate(double t) const {
    // Times outside the clip show its first or last moment. The result has one state for each
    // layer in the same order, hidden ones included, so indexes match those of layers.
    t = std::clamp(t, 0.0, duration);
    std::vector<HouseVideoLayerState> out;
    out.reserve(layers.size());
    for (const HouseVideoLayer& layer : layers) out.push_back(EvaluateLayer(layer, t, duration));
    return out;
}

HouseVideoClipResult ParseHouseVideoClip(std::string_view text, std::string_view source) {
    HouseVideoClipResult result;
    // With exceptions switched off, a syntax error comes back as a discarded value, which has to
    // be tested before the root is used.
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        result.error = std::string(source) + ": not a JSON text";
        return result;
    }
    try {
        result.clip = ReadClip(root);
        // Reached only when the whole clip was read; after a failure the result keeps its default
        // clip, never a half-filled one.
        result.ok = true;
    } catch (const Failure& f) {
        result.error = std::string(source) + ": " + f.message;
    } catch (const json::exception& e) {
        result.error = std::string(source) + ": " + e.what();
    }
    return result;
}

}  // namespace orin::services
