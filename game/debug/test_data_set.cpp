/*
 * Replaces the loaded chat nodes and their texts with a small generated chapter. Steps gives the
 * order of the nodes, and SetTestData turns each step into a ChatData record and a ChatLanguage
 * record with the same id, linking every node to the next and the last one back to the first. The
 * records hold only views of their strings and next-node lists, so both tables keep the shared
 * GeneratedStrings that owns them.
 */
#include "game/debug/test_data_set.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>

#include "game/content/data_base_manager.h"
#include "game/content/table.h"
#include "game/content/tag_vocabulary.h"
#include "game/core/define.h"
#include "game/util/format.h"
#include "game/util/orin_util.h"

namespace vela {
namespace {

// What the generated records point into: their texts and next-node lists.
// Kept by the two dictionaries for as long as the records.
struct GeneratedStrings {
    // Deques, because adding at the end leaves the existing elements where they are. A vector
    // would move them as it grows, and the views handed out earlier would dangle.
    std::deque<std::string> texts;
    std::deque<std::array<std::uint32_t, 1>> nextIds;

    std::string_view Keep(std::string text) { return texts.emplace_back(std::move(text)); }
    UIntList Next(int id) {
        std::array<std::uint32_t, 1>& list = nextIds.emplace_back();
        list[0] = static_cast<std::uint32_t>(id);
        return UIntList::Of(std::span<const std::uint32_t>(list));
    }
};

// The same text goes into every language column, so the chapter reads alike whichever language is
// set.
void SetAllColumns(ChatLanguage& line, std::string_view text) {
    for (std::string_view* column : {&line.kor, &line.eng, &line.cnt, &line.jpn, &line.tha, &line.esp, &line.rus,
                                     &line.ger, &line.fre, &line.tur, &line.prt, &line.idn, &line.vnm, &line.cns}) {
        *column = text;
    }
}

}  // namespace

std::vector<TestDataSet::Step> TestDataSet::Steps() {
    // Fifteen nodes in all: 6 dialogs, the snap, 4 dialogs, 2 dreams, the end and the loop.
    std::vector<Step> steps(6, Step::Dialog);
    steps.push_back(Step::SnapToTop);
    steps.insert(steps.end(), 4, Step::Dialog);
    steps.push_back(Step::Dream2);
    steps.push_back(Step::Dream2);
    steps.push_back(Step::End);
    steps.push_back(Step::Loop);
    return steps;
}

int TestDataSet::FirstNodeId() { return TEST_CHAPTER * Define::CHAPTER_DIGIT_VAR; }

void TestDataSet::SetTestData() {
    using util::Format;
    Table& table = Table::Get();
    // The nodes loaded before are dropped, not added to, so nothing may still be reading them at
    // this point.
    table.ChatData.Clear();
    table.ChatLanguage.Clear();
    auto strings = std::make_shared<GeneratedStrings>();
    // Each table takes its own share of the strings, so they live until the last of the two lets
    // go.
    table.ChatData.KeepBuffer({strings, {}});
    table.ChatLanguage.KeepBuffer({strings, {}});

    static const std::vector<int> kPositions = {0, 1, 2};
    std::vector<int> thumbnails;
    for (int t = THUMBNAIL_FIRST; t <= THUMBNAIL_LAST; ++t) thumbnails.push_back(t);
    const std::array<int, 2> dreams = {DREAM_FIRST, DREAM_SECOND};
    std::size_t dreamsMade = 0;

    DataBaseManager* database = DataBaseManager::Ins();
    const std::vector<Step> steps = Steps();
    const int first = FirstNodeId();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const int id = first + static_cast<int>(i) * NODE_STEP;
        const bool last = i + 1 == steps.size();
        // Ids grow by NODE_STEP from the first one; the fifteenth node points back to the first,
        // which makes the chapter start over.
        const int next = last ? first : id + NODE_STEP;
        ChatData node;
        node.num = id;
        node.nextIndices = strings->Next(next);
        // The default for every node; only the dream and end steps replace it below.
        node.delay = static_cast<float>(DIALOG_DELAY);
        std::string text;
        switch (steps[i]) {
            case Step::Dialog:
            case Step::Loop:
                node.type = static_cast<int>(NodeType::NormalDialog);
                // Position and thumbnail are drawn anew for each line, so two runs do not look the
                // same. The text below prints what was drawn, to compare with what is on screen.
                node.position = orin::util::OrinUtil::RandomPick(kPositions);
                node.thumbnail = orin::util::OrinUtil::RandomPick(thumbnails);
                node.nameCode = NAME_CODE;
                text = steps[i] == Step::Loop
                           ? Format("<color=#00ff00>:{0}/---->Goto nextId:{1}/</color>", id, next)
                           : Format("<color=#000000>:{0}/{1}/{2}/{3}/</color>", id, node.type, node.position,
                                    node.thumbnail);
                break;
            case Step::SnapToTop:
                node.type = static_cast<int>(NodeType::Blank);
                node.command1 = static_cast<int>(Command::SnapToTop);
                break;
            case Step::Dream2:
            case Step::End: {
                const bool end = steps[i] == Step::End;
                node.type = static_cast<int>(NodeType::Blank);
                node.delay = static_cast<float>(OUTCOME_DELAY);
                node.command1 = static_cast<int>(Command::Show);
                node.param1 = static_cast<int>(end ? Parameter::End : Parameter::Dream2);
                // The counter moves only on dream steps, since the end step takes the other
                // branch: the first dream gets DREAM_FIRST, the second DREAM_SECOND, and a third
                // would start over with DREAM_FIRST.
                node.value1 = strings->Keep(std::to_string(end ? ENDING : dreams[dreamsMade++ % dreams.size()]));
                break;
            }
        }
        // Nodes go through the database when there is one and straight into the table otherwise.
        if (database) {
            database->AddChatData(node);
        } else {
            table.ChatData.TryAdd(node);
        }
        ChatLanguage line;
        line.num = id;
        // Blank nodes get a record too, with an empty text, so every generated id is found in both
        // tables.
        SetAllColumns(line, strings->Keep(std::move(text)));
        table.ChatLanguage.TryAdd(line);
    }
}

}  // namespace vela
