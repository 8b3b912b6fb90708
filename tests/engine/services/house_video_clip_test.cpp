// The house video's clip file: what a moment of it looks like, and that a
// bad file is refused with the place of its fault.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/services/house_video_clip.h"

namespace orin::services {
namespace {

// One layer of each kind: a sprite moving evenly between two keys, a text with a start, an end and
// an ease, and a run of frames. The second key of "Late" leaves out its position on purpose.
constexpr const char* kClip = R"({
  "duration": 10, "atlas": "HouseAd/HouseAdAtlas", "sound": "video_house_ad",
  "texts": { "rewardIn": 9140 },
  "layers": [
    { "name": "Slide", "sprite": "a", "size": [100, 100],
      "keys": [ { "t": 0, "pos": [0, 0], "alpha": 0 }, { "t": 4, "pos": [400, 200], "alpha": 1 } ] },
    { "name": "Late", "text": 9150, "until": 8,
      "keys": [ { "t": 2, "pos": [540, 960], "scale": 0.5 }, { "t": 6, "scale": 1.5, "ease": "OutCubic" } ] },
    { "name": "Flip", "frames": ["f0", "f1", "f2"], "fps": 2, "keys": [ { "t": 0 } ] }
  ] })";

// The expected numbers follow from the clip. At 0.6 s "Slide" is 0.6 / 4 = 0.15 of the way, so x
// is 60 and alpha 0.15. "Flip" shows frame floor(t * 2) mod 3: 4 mod 3 = 1 at 2 s, and 18 mod 3 =
// 0 at 9 s. "Late" is halfway between its keys at 4 s, where OutCubic gives 1 - 0.5^3 = 0.875 and
// so a scale of 1.375, against 1.0 for an even ease.
TEST(HouseVideoClip, EvaluatesKeysEasesSpansAndFrames) {
    HouseVideoClipResult r = ParseHouseVideoClip(kClip, "clip.json");
    ASSERT_TRUE(r.ok) << r.error;
    const HouseVideoClip& c = r.clip;
    EXPECT_EQ(c.TextCode("rewardIn"), 9140);
    // A text the clip does not name gives -1, which is why the shipped clip's codes are checked
    // for being 0 or more.
    EXPECT_EQ(c.TextCode("rewardEarned"), -1);
    struct Case {
        double t;
        bool slideVisible;
        float slideX, slideAlpha;
        bool lateVisible;
        std::string_view frame;
    };
    const Case cases[] = {
        {0.0, true, 0.0f, 0.0f, false, "f0"},
        {0.6, true, 60.0f, 0.15f, false, "f1"},
        {2.0, true, 200.0f, 0.5f, true, "f1"},   // frames go round at 2 a second
        {4.0, true, 400.0f, 1.0f, true, "f2"},
        {9.0, true, 400.0f, 1.0f, false, "f0"},  // held after its last key; the text ended at 8
    };
    for (const Case& k : cases) {
        const auto s = c.Evaluate(k.t);
        // A hidden layer still has its entry, so the index of a state is the index of its layer in
        // the file.
        ASSERT_EQ(s.size(), 3u);
        EXPECT_EQ(s[0].visible, k.slideVisible) << k.t;
        EXPECT_NEAR(s[0].pos.x, k.slideX, 0.01f) << k.t;
        EXPECT_NEAR(s[0].alpha, k.slideAlpha, 0.01f) << k.t;
        EXPECT_EQ(s[1].visible, k.lateVisible) << k.t;
        EXPECT_EQ(s[2].sprite, k.frame) << k.t;
    }
    // The ease bends the way between two keys: OutCubic is past halfway at half time.
    EXPECT_GT(c.Evaluate(4.0)[1].scale, 1.0f);
    // A key that leaves out the position keeps the one before it.
    EXPECT_NEAR(c.Evaluate(5.0)[1].pos.y, 960.0f, 0.01f);
}

TEST(HouseVideoClip, BadFilesAreRefusedWithTheirPlace) {
    struct Case {
        const char* json;
        // A piece of the message that must appear in the error: a path, counting layers and keys
        // from 0, or the words for the fault. "$.layers[0].keys[1].t" is the second key of the
        // first layer, whose time 1 goes back behind the 2 before it.
        const char* where;
    };
    const Case cases[] = {
        {"[]", "$: expected an object"},
        {R"({"atlas": "a", "layers": [{"sprite": "s", "keys": [{"t": 0}]}]})", "needs \"duration\""},
        {R"({"duration": 500, "atlas": "a", "layers": []})", "$.duration"},
        {R"({"duration": 5, "atlas": "a", "layers": [{"sprite": "s", "text": 3, "keys": [{"t": 0}]}]})",
         "exactly one of"},
        {R"({"duration": 5, "atlas": "a", "layers": [{"sprite": "s", "keys": [{"t": 2}, {"t": 1}]}]})",
         "$.layers[0].keys[1].t"},
        {R"({"duration": 5, "atlas": "a", "layers": [{"sprite": "s", "keys": [{"t": 0, "ease": "Wobbly"}]}]})",
         "ease name"},
        {R"({"duration": 5, "atlas": "a", "colour": 1, "layers": [{"sprite": "s", "keys": [{"t": 0}]}]})",
         "unknown key \"colour\""},
        {"{ not json", "not a JSON text"},
    };
    for (const Case& k : cases) {
        HouseVideoClipResult r = ParseHouseVideoClip(k.json, "bad.json");
        EXPECT_FALSE(r.ok) << k.json;
        // The name given to the parser has to be in the message too, so a reader knows which file
        // to open.
        EXPECT_NE(r.error.find("bad.json"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(k.where), std::string::npos) << r.error;
    }
}

TEST(HouseVideoClip, TheShippedClipParsesAndLastsFifteenToThirtySeconds) {
    std::ifstream in(std::string(VELA_SOURCE_DIR) + "/assets/resources/HouseAd/HouseAdClip.json");
    // Stops here if the file can't be opened; otherwise the parser would get an empty text and
    // report a misleading fault.
    ASSERT_TRUE(in);
    std::stringstream s;
    s << in.rdbuf();
    HouseVideoClipResult r = ParseHouseVideoClip(s.str(), "HouseAdClip.json");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GE(r.clip.duration, 15.0);
    EXPECT_LE(r.clip.duration, 30.0);
    EXPECT_FALSE(r.clip.sound.empty());
    EXPECT_GE(r.clip.TextCode("rewardIn"), 0);
    EXPECT_GE(r.clip.TextCode("rewardEarned"), 0);
}

}  // namespace
}  // namespace orin::services
