/*
 * Decides what a story node's command slots mean: whether conditions hold, what a command changes,
 * which node comes next and what an answer costs. Condition is the shared test; NextId asks it
 * about a node's four slots, while AnswerTo asks it about the two slots of a two-option answer and
 * reports which slots belong to the answer. Progress is read and written through the IStoryState
 * passed in, so nothing is kept here between calls. Command values are parsed by CommandValue, and
 * each caller chooses what an unreadable one means.
 */
#include "game/story/story_rules.h"

#include "game/content/command_value.h"
#include "game/content/content_records.h"
#include "game/content/tag_vocabulary.h"
#include "game/core/define.h"
#include "game/util/orin_util.h"

namespace vela {
namespace {

bool Is(int value, Parameter p) { return value == static_cast<int>(p); }
bool IsCommand(int value, Command c) { return value == static_cast<int>(c); }
bool IsType(int type, NodeType t) { return type == static_cast<int>(t); }

// The comparisons: a pair a,b against b (Character) or against the affinity
// of character b (CharToChar); other parameters hold.
template <class Compare>
bool CompareAffinity(const IStoryState& state, const StorySlot& slot, Compare compare) {
    // An unreadable pair fails the comparison before the parameter is looked at. With Bigger and
    // the value "2,5", Character asks whether stat 2 is above 5, CharToChar whether stat 2 is
    // above stat 5.
    const std::optional<std::pair<int, int>> pair = CommandValue::Pair(slot.value);
    if (!pair) return false;
    if (Is(slot.parameter, Parameter::Character)) return compare(state.Stat(pair->first), pair->second);
    if (Is(slot.parameter, Parameter::CharToChar)) return compare(state.Stat(pair->first), state.Stat(pair->second));
    return true;
}

}  // namespace

StorySlot StoryRules::SlotOf(const ChatData& node, std::size_t index) {
    switch (index) {
        case 0: return {node.command1, node.param1, node.value1};
        case 1: return {node.command2, node.param2, node.value2};
        case 2: return {node.command3, node.param3, node.value3};
        default: return {node.command4, node.param4, node.value4};
    }
}

bool StoryRules::Condition(const IStoryState& state, const StorySlot& slot, bool* malformed) {
    switch (static_cast<Command>(slot.command)) {
        case Command::Contains: {
            const std::optional<int> n = CommandValue::Number(slot.value);
            if (!n) {
                // The flag is raised but not cleared here, so a caller can pass the same bool
                // through several slots and must start it as false.
                if (malformed) *malformed = true;
                return false;
            }
            switch (static_cast<Parameter>(slot.parameter)) {
                case Parameter::Event: return state.HasEvent(*n);
                case Parameter::Achievement: return state.HasAchievement(*n);
                case Parameter::History: return state.HasHistory(*n);
                case Parameter::Route: return state.HasRoute(*n);
                case Parameter::Character: return state.CharacterActive(*n);
                default: return true;
            }
        }
        case Command::Is: return CompareAffinity(state, slot, [](int a, int b) { return a == b; });
        case Command::Bigger: return CompareAffinity(state, slot, [](int a, int b) { return a > b; });
        case Command::BiggerOrEqual:
            return CompareAffinity(state, slot, [](int a, int b) { return a >= b; });
        case Command::Less: return CompareAffinity(state, slot, [](int a, int b) { return a < b; });
        case Command::LessOrEqual: return CompareAffinity(state, slot, [](int a, int b) { return a <= b; });
        // A command that is no condition holds, so slots used for Set, Add or Show do not push
        // NextId off the first path.
        default: return true;
    }
}

void StoryRules::ApplyProgress(IStoryState& state, const StorySlot& slot, int nodeId) {
    const int p = slot.parameter;
    switch (static_cast<Command>(slot.command)) {
        case Command::Set:
            if (Is(p, Parameter::Event)) {
                // Without a readable number the event takes the node's own id, so a node can mark
                // itself.
                state.SetEvent(CommandValue::NumberOr(slot.value, nodeId));
            } else if (Is(p, Parameter::Route)) {
                if (const std::optional<int> route = CommandValue::Number(slot.value)) state.SetRoute(*route);
            } else if (Is(p, Parameter::Character)) {
                if (const auto pair = CommandValue::Pair(slot.value)) state.SetStat(pair->first, pair->second);
            }
            break;
        case Command::Add:
        case Command::Sub: {
            const bool add = IsCommand(slot.command, Command::Add);
            if (Is(p, Parameter::Character)) {
                if (const auto pair = CommandValue::Pair(slot.value)) {
                    // The pair "2,5" passes 5 for stat 2 under Add and -5 under Sub; an unreadable
                    // pair changes nothing.
                    state.AdjustStat(pair->first, add ? pair->second : -pair->second);
                }
            } else if (Is(p, Parameter::Event)) {
                const int id = CommandValue::NumberOr(slot.value, nodeId);
                if (add) {
                    state.SetEvent(id);
                } else {
                    state.UnsetEvent(id);
                }
            }
            break;
        }
        case Command::Unlock: {
            const int n = CommandValue::NumberOr(slot.value, 0);
            switch (static_cast<Parameter>(p)) {
                case Parameter::Achievement: state.UnlockAchievement(n); break;
                case Parameter::History: state.DiscoverHistory(n); break;
                case Parameter::Character: state.UnlockCharacter(n); break;
                case Parameter::AchievementHint: state.UnlockAchievementHint(n); break;
                case Parameter::HistoryHint: state.UnlockHistoryHint(n); break;
                case Parameter::CharacterInfo: state.AddCharacterInfo(n); break;
                default: break;
            }
            break;
        }
        case Command::Disable: {
            const int n = CommandValue::NumberOr(slot.value, 0);
            if (Is(p, Parameter::Character)) {
                state.LockCharacter(n);
            } else if (Is(p, Parameter::History)) {
                state.DisableHistory(n);
            }
            break;
        }
        default:
            break;
    }
}

StoryOutcome StoryRules::OutcomeOf(const StorySlot& slot, int* endId) {
    if (!IsCommand(slot.command, Command::Show)) return StoryOutcome::None;
    StoryOutcome outcome = StoryOutcome::None;
    switch (static_cast<Parameter>(slot.parameter)) {
        case Parameter::End: outcome = StoryOutcome::End; break;
        case Parameter::Dream: outcome = StoryOutcome::Dream; break;
        case Parameter::Death: outcome = StoryOutcome::Death; break;
        case Parameter::Dream2: outcome = StoryOutcome::Dream2; break;
        default: return StoryOutcome::None;
    }
    // Reached only for an outcome, so with None the caller's endId keeps its old value. An
    // unreadable value gives 0.
    if (endId) *endId = CommandValue::NumberOr(slot.value, 0);
    return outcome;
}

std::optional<int> StoryRules::StatSetOutsideRange(const StorySlot& slot, int* character) {
    if (!IsCommand(slot.command, Command::Set) || !Is(slot.parameter, Parameter::Character)) return std::nullopt;
    const auto pair = CommandValue::Pair(slot.value);
    // Both limits count as inside. An unreadable pair also gives nullopt, so a result means a
    // readable value beyond a limit, and character is written in that case alone.
    if (!pair || (pair->second >= Define::StatMinimum && pair->second <= Define::StatMaximum)) return std::nullopt;
    if (character) *character = pair->first;
    return pair->second;
}

bool StoryRules::IsChoice(int type) {
    return IsType(type, NodeType::Select) || IsType(type, NodeType::Select3) || IsType(type, NodeType::Select4);
}

bool StoryRules::ContinuesByItself(int type) {
    // Compares by number and so relies on the order of NodeType: a type numbered outside Blank to
    // Select4 does not continue by itself.
    return type >= static_cast<int>(NodeType::Blank) && type <= static_cast<int>(NodeType::Select4) && !IsChoice(type);
}

bool StoryRules::DrawsAtRandom(const ChatData& node) { return node.selectIndexRandom; }

int StoryRules::NextId(const IStoryState& state, const ChatData& node, std::size_t randomIndex, bool* noSecond,
                       bool* malformed) {
    const auto& next = node.nextIndices;
    if (next.empty()) return 0;
    // The caller makes the draw, and the conditions are skipped; an index past the end falls back
    // to the first id.
    if (node.selectIndexRandom) return static_cast<int>(next[randomIndex < next.size() ? randomIndex : 0]);
    bool held = true;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!Condition(state, SlotOf(node, i), malformed)) {
            held = false;
            break;
        }
    }
    if (held) return static_cast<int>(next[0]);
    if (next.size() > 1) return static_cast<int>(next[1]);
    if (noSecond) *noSecond = true;
    return static_cast<int>(next[0]);
}

