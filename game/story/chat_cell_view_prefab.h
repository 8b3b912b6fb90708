#pragma once
// The chat-cell template vocabulary: each value names a template under
// "Prefabs/ChatCellPrefabs/" by its enumerator's name. Kinds that come in a
// centre/left/right run of three are selected as base + the node's position
// (0 centre, 1 left, 2 right).

#include <optional>
#include <string_view>

namespace vela {

enum class eChatCellViewPrefab : int {
    ChatCell_Blank = 0,
    ChatCell_Animation_Center = 1,
    ChatCell_Animation_Left = 2,
    ChatCell_Animation_Right = 3,
    ChatCell_Artifact_Center = 4,
    ChatCell_Artifact_Left = 5,
    ChatCell_Artifact_Right = 6,
    ChatCell_Image_Center = 7,
    ChatCell_Image_Left = 8,
    ChatCell_Image_Right = 9,
    ChatCell_Thumbnail_Center = 10,
    ChatCell_Thumbnail_Left = 11,
    ChatCell_Thumbnail_Right = 12,
    ChatCell_MonologDialog_Center = 13,
    ChatCell_MonologDialog_Left = 14,
    ChatCell_MonologDialog_Right = 15,
    ChatCell_NormalDialog_Center = 16,
    ChatCell_NormalDialog_Left = 17,
    ChatCell_NormalDialog_Right = 18,
    ChatCell_Select_2 = 19,
    ChatCell_Select_3 = 20,
    ChatCell_Select_4 = 21,
    ChatCell_SystemMessage_1 = 22,
    ChatCell_SystemMessage_2 = 23,
};

inline constexpr int kChatCellViewPrefabCount = 24;

// The template name of a value ("ChatCell_Image_Left"); "" outside 0..23.
std::string_view ChatCellViewPrefabName(eChatCellViewPrefab prefab);
std::string_view ChatCellViewPrefabName(int value);

// A run's base plus a position; none when the sum leaves the run (a position
// outside 0..2 on a run of three, any position but 0 on a single template).
std::optional<eChatCellViewPrefab> ChatCellViewPrefabAt(eChatCellViewPrefab base, int position);

}  // namespace vela
