#pragma once
// How much of a chapter the player has read: the share of the chapter's
// story nodes that the read memory holds. The node ids come from the
// chapter's node table file in the data folder, read for its ids alone (the
// chapter is not loaded: the registry keeps one chapter at a time), once per
// chapter and world. Ids the read memory holds that the file no longer has
// (a content update removed them) do not count. Main thread only.

#include <span>
#include <string>
#include <vector>

namespace vela {

class ChapterReadShare {
public:
    // The text code of the route map's "{0}% read".
    static constexpr int TXT_PERCENT_READ = 9322;

    static ChapterReadShare& Get();

    // The chapter's node ids in file order; empty (reported once) when its
    // file is missing or cannot be read whole.
    std::span<const int> NodeIds(int chapter);
    // Whole percent read, 0 to 100, rounded down, so 100 means every node
    // and a single unread node keeps it below; 0 for a chapter without nodes.
    int Percent(int chapter);
    // The route map's text for it ("42% read" in the player's language).
    std::string PercentText(int chapter);

private:
    struct Chapter {
        int number = 0;
        std::vector<int> ids;
    };
    std::vector<Chapter> m_chapters;
};

}  // namespace vela