StoryRules::Answer StoryRules::AnswerTo(const IStoryState& state, const ChatData& node, int callbackIndex,
                                        bool* malformed) {
    Answer answer;
    const std::size_t count = node.nextIndices.size();
    switch (callbackIndex) {
        case 0:
        case 1: {
            // A two-option choice: each option has two slots and two next ids,
            // the first taken when both its conditions hold.
            const std::size_t a = callbackIndex == 0 ? 0 : 2;
            const bool held = Condition(state, SlotOf(node, a), malformed) && Condition(state, SlotOf(node, a + 1), malformed);
            // For callback 1, a is 2: with next ids 10, 11, 20, 21 the answer leads to 20 when
            // slots 2 and 3 hold and to 21 otherwise. With fewer than four ids, nextId keeps its
            // default here.
            if (count > a + 1) answer.nextId = static_cast<int>(node.nextIndices[held ? a : a + 1]);
            answer.firstSlot = static_cast<int>(a);
            answer.slotCount = 2;
            break;
        }
        case 2:
        case 3:
        case 4:
        case 5: {
            // Callbacks 2 to 5 stand for options 0 to 3, with one slot and one next id each and no
            // condition; callback 4 uses index 2 for both.
            const auto option = static_cast<std::size_t>(callbackIndex - 2);
            if (count > option) answer.nextId = static_cast<int>(node.nextIndices[option]);
            answer.firstSlot = static_cast<int>(option);
            answer.slotCount = 1;
            break;
        }
        default:
            break;
    }
    return answer;
}

