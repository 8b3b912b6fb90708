#pragma once
// The house video: the short full-screen clip the desktop ads provider plays
// as a rewarded video. It ships with the game's resources as a JSON file
// (made by tools/artgen) that names a sprite atlas, a sound of the sound
// library and a list of layers: pictures (one sprite, or frames at a rate)
// and texts (string-table codes the game turns into the player's language),
// each moved by key frames. Evaluating the clip at a time gives every
// layer's position, scale, rotation and opacity, so the player draws any
// moment exactly and a test can check one without playing the rest.
//
//   { "duration": 20, "atlas": "HouseAd/HouseAdAtlas", "sound": "video_house_ad",
//     "background": "#0A1626", "closeSprite": "ha_close", "barSprite": "ha_white",
//     "texts": { "rewardIn": 9140, "rewardEarned": 9141 },
//     "layers": [ { "sprite": "ha_sky", "size": [1080, 1920],
//                   "keys": [ { "t": 0, "pos": [540, 960], "scale": 1, "alpha": 1 } ] },
//                 { "text": 9150, "fontSize": 84, "size": [960, 240], "until": 6,
//                   "keys": [ { "t": 1, "pos": [540, 1500], "alpha": 0 },
//                             { "t": 2, "alpha": 1, "ease": "OutCubic" } ] } ] }
//
// Positions are the layer's centre on the 1080 x 1920 stage, y up from the
// bottom. A key leaves out what does not change since the key before it; a
// layer shows from its first key to `until` (the clip's end by default).
// Parsing is pure and may run on any thread (the provider parses on its own).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/tween/ease.h"

namespace orin::services {

struct HouseVideoKey {
    double t = 0.0;
    Vec2 pos{540.0f, 960.0f};
    float scale = 1.0f;
    float alpha = 1.0f;
    float rotation = 0.0f;  // degrees, counter-clockwise
    // The ease of the move from the key before into this one.
    tween::Ease ease = tween::Ease::Linear;
};

struct HouseVideoLayer {
    std::string name;
    // A picture: one sprite, or frames shown in turn at `fps`.
    std::vector<std::string> frames;
    float fps = 0.0f;
    // A text: a string-table code (-1: a picture).
    int textCode = -1;
    float fontSize = 60.0f;
    Color color = Color::White();
    Vec2 size{100.0f, 100.0f};
    double until = -1.0;  // -1: the clip's end
    std::vector<HouseVideoKey> keys;

    bool IsText() const { return textCode >= 0; }
};

// One layer at one moment.
struct HouseVideoLayerState {
    bool visible = false;
    Vec2 pos;
    float scale = 1.0f;
    float alpha = 1.0f;
    float rotation = 0.0f;
    // The sprite to draw (pictures).
    std::string_view sprite;
};

struct HouseVideoClip {
    static constexpr double kMaxDuration = 120.0;
    static constexpr std::size_t kMaxLayers = 64;
    static constexpr std::size_t kMaxKeys = 256;

    double duration = 0.0;
    std::string atlas;
    std::string sound;
    Color background = Color::Black();
    std::string closeSprite;
    std::string barSprite;
    // Texts of the player itself ("rewardIn", "rewardEarned") by role.
    std::map<std::string, int, std::less<>> texts;
    std::vector<HouseVideoLayer> layers;

    // The text code of a role; -1 when the clip names none.
    int TextCode(std::string_view role) const;
    // Every layer at time `t` (clamped to the clip).
    std::vector<HouseVideoLayerState> Evaluate(double t) const;
    static HouseVideoLayerState EvaluateLayer(const HouseVideoLayer& layer, double t, double clipEnd);
};

// What parsing gave: the clip, or an error naming `source` and the JSON path.
struct HouseVideoClipResult {
    HouseVideoClip clip;
    bool ok = false;
    std::string error;
};

HouseVideoClipResult ParseHouseVideoClip(std::string_view json, std::string_view source);

}  // namespace orin::services
