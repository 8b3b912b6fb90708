#pragma once
// The story player's rules as pure functions over an explicit story state:
// what a condition slot tests, what a progress action changes, which next id
// a node or an answer leads to, what an option costs and whether it is
// charged. The chat tab runs them over the progress store (StoryProgress);
// the content explorer runs them over its own compact state, so the two
// cannot drift. Stateless; nothing here reports, saves or touches a view.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vela {

struct ChatData;

// What the conditions read and the progress actions change. A character is
// named by its index in the progress store's character list.
class IStoryState {
public:
    virtual ~IStoryState() = default;

    virtual bool HasEvent(int id) const = 0;
    virtual bool HasAchievement(int id) const = 0;
    // Discovered and not disabled again.
    virtual bool HasHistory(int id) const = 0;
    virtual bool HasRoute(int id) const = 0;
    // Unlocked and not locked again.
    virtual bool CharacterActive(int index) const = 0;
    virtual int Stat(int index) const = 0;

    virtual void SetEvent(int id) = 0;
    virtual void UnsetEvent(int id) = 0;
    // Unclamped.
    virtual void SetStat(int index, int value) = 0;
    // Clamped to the stat range.
    virtual void AdjustStat(int index, int delta) = 0;
    // The current route, which is then open.
    virtual void SetRoute(int id) = 0;
    virtual void UnlockAchievement(int id) = 0;
    // Discovered, and no longer disabled.
    virtual void DiscoverHistory(int id) = 0;
    virtual void DisableHistory(int id) = 0;
    virtual void UnlockCharacter(int index) = 0;
    virtual void LockCharacter(int index) = 0;
    virtual void UnlockAchievementHint(int id) = 0;
    virtual void UnlockHistoryHint(int id) = 0;
    virtual void AddCharacterInfo(int id) = 0;
};

// One command slot of a node, as the table holds it.
struct StorySlot {
    int command = 0;
    int parameter = 0;
    std::string_view value;
};

// The outcome a Show slot hands over to.
enum class StoryOutcome : int { None = 0, End = 1, Dream = 2, Death = 3, Dream2 = 4 };

class StoryRules {
public:
    StoryRules() = delete;

    static constexpr int kChoiceCallbackCount = 6;

    static StorySlot SlotOf(const ChatData& node, std::size_t index);

    // Whether the slot's condition holds. `malformed` is set when a Contains
    // value is not a number (the condition then fails); a comparison whose
    // value is not a pair fails too; commands outside the table hold, as
    // None does.
    static bool Condition(const IStoryState& state, const StorySlot& slot, bool* malformed = nullptr);
    // The progress part of a slot's action: events, routes, stats, unlocks
    // and disables. `nodeId` is the node the walk stands on (an event action
    // without a number names it). Everything else a command does (sounds,
    // pictures, fades, outcome screens) is the caller's.
    static void ApplyProgress(IStoryState& state, const StorySlot& slot, int nodeId);
    // The outcome a slot shows, with its End record id; None for other slots.
    static StoryOutcome OutcomeOf(const StorySlot& slot, int* endId = nullptr);
    // Whether a Set of a character's affinity puts it outside the stat range
    // (the set is not clamped, unlike Add and Sub).
    static std::optional<int> StatSetOutsideRange(const StorySlot& slot, int* character = nullptr);

    static bool IsChoice(int type);
    // Whether the walk goes on from the node by itself once it is shown (a
    // choice waits for an answer, a value that is not a node type stops it).
    static bool ContinuesByItself(int type);
    // Whether the node draws its next id at random (and so leaves the
    // conditions unread).
    static bool DrawsAtRandom(const ChatData& node);

    // The next id of a node that continues by itself. A node that draws at
    // random takes the next id at `randomIndex` (the walk draws it in
    // [0, next count)); otherwise the first next id when all four
    // conditions hold, else the second. `noSecond` is set when a condition
    // failed and there is no second next id (the first is taken). 0: the
    // walk stops here (an outcome screen, or nothing, takes over).
    static int NextId(const IStoryState& state, const ChatData& node, std::size_t randomIndex, bool* noSecond = nullptr,
                      bool* malformed = nullptr);

    // An answer to a choice, by the callback index its button sends: the
    // node the walk goes to (none: the target list is too short and the
    // choice shows again) and the slots whose actions run.
    struct Answer {
        std::optional<int> nextId;
        int firstSlot = 0;
        int slotCount = 0;
    };
    static Answer AnswerTo(const IStoryState& state, const ChatData& node, int callbackIndex, bool* malformed = nullptr);
    // The callback indices of a choice's buttons, in button order.
    static std::span<const int> AnswerCallbacks(int type);
    // The option position (0 = first button) of a callback index.
    static int OptionPosition(int type, int callbackIndex);
    // The cost types of a choice's options (the first slot's value).
    static std::vector<int> OptionCostTypes(const ChatData& node);
    // The tickets an option at `position` takes: its cost type's price, the
    // basic price when the list does not reach it.
    static int OptionCost(const std::vector<int>& costTypes, int position);
    // Whether an answer in `chapter` is charged: the first run of chapter 1 is free.
    static bool AnswerCharged(int chapter, int clearCount);
};

}  // namespace vela
