#pragma once
// The generated test chapter 99: a short loop through every kind of step a
// developer wants to see once (dialog lines with random speakers, a snap of
// the log to the top, two dream interludes and an ending). SetTestData puts
// it in the content registry in place of the loaded chapter; nothing in the
// game calls it but the developer panel, which runs the chapter on a scratch
// save folder (TestChapterSession). Main thread only.

#include <string>
#include <vector>

namespace vela {

class TestDataSet {
public:
    static constexpr int TEST_CHAPTER = 99;
    static constexpr int NODE_STEP = 100;
    static constexpr int DIALOG_DELAY = 3;
    static constexpr int OUTCOME_DELAY = 7;
    static constexpr int NAME_CODE = 1000;
    static constexpr int THUMBNAIL_FIRST = 101;
    static constexpr int THUMBNAIL_LAST = 108;
    static constexpr int DREAM_FIRST = 6001;
    static constexpr int DREAM_SECOND = 6006;
    static constexpr int ENDING = 6011;

    // What one generated node is, in the order the chapter walks them.
    enum class Step : int {
        Dialog = 0,
        SnapToTop = 1,
        Dream2 = 2,
        End = 3,
        Loop = 4,
    };
    static std::vector<Step> Steps();
    // The first node: 99 * CHAPTER_DIGIT_VAR.
    static int FirstNodeId();

    // Empties the story nodes and lines and fills them with the test chapter.
    static void SetTestData();
};

}  // namespace vela
