// The sprite-name rule the game's atlas lookups, the focused-line overlay and
// the lint all cut content names by: only the last "/" separates.

#include <gtest/gtest.h>

#include <string_view>

#include "game/content/sprite_name.h"

namespace vela {
namespace {

TEST(ShortSpriteName, KeepsThePartAfterTheLastSlashOnly) {
    struct Case {
        std::string_view raw, name;
    };
    const Case cases[] = {
        {"Thumbnail/face_juno", "face_juno"},
        {"face_juno", "face_juno"},
        {"Atlas/Thumbnail/face_juno", "face_juno"},
        {"/face_juno", "face_juno"},
        {"Thumbnail//face_juno", "face_juno"},
        {"Thumbnail/", ""},
        {"", ""},
        // A backslash is part of the name: the atlases never see it cut.
        {"Thumbnail\\face_juno", "Thumbnail\\face_juno"},
        // An animation's first frame keeps its suffix after the cut.
        {"Anim/wave_000", "wave_000"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortSpriteName(c.raw), c.name) << c.raw;
    static_assert(ShortSpriteName("Profile/juno") == "juno", "the rule is usable at compile time");
}

}  // namespace
}  // namespace vela
