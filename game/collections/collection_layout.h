#pragma once
// The arithmetic of the collection screens, kept apart from the views so it
// can be checked on its own: which record a list row shows, how many rows
// the encyclopedia grid has, how a picture covers its square slot, and who
// is listed on the characters tab. Pure functions over the content
// registry; nothing here touches the progress store or a view.

#include <vector>

#include "engine/core/math.h"

namespace vela {

struct CollectionLayout {
    // The achievement ids in increasing order: row i of the achievements
    // list shows the i-th. On a contiguous run this is the lowest id + i; a
    // gap in the ids neither leaves a row without a record nor hides the
    // last record.
    static std::vector<int> AchievementIds();

    // Rows of the encyclopedia grid: slot k of the grid is history id
    // `firstId` + k, `perRow` slots to a row, and the grid reaches the
    // highest id in the table, so ceil((maxId - firstId + 1) / perRow).
    // 0 without ids at or above firstId or without slots in a row.
    static int HistoryRowCount(int maxId, int firstId, int perRow);
    // The highest history id, or firstId - 1 when the table holds none at or
    // above firstId.
    static int HistoryMaxId(int firstId);

    // The size that makes a picture of `sprite` (its texture size) cover a
    // square of side `side` with its aspect kept: the shorter side becomes
    // `side`. A picture without a size (0 in either direction) just fills
    // the square.
    static orin::Vec2 CoverSize(orin::Vec2 sprite, float side);
};

}  // namespace vela