std::span<const int> StoryRules::AnswerCallbacks(int type) {
    // The returned spans point into these static arrays, so they stay valid after the call;
    // Select3 takes the first three of the four.
    static constexpr int kTwo[] = {0, 1};
    static constexpr int kMore[] = {2, 3, 4, 5};
    if (IsType(type, NodeType::Select)) return kTwo;
    if (IsType(type, NodeType::Select3)) return std::span<const int>(kMore, 3);
    if (IsType(type, NodeType::Select4)) return kMore;
    return {};
}

int StoryRules::OptionPosition(int type, int callbackIndex) {
    return IsType(type, NodeType::Select) ? callbackIndex : callbackIndex - 2;
}

std::vector<int> StoryRules::OptionCostTypes(const ChatData& node) {
    // For a choice, value1 lists the cost types in option order: "1,0" prices the first option by
    // type 1 and the second by type 0. When the split fails the list is empty, and OptionCost then
    // gives the basic cost.
    return orin::util::OrinUtil::StringSplit2Int(node.value1, ',').value_or(std::vector<int>{});
}

int StoryRules::OptionCost(const std::vector<int>& costTypes, int position) {
    // The lower bound matters because OptionPosition can go negative: callback 0 on a node that is
    // no Select gives -2.
    if (position >= 0 && static_cast<std::size_t>(position) < costTypes.size()) {
        return Define::GetCostByType(costTypes[static_cast<std::size_t>(position)]);
    }
    return Define::TICKET_COST_BASIC;
}

// Chapter 1 with a clear count of 0 is the one free case; chapter 2 is charged whatever the count.
bool StoryRules::AnswerCharged(int chapter, int clearCount) { return chapter != 1 || clearCount != 0; }

}  // namespace vela
