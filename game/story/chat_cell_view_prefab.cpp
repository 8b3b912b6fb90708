/*
 * Maps template values to names and picks the centre, left or right member of a run. Both lookups
 * check their range and answer with an empty result instead of reading past the table or leaving
 * the run.
 */
#include "game/story/chat_cell_view_prefab.h"

#include <array>

namespace vela {

namespace {

// Indexed by the enumerator's value, so the order must match the enum exactly; a new value needs
// its name at the same place.
constexpr std::array<std::string_view, kChatCellViewPrefabCount> kNames = {
    "ChatCell_Blank",
    "ChatCell_Animation_Center",
    "ChatCell_Animation_Left",
    "ChatCell_Animation_Right",
    "ChatCell_Artifact_Center",
    "ChatCell_Artifact_Left",
    "ChatCell_Artifact_Right",
    "ChatCell_Image_Center",
    "ChatCell_Image_Left",
    "ChatCell_Image_Right",
    "ChatCell_Thumbnail_Center",
    "ChatCell_Thumbnail_Left",
    "ChatCell_Thumbnail_Right",
    "ChatCell_MonologDialog_Center",
    "ChatCell_MonologDialog_Left",
    "ChatCell_MonologDialog_Right",
    "ChatCell_NormalDialog_Center",
    "ChatCell_NormalDialog_Left",
    "ChatCell_NormalDialog_Right",
    "ChatCell_Select_2",
    "ChatCell_Select_3",
    "ChatCell_Select_4",
    "ChatCell_SystemMessage_1",
    "ChatCell_SystemMessage_2",
};

// The runs of three start at these values; the others stand alone.
bool IsRunBase(int value) { return value >= 1 && value <= 16 && (value - 1) % 3 == 0; }

}  // namespace

std::string_view ChatCellViewPrefabName(int value) {
    if (value < 0 || value >= kChatCellViewPrefabCount) return {};
    return kNames[static_cast<std::size_t>(value)];
}

std::string_view ChatCellViewPrefabName(eChatCellViewPrefab prefab) {
    return ChatCellViewPrefabName(static_cast<int>(prefab));
}

std::optional<eChatCellViewPrefab> ChatCellViewPrefabAt(eChatCellViewPrefab base, int position) {
    const int value = static_cast<int>(base);
    // Image_Center is 7 and (7 - 1) % 3 is 0, so position 2 gives 9, Image_Right. Image_Left, 8,
    // is no run base and takes position 0 only.
    const int span = IsRunBase(value) ? 3 : 1;
    if (position < 0 || position >= span) return std::nullopt;
    return static_cast<eChatCellViewPrefab>(value + position);
}

}  // namespace vela
