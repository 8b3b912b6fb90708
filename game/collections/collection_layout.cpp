/*
 * Computes row order, row counts and picture sizes for the collection screens from the content
 * table and plain numbers. HistoryMaxId supplies the upper bound that HistoryRowCount turns into
 * rows.
 */
#include "game/collections/collection_layout.h"

#include <algorithm>

#include "game/content/table.h"

namespace vela {

std::vector<int> CollectionLayout::AchievementIds() {
    std::vector<int> ids;
    const auto& table = Table::Get().Achievement;
    ids.reserve(table.Count());
    for (const Achievement& a : table) ids.push_back(a.num);
    // Table order is not relied on: ids 5, 2, 9 become 2, 5, 9, so row 1 shows 5.
    std::sort(ids.begin(), ids.end());
    return ids;
}

int CollectionLayout::HistoryMaxId(int firstId) {
    int maxId = firstId - 1;
    for (const History& h : Table::Get().History) maxId = std::max(maxId, h.num);
    return maxId;
}

int CollectionLayout::HistoryRowCount(int maxId, int firstId, int perRow) {
    if (perRow <= 0 || maxId < firstId) return 0;
    // Widened before subtracting so that extreme ids cannot overflow an int. Ids 1 to 10 with 4 to
    // a row give (10 + 3) / 4 = 3 rows.
    const long long slots = static_cast<long long>(maxId) - firstId + 1;
    return static_cast<int>((slots + perRow - 1) / perRow);
}

orin::Vec2 CollectionLayout::CoverSize(orin::Vec2 sprite, float side) {
    if (!(sprite.x > 0.0f) || !(sprite.y > 0.0f)) return {side, side};
    // For a side of 100, a 200 by 400 picture becomes 100 by 200 and a 400 by 200 one becomes 200
    // by 100.
    if (sprite.x < sprite.y) return {side, sprite.y * side / sprite.x};
    return {sprite.x * side / sprite.y, side};
}

}  // namespace vela
