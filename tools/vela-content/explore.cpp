/*
 * Walks a branching story as a graph of states and reports how its outcomes can be reached and
 * what stands out along the way. A state is a node plus the values that later conditions can still
 * read; Prepare() finds those variables and lays out the state. Walk() then expands states breadth
 * first: Expand() picks the steps, Follow() applies their slots, and Intern() stores the resulting
 * state or finds the equal one already there. Report() needs that finished graph for its route
 * searches, its loop search and its comparison of content with what was reached. Run() calls them
 * in this order and nothing clears the containers, so one explorer serves one run.
 */
#include "tools/vela-content/explore.h"

// Sections: [state] the variables and the compact state, [walk] the states
// and their transitions, [routes] the cheapest paths to each outcome,
// [findings] what the walk shows about the story, [report] lines and JSON.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <queue>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "game/content/chapter_id.h"
#include "game/content/command_value.h"
#include "game/content/content_records.h"
#include "game/content/tag_vocabulary.h"
#include "game/core/define.h"
#include "game/util/format.h"

namespace vela::tool {
namespace {

using util::Format;

// Walk() looks for a chapter's first node at chapter * CHAPTER_DIGIT_VAR + 100.
constexpr int kFirstNodeNumber = 100;
// Stands for "no state", "no edge" and "not numbered yet" alike, so real state and edge numbers
// have to stay below it.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// ---------------------------------------------------------------- [state]

enum class VarKind : int { Event = 0, Achievement = 1, History = 2, Route = 3, Character = 4, Stat = 5 };

// History and character values are bit sets.
constexpr int kDiscovered = 1, kHistoryDisabled = 2;
// Locking keeps the first bit: an unlocked character that is locked holds 1 | 2 = 3, and
// CharacterActive() compares with exactly 1, so it reads as inactive. History works alike:
// discovered and then disabled gives 3, which HasHistory() does not accept.
constexpr int kUnlocked = 1, kRelocked = 2;

// A state: [node index][flags][one value per variable]. Every value starts at
// 0 (no event, stat 0, nothing unlocked), as a new player's progress does.
constexpr std::size_t kHeader = 2;
// Part of what Intern() compares, so one node with the same variables before and after an ending
// gives two states. They must stay apart, as their answers may be charged differently.
constexpr int kFlagCleared = 1;  // an ending was reached: chapter 1 is no longer free

// The kind goes in the high half and the id in the low: stat 3 gives 5 * 2^32 + 3 = 21474836483.
// The id passes through an unsigned type so that a negative one is not sign-extended over the
// kind.
std::int64_t VarKey(VarKind kind, int id) {
    return (static_cast<std::int64_t>(kind) << 32) | static_cast<std::uint32_t>(id);
}

std::uint64_t HashInts(const std::int32_t* p, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<std::uint32_t>(p[i]);
        h *= 1099511628211ull;
        // A multiplication carries upwards only, so high bits are folded down here: Intern() takes
        // the table slot from the low bits and the tag from the high ones.
        h ^= h >> 29;
    }
    return h;
}

// Positions count from 0 inside and from 1 in what is printed.
std::string OptionText(int position) { return std::to_string(position + 1); }

// Distance of a state that a search did not reach; such a state cannot be the start of a route's
// last step.
constexpr std::uint64_t kFar = std::numeric_limits<std::uint64_t>::max();

// The cheapest way from the first state to every state, and the edge it
// arrives by.
struct Search {
    std::vector<std::uint64_t> dist;
    // The first state keeps kNone, which is where path() stops when it goes back from edge to
    // edge.
    std::vector<std::uint32_t> parent;  // edge index
};

}  // namespace

const char* OutcomeName(StoryOutcome kind) {
    switch (kind) {
        case StoryOutcome::End: return "End";
        case StoryOutcome::Dream: return "Dream";
        case StoryOutcome::Death: return "Death";
        case StoryOutcome::Dream2: return "Dream2";
        default: return "None";
    }
}

// Three forms, here with invented ids: "1203=2" is the second option at node 1203, "1203~1210" a
// random draw that led to 1210, and "checkpoint7@1203" a restart. The restart is tested before the
// general case of a negative callback.
std::string AnswerStep::ToString() const {
    if (callback == kRestart) return "checkpoint" + std::to_string(option) + "@" + std::to_string(target);
    if (callback < 0) return std::to_string(node) + "~" + std::to_string(target);
    return std::to_string(node) + "=" + OptionText(option);
}

std::string ExploreFinding::ToString() const { return table + ":" + id + ": " + message; }

// Holds the whole run: the lookups made by Prepare(), the graph grown by Walk(), and the notes
// Report() turns into findings. Nodes are named by their index in `nodes` in states and successor
// lists, but by content id in messages, finding keys and Edge::target; the two must not be mixed.
struct StoryExplorer::Impl {
    struct NodeInfo {
        // Points into the ContentSet, as do `ends` and `checkpoints`, so the content must outlive
        // the explorer and not change during a run.
        const ChatData* data = nullptr;
        std::string table;
        int chapter = 0;
        // Nodes out of scope stay in the list so that their ids resolve, but Follow() does not
        // step into them.
        bool inScope = false;
        std::vector<int> successors;  // node indices any walk could go on to
        std::vector<int> costTypes;
        bool reached = false;
        std::uint8_t branchSeen = 0;  // bit 2k: next id 2k taken, bit 2k+1: next id 2k+1 taken
    };
    // One step out of a state. It is kept even when it leads to no state, since it may be the step
    // that shows an outcome.
    struct Edge {
        std::uint32_t from = 0;
        std::uint32_t to = kNone;
        std::int32_t node = 0;       // node index of the step
        std::int16_t callback = -2;  // answer callback; -1 a random draw; -2 no step
        std::int16_t option = 0;
        std::int32_t target = 0;     // node id the step leads to
        // The price on a first run, 0 where the answer is free, while costCharged is the price
        // regardless. At 16 bits, an option's cost has to lie in 0..65535.
        std::uint16_t costFirst = 0;
        std::uint16_t costCharged = 0;
        bool answer = false;
        // Marks steps that end in an outcome and the restarts after one. The route searches follow
        // them, the loop search does not.
        bool outcome = false;
    };
    // `node` is where the walk first met the outcome; `edges` collects the steps that showed it,
    // from which Report() picks the end of a route.
    struct OutcomeSeen {
        StoryOutcome kind;
        int endId;
        int node;
        std::vector<std::uint32_t> edges;
    };

    const ContentSet& content;
    ExploreOptions options;
    std::vector<NodeInfo> nodes;
    std::unordered_map<int, int> indexOf;
    std::unordered_map<int, const End*> ends;
    std::unordered_map<int, const Checkpoint*> checkpoints;
    // VarKey to position among a state's values, numbered in the order AddReads() first meets
    // them. sortedVars is a copy for fast lookups, made once the set is complete.
    std::unordered_map<std::int64_t, int> vars;
    std::vector<std::pair<std::int64_t, int>> sortedVars;
    std::vector<VarKind> varKinds;
    std::size_t characterCount = 0;
    std::size_t words = 0;                  // bitset words per node
    std::vector<std::uint64_t> live;        // nodes.size() * words
    std::size_t stride = kHeader;

    // State s starts at s * stride: node index, flags, then the variables. The arena grows during
    // the walk, so a pointer into it may not survive an Intern().
    std::vector<std::int32_t> arena;        // states, stride ints each
    std::vector<std::uint64_t> table;       // open addressing over the states
    std::vector<Edge> edges;
    // The edges of state s run from edgeStart[s] up to, but not including, edgeStart[s + 1].
    // Walk() adds one closing entry so that this also holds for the last state.
    std::vector<std::uint32_t> edgeStart;   // per state
    std::map<std::pair<int, int>, OutcomeSeen> outcomes;
    // Per node, the next ids the walk took from it.
    std::vector<std::vector<int>> took;
    // A node is expanded once for each state it appears in, so the same target comes back often;
    // the search keeps the list free of repeats.
    void Took(int nodeIndex, int target) {
        std::vector<int>& list = took[static_cast<std::size_t>(nodeIndex)];
        if (std::find(list.begin(), list.end(), target) == list.end()) list.push_back(target);
    }
    std::map<std::pair<int, std::string>, std::string> deadEnds;  // (node id, what) -> message
    std::map<std::pair<int, int>, std::string> clamps;             // (node id, slot)
    std::size_t steps = 0;
    // Set when a new state is refused. Known states are still found afterwards, so the walk ends
    // normally, but with a partial graph.
    bool capReached = false;
    // Reused buffers for the state being expanded and the step being built.
    std::vector<std::int32_t> scratchCur, scratchNext;

    // While slots run: where, for the clamp findings.
    int runningNode = 0;
    // Follow() sets both before it applies a slot, so that a View called from within the rules can
    // name the place in its message.
    int runningSlot = 0;

    Impl(const ContentSet& c, ExploreOptions o) : content(c), options(o) {}

    // The variable of (kind, id), -1 when nothing reads it; a sorted list,
    // as the walk asks for a few of a few dozen at every step.
    int Var(VarKind kind, int id) const {
        const std::int64_t key = VarKey(kind, id);
        // Real positions start at 0, so a pair with -1 sorts just before the entry for the key, if
        // there is one.
        auto it = std::lower_bound(sortedVars.begin(), sortedVars.end(), std::pair<std::int64_t, int>{key, -1});
        return it != sortedVars.end() && it->first == key ? it->second : -1;
    }
    // Characters and stats outside this range are ignored on write, and read as inactive or 0.
    bool ValidCharacter(int index) const { return index >= 0 && static_cast<std::size_t>(index) < characterCount; }

    // The state the rules read and change: the values of one state being built.
    class View final : public IStoryState {
    public:
        // `values` points past the header, at the first variable. The vector behind it must not be
        // resized while the View is in use.
        View(Impl& impl, std::int32_t* values) : m_impl(impl), m_v(values) {}

        bool HasEvent(int id) const override { return Get(VarKind::Event, id) != 0; }
        bool HasAchievement(int id) const override { return Get(VarKind::Achievement, id) != 0; }
        bool HasHistory(int id) const override { return Get(VarKind::History, id) == kDiscovered; }
        bool HasRoute(int id) const override { return Get(VarKind::Route, id) != 0; }
        bool CharacterActive(int index) const override {
            return m_impl.ValidCharacter(index) && Get(VarKind::Character, index) == kUnlocked;
        }
        int Stat(int index) const override { return m_impl.ValidCharacter(index) ? Get(VarKind::Stat, index) : 0; }

        void SetEvent(int id) override { Put(VarKind::Event, id, 1); }
        void UnsetEvent(int id) override { Put(VarKind::Event, id, 0); }
        // Stores the value as it is, without the clamp of AdjustStat().
        void SetStat(int index, int value) override {
            if (m_impl.ValidCharacter(index)) Put(VarKind::Stat, index, value);
        }
        void AdjustStat(int index, int delta) override {
            if (!m_impl.ValidCharacter(index)) return;
            const int v = m_impl.Var(VarKind::Stat, index);
            if (v < 0) return;
            // Added in 64 bits, so that a large delta cannot overflow before the clamp and the
            // message can show the true sum.
            const std::int64_t sum = static_cast<std::int64_t>(m_v[v]) + delta;
            const auto clamped = static_cast<int>(std::clamp<std::int64_t>(sum, Define::StatMinimum, Define::StatMaximum));
            if (clamped != sum) {
                // emplace keeps the first clamp met at a node and slot; other states may arrive
                // there with other values.
                m_impl.clamps.emplace(std::pair{m_impl.runningNode, m_impl.runningSlot},
                                      Format("slot {0}: character {1} would go from {2} to {3}, kept at {4}",
                                             m_impl.runningSlot + 1, index, m_v[v], sum, clamped));
            }
            m_v[v] = clamped;
        }
        void SetRoute(int id) override { Put(VarKind::Route, id, 1); }
        void UnlockAchievement(int id) override { Put(VarKind::Achievement, id, 1); }
        void DiscoverHistory(int id) override { Put(VarKind::History, id, kDiscovered); }
        void DisableHistory(int id) override {
            const int v = m_impl.Var(VarKind::History, id);
            if (v >= 0) m_v[v] |= kHistoryDisabled;
        }
        void UnlockCharacter(int index) override {
            if (m_impl.ValidCharacter(index)) Put(VarKind::Character, index, kUnlocked);
        }
        void LockCharacter(int index) override {
            const int v = m_impl.ValidCharacter(index) ? m_impl.Var(VarKind::Character, index) : -1;
            // Only an unlocked character is locked again.
            if (v >= 0 && (m_v[v] & kUnlocked)) m_v[v] |= kRelocked;
        }
        // The state has no getter for hints or character info, so there is nothing to store.
        void UnlockAchievementHint(int) override {}
        void UnlockHistoryHint(int) override {}
        void AddCharacterInfo(int) override {}

    private:
        int Get(VarKind kind, int id) const {
            // An id that no condition asks about has no variable: it reads as 0 here, and Put()
            // drops the write. That keeps states short and lets more of them be equal.
            const int v = m_impl.Var(kind, id);
            return v < 0 ? 0 : m_v[v];
        }
        void Put(VarKind kind, int id, int value) {
            const int v = m_impl.Var(kind, id);
            if (v >= 0) m_v[v] = value;
        }
        Impl& m_impl;
        std::int32_t* m_v;
    };

    void Prepare();
    // Appends to `reads` the variables that can change what node `n` does, and creates those not
    // met before. It must run again once sortedVars is filled, since Var() finds nothing until
    // then.
    void AddReads(const ChatData& n, std::vector<int>& reads);
    void ComputeLiveness(const std::vector<std::vector<int>>& reads);
    std::uint32_t Intern(int nodeIndex, std::vector<std::int32_t>& state);
    void Walk();
    void Expand(std::uint32_t s);
    void Follow(std::uint32_t from, const Edge& step, std::vector<std::int32_t>& next, int nodeIndex, int nextId,
                std::size_t firstSlot, std::size_t slotCount);
    void RestartFromEndingRoutes(std::uint32_t from, int nodeIndex, const std::vector<std::int32_t>& afterSlots);
    // The same trouble turns up in many states; the first message for a (node, what) pair stays.
    void AddDeadEnd(int node, const std::string& what, std::string message) {
        deadEnds.emplace(std::pair{node, what}, std::move(message));
    }
    ExploreReport Report();

    // Lexicographic (first, second) costs, folded into one number by `weight`.
    template <class Weight>
    Search Dijkstra(Weight weight) const {
        // Dijkstra's algorithm from state 0, the one Walk() interned first. The weights are
        // unsigned, so a settled state cannot get closer later.
        const std::size_t states = arena.size() / stride;
        Search s{std::vector<std::uint64_t>(states, kFar), std::vector<std::uint32_t>(states, kNone)};
        // Without a start node there is no state 0 to set a distance for, and edgeStart is empty
        // too.
        if (states == 0) return s;
        using Item = std::pair<std::uint64_t, std::uint32_t>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> heap;
        s.dist[0] = 0;
        heap.push({0, 0});
        while (!heap.empty()) {
            const auto [d, u] = heap.top();
            heap.pop();
            // An improved state is pushed again instead of being moved in the heap, so its older,
            // dearer entries are skipped when they surface.
            if (d != s.dist[u]) continue;
            for (std::uint32_t e = edgeStart[u]; e < edgeStart[u + 1]; ++e) {
                const Edge& edge = edges[e];
                // A step out of scope, into a dead end or refused by the cap has no state to go on
                // to.
                if (edge.to == kNone) continue;
                const std::uint64_t nd = d + weight(edge);
                // Strictly less: among equal ways the first found stays, and state 0 at distance 0
                // cannot gain a parent, which would send path() round in circles.
                if (nd < s.dist[edge.to]) {
                    s.dist[edge.to] = nd;
                    s.parent[edge.to] = e;
                    heap.push({nd, edge.to});
                }
            }
        }
        return s;
    }
};

// ---------------------------------------------------------------- [walk]

void StoryExplorer::Impl::AddReads(const ChatData& n, std::vector<int>& reads) {
    auto read = [&](VarKind kind, int id) {
        // emplace leaves a known key alone, so the size of varKinds becomes a position only when
        // the variable is new.
        const auto [it, added] = vars.emplace(VarKey(kind, id), static_cast<int>(varKinds.size()));
        if (added) varKinds.push_back(kind);
        reads.push_back(it->second);
    };
    // Among the choices just Select has its conditions tested, and a node that draws at random
    // tests none. Condition slots elsewhere thus create no variable.
    const bool conditions = StoryRules::IsChoice(n.type) ? n.type == static_cast<int>(NodeType::Select)
                                                         : !StoryRules::DrawsAtRandom(n);
    for (std::size_t i = 0; i < 4; ++i) {
        const StorySlot slot = StoryRules::SlotOf(n, i);
        const auto command = static_cast<Command>(slot.command);
        const auto parameter = static_cast<Parameter>(slot.parameter);
        // An Add or Sub reads the stat it changes: its clamp depends on it.
        if ((command == Command::Add || command == Command::Sub) && parameter == Parameter::Character) {
            if (const auto pair = CommandValue::Pair(slot.value)) {
                const int v = Var(VarKind::Stat, pair->first);
                // A stat that no condition compares has no variable, so its adds are neither
                // tracked nor checked for clamping.
                if (v >= 0) reads.push_back(v);
            }
            continue;
        }
        if (!conditions) continue;
        if (command == Command::Contains) {
            const std::optional<int> id = CommandValue::Number(slot.value);
            if (!id) continue;
            switch (parameter) {
                case Parameter::Event: read(VarKind::Event, *id); break;
                case Parameter::Achievement: read(VarKind::Achievement, *id); break;
                case Parameter::History: read(VarKind::History, *id); break;
                case Parameter::Route: read(VarKind::Route, *id); break;
                case Parameter::Character: read(VarKind::Character, *id); break;
                default: break;
            }
        } else if (command >= Command::Is && command <= Command::LessOrEqual) {
            // The test above relies on the comparisons lying side by side in the enum, from Is to
            // LessOrEqual.
            const auto pair = CommandValue::Pair(slot.value);
            if (!pair) continue;
            if (parameter == Parameter::Character) read(VarKind::Stat, pair->first);
            if (parameter == Parameter::CharToChar) {
                read(VarKind::Stat, pair->first);
                read(VarKind::Stat, pair->second);
            }
        }
    }
}

// Fills the lookups and fixes the layout of a state. The order matters: the nodes give the
// variables, the variables give the stride, and successors and reads together give the liveness
// that Intern() uses.
void StoryExplorer::Impl::Prepare() {
    characterCount = content.characters.size();
    for (const auto& e : content.ends) ends.emplace(e.record.num, &e.record);
    for (const auto& c : content.checkpoints) checkpoints.emplace(c.record.num, &c.record);
    nodes.reserve(content.nodes.size());
    for (const auto& n : content.nodes) {
        if (indexOf.count(n.record.num)) continue;  // the game keeps the first of an id
        indexOf.emplace(n.record.num, static_cast<int>(nodes.size()));
        NodeInfo info;
        info.data = &n.record;
        info.table = n.table;
        info.chapter = n.record.num / CHAPTER_DIGIT_VAR;
        // With no chapter chosen, the whole content is in scope.
        info.inScope = !options.chapter || *options.chapter == info.chapter;
        if (StoryRules::IsChoice(n.record.type)) info.costTypes = StoryRules::OptionCostTypes(n.record);
        nodes.push_back(std::move(info));
    }
    // Variables: first everything a condition reads, then the reads of each node.
    std::vector<std::vector<int>> reads(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) AddReads(*nodes[i].data, reads[i]);
    // Has to come between the two passes. The second pass meets the same conditions as the first,
    // so it adds no variable and the copy stays complete.
    sortedVars.assign(vars.begin(), vars.end());
    std::sort(sortedVars.begin(), sortedVars.end());
    // Again, now that every compared stat is a variable: an Add before the
    // first comparison of its stat reads it too.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        reads[i].clear();
        AddReads(*nodes[i].data, reads[i]);
    }
    // Successors must cover whatever Follow() may step to. If one were left out, ComputeLiveness()
    // could call a variable dead that a later node reads, and Intern() would merge states that
    // differ; a successor too many just means less merging. A choice that shows again needs no
    // entry, as it stays at the same node with the same live set.
    for (NodeInfo& info : nodes) {
        for (std::uint32_t next : info.data->nextIndices) {
            auto it = indexOf.find(static_cast<int>(next));
            if (it != indexOf.end()) info.successors.push_back(it->second);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            int endId = 0;
            const StoryOutcome o = StoryRules::OutcomeOf(StoryRules::SlotOf(*info.data, i), &endId);
            // As in Follow(), Dream2 does not divert the story, so the next ids already cover it.
            if (o == StoryOutcome::None || o == StoryOutcome::Dream2) continue;
            auto e = ends.find(endId);
            if (e == ends.end()) continue;
            auto it = indexOf.find(e->second->resetID);
            if (it != indexOf.end()) info.successors.push_back(it->second);
            // Only an ending leads to RestartFromEndingRoutes(), whose target nodes are added
            // below.
            if (o != StoryOutcome::End) continue;
            for (const int number : {Define::ENDING_DIRECT_START_ROUTE_CHECKPOINT1,
                                     Define::ENDING_DIRECT_START_ROUTE_CHECKPOINT2,
                                     Define::ENDING_DIRECT_START_ROUTE_CHECKPOINT3}) {
                auto cp = checkpoints.find(number);
                if (cp == checkpoints.end()) continue;
                auto at = indexOf.find(cp->second->resetID);
                if (at != indexOf.end()) info.successors.push_back(at->second);
            }
        }
    }
    // Fixed from here on, as the arena is cut into pieces of this size: 30 variables give 2 + 30 =
    // 32 ints per state.
    stride = kHeader + varKinds.size();
    took.assign(nodes.size(), {});
    ComputeLiveness(reads);
}

// A backward data-flow pass: a node's live set starts as its own reads and flows to its
// predecessors until nothing grows. Bits are set and not cleared, so this ends even when the story
// has loops.
void StoryExplorer::Impl::ComputeLiveness(const std::vector<std::vector<int>>& reads) {
    // Rounded up: 64 variables take one word, 65 take two.
    words = (varKinds.size() + 63) / 64;
    live.assign(nodes.size() * words, 0);
    if (words == 0) return;
    std::vector<std::vector<int>> predecessors(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (int s : nodes[i].successors) predecessors[static_cast<std::size_t>(s)].push_back(static_cast<int>(i));
    }
    std::deque<int> todo;
    std::vector<char> queued(nodes.size(), 1);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Variable 70 is bit 6 of word 1 in the node's row.
        for (int v : reads[i]) live[i * words + static_cast<std::size_t>(v) / 64] |= 1ull << (v % 64);
        todo.push_back(static_cast<int>(i));
    }
    // A variable is live at a node when the node or any node after it reads it.
    while (!todo.empty()) {
        const auto n = static_cast<std::size_t>(todo.front());
        todo.pop_front();
        // Cleared on leaving the queue, so that a node whose set grows later is queued anew. While
        // it still waits, the pending visit will pick up the growth.
        queued[n] = 0;
        for (int p : predecessors[n]) {
            const auto pi = static_cast<std::size_t>(p);
            bool grew = false;
            for (std::size_t w = 0; w < words; ++w) {
                const std::uint64_t merged = live[pi * words + w] | live[n * words + w];
                if (merged != live[pi * words + w]) {
                    live[pi * words + w] = merged;
                    grew = true;
                }
            }
            if (grew && !queued[pi]) {
                queued[pi] = 1;
                todo.push_back(p);
            }
        }
    }
}

// Returns the id of a state, adding it when new, or kNone when that would exceed maxStates. It
// overwrites `state` with the node index and zeroes for dead variables, so a caller that needs the
// old values must copy them first.
std::uint32_t StoryExplorer::Impl::Intern(int nodeIndex, std::vector<std::int32_t>& state) {
    state[0] = nodeIndex;
    const auto n = static_cast<std::size_t>(nodeIndex);
    // What no later condition reads is forgotten, so states that cannot differ merge.
    for (std::size_t v = 0; v < varKinds.size(); ++v) {
        // Two states with 20 and 25 in a stat become one as soon as nothing ahead reads it. Zero
        // is also the starting value, so a dead variable looks like an untouched one.
        if (!(live[n * words + v / 64] & (1ull << (v % 64)))) state[kHeader + v] = 0;
    }
    const std::size_t count = arena.size() / stride;
    // Each slot: the state id + 1 in the low half, the high half of its hash
    // above, so most probes that miss compare no state.
    if ((count + 1) * 2 > table.size()) {
        // Grows before the table is more than half full: with 1024 slots and 512 states stored,
        // (512 + 1) * 2 = 1026 exceeds 1024. Sizes stay powers of two, which masking with size - 1
        // relies on, and the free half guarantees that a probe meets an empty slot.
        std::vector<std::uint64_t> bigger(std::max<std::size_t>(1024, table.size() * 2), 0);
        for (const std::uint64_t entry : table) {
            if (!entry) continue;
            const std::size_t id = (entry & 0xffffffffu) - 1;
            // The entry holds just the high half of the hash, while the slot comes from the low
            // bits, so the state is hashed again from the arena.
            std::size_t slot = HashInts(&arena[id * stride], stride) & (bigger.size() - 1);
            while (bigger[slot]) slot = (slot + 1) & (bigger.size() - 1);
            bigger[slot] = entry;
        }
        table.swap(bigger);
    }
    const std::uint64_t hash = HashInts(state.data(), stride);
    const std::uint64_t tag = hash & 0xffffffff00000000ull;
    std::size_t slot = hash & (table.size() - 1);
    while (const std::uint64_t entry = table[slot]) {
        if ((entry & 0xffffffff00000000ull) == tag) {
            // Ids are stored plus one, so that 0 can mean an empty slot even though state 0
            // exists.
            const std::size_t id = (entry & 0xffffffffu) - 1;
            // Equal tags do not prove equal states; the full comparison decides.
            if (std::memcmp(&arena[id * stride], state.data(), stride * sizeof(std::int32_t)) == 0) {
                return static_cast<std::uint32_t>(id);
            }
        }
        slot = (slot + 1) & (table.size() - 1);
    }
    // Tested after the lookup, so that at the cap a step to a known state still gets its target.
    if (count >= options.maxStates) {
        capReached = true;
        return kNone;
    }
    table[slot] = tag | static_cast<std::uint64_t>(count + 1);
    arena.insert(arena.end(), state.begin(), state.end());
    return static_cast<std::uint32_t>(count);
}

// Interns the first state and expands states in id order until it catches up with the end of the
// arena. The loop bound is read afresh each time round, because Expand() adds states meanwhile.
void StoryExplorer::Impl::Walk() {
    int first = 0;
    if (options.chapter) {
        first = *options.chapter * CHAPTER_DIGIT_VAR + kFirstNodeNumber;
    } else if (!content.chapters.empty()) {
        // Without a chosen chapter the walk starts in the first one listed and may go on into
        // others.
        first = content.chapters.front() * CHAPTER_DIGIT_VAR + kFirstNodeNumber;
    }
    auto it = indexOf.find(first);
    if (it == indexOf.end()) {
        // Arena and edgeStart stay empty; Report() then works with zero states, and this entry
        // explains the bare result.
        AddDeadEnd(first, "start", "the chapter has no first node: nothing to walk");
        return;
    }
    std::vector<std::int32_t> start(stride, 0);
    Intern(it->second, start);
    // Breadth first: state ids are handed out in the order states are
    // expanded, so each state's edges are one run of `edges`.
    for (std::uint32_t s = 0; s < arena.size() / stride; ++s) {
        edgeStart.push_back(static_cast<std::uint32_t>(edges.size()));
        Expand(s);
    }
    edgeStart.push_back(static_cast<std::uint32_t>(edges.size()));
}

// Adds the steps out of state `s`: one per answer for a choice, one per distinct target for a
// random draw, otherwise a single one, or none for an unknown type. Conditions are judged on the
// state as it arrives; Follow() then applies the slots to a copy.
void StoryExplorer::Impl::Expand(std::uint32_t s) {
    std::vector<std::int32_t>& cur = scratchCur;
    // Copied out, because Intern() may reallocate the arena while this state is still in use.
    cur.assign(arena.begin() + static_cast<std::ptrdiff_t>(s * stride),
               arena.begin() + static_cast<std::ptrdiff_t>((s + 1) * stride));
    const int nodeIndex = cur[0];
    NodeInfo& info = nodes[static_cast<std::size_t>(nodeIndex)];
    const ChatData& n = *info.data;
    // A set outside the range depends on the content and not on the state, so looking once per
    // node is enough.
    if (!info.reached) {
        info.reached = true;
        for (std::size_t i = 0; i < 4; ++i) {
            int character = 0;
            if (const std::optional<int> v = StoryRules::StatSetOutsideRange(StoryRules::SlotOf(n, i), &character)) {
                clamps.emplace(std::pair{n.num, static_cast<int>(i)},
                               Format("slot {0}: character {1} is set to {2}, outside {3}..{4} (a set is not clamped)",
                                      i + 1, character, *v, Define::StatMinimum, Define::StatMaximum));
            }
        }
    }
    View view(*this, cur.data() + kHeader);
    std::vector<std::int32_t>& next = scratchNext;

    if (StoryRules::IsChoice(n.type)) {
        const bool firstRun = (cur[1] & kFlagCleared) == 0;
        // Depends on the chapter and the cleared flag alone, which is why that flag has to be in
        // the state.
        const bool charged = StoryRules::AnswerCharged(info.chapter, firstRun ? 0 : 1);
        for (int callback : StoryRules::AnswerCallbacks(n.type)) {
            const StoryRules::Answer answer = StoryRules::AnswerTo(view, n, callback);
            const int position = StoryRules::OptionPosition(n.type, callback);
            if (answer.nextId) {
                // Which next id the answer took: of its pair for a two-option
                // choice (the first when both conditions hold), else its own.
                std::size_t k = static_cast<std::size_t>(answer.firstSlot);
                // With firstSlot 2 and next ids {10, 20, 30, 40}, an answer that leads to 40 moves
                // k from 2 to 3. Report() reads bit 3 as the second option's conditions having
                // failed.
                if (callback <= 1 && *answer.nextId != static_cast<int>(n.nextIndices[k])) ++k;
                // branchSeen has 8 bits. Report() asks for bits 0 to 3 alone.
                if (k < 8) info.branchSeen |= static_cast<std::uint8_t>(1u << k);
            } else {
                AddDeadEnd(n.num, "option" + std::to_string(position),
                           Format("option {0} has no next id: the choice shows again", position + 1));
            }
            Edge step;
            step.from = s;
            step.node = nodeIndex;
            step.callback = static_cast<std::int16_t>(callback);
            step.option = static_cast<std::int16_t>(position);
            step.answer = true;
            const int cost = StoryRules::OptionCost(info.costTypes, position);
            step.costCharged = static_cast<std::uint16_t>(cost);
            // Both prices go on the edge, so that one walk serves the searches with and without
            // free answers.
            step.costFirst = static_cast<std::uint16_t>(charged ? cost : 0);
            // A fresh copy per answer, since Follow() changes it.
            next = cur;
            // Without a target the choice shows again, after the option's actions.
            const int target = answer.nextId.value_or(n.num);
            step.target = target;
            // Just the slots of this answer are applied, whereas the steps further down run slots
            // 0 to 3.
            Follow(s, step, next, nodeIndex, target, static_cast<std::size_t>(answer.firstSlot),
                   static_cast<std::size_t>(answer.slotCount));
        }
        return;
    }
    if (!StoryRules::ContinuesByItself(n.type)) {
        AddDeadEnd(n.num, "type", Format("type {0} is not a node type: the walk stops here", n.type));
        return;
    }
    // With a single next id there is nothing to draw, so such a node takes the common path at the
    // end.
    if (StoryRules::DrawsAtRandom(n) && n.nextIndices.size() > 1) {
        for (std::size_t i = 0; i < n.nextIndices.size(); ++i) {
            const int target = StoryRules::NextId(view, n, i);
            // One draw per distinct next id.
            bool drawnBefore = false;
            // If draw i takes the i-th of the next ids {5, 5, 7}, draws 0 and 2 become steps, and
            // draw 1 would merely repeat the first.
            for (std::size_t j = 0; j < i; ++j) drawnBefore |= static_cast<int>(n.nextIndices[j]) == target;
            if (drawnBefore) continue;
            Edge step;
            step.from = s;
            step.node = nodeIndex;
            // With -1, path() lists the draw in a route while AnswerCount() leaves it out.
            step.callback = -1;
            step.option = static_cast<std::int16_t>(i);
            step.target = target;
            next = cur;
            Follow(s, step, next, nodeIndex, target, 0, 4);
        }
        return;
    }
    bool noSecond = false;
    const int target = StoryRules::NextId(view, n, 0, &noSecond);
    if (!StoryRules::DrawsAtRandom(n) && !n.nextIndices.empty()) {
        info.branchSeen |= static_cast<std::uint8_t>(target == static_cast<int>(n.nextIndices[0]) && !noSecond ? 1 : 2);
    }
    if (noSecond) {
        AddDeadEnd(n.num, "second", "a condition fails here and there is no second next id (the first is taken)");
    }
    // callback keeps its default of -2 and the costs stay 0, so the step is free and does not show
    // in printed routes.
    Edge step;
    step.from = s;
    step.node = nodeIndex;
    step.target = target;
    next = cur;
    Follow(s, step, next, nodeIndex, target, 0, 4);
}

// Carries out one step: applies the slots to `next`, decides where the story goes on, stores the
// edge and books the outcomes shown. `next` must be a copy the caller can lose.
void StoryExplorer::Impl::Follow(std::uint32_t from, const Edge& step, std::vector<std::int32_t>& next, int nodeIndex,
                                 int nextId, std::size_t firstSlot, std::size_t slotCount) {
    // Counts steps that lead nowhere too, but not the restarts after an ending.
    ++steps;
    const ChatData& n = *nodes[static_cast<std::size_t>(nodeIndex)].data;
    View view(*this, next.data() + kHeader);
    Edge edge = step;
    edge.from = from;
    StoryOutcome takesOver = StoryOutcome::None;
    int takesOverId = 0;
    // Four entries are enough, as the loop visits four slots at most and a slot gives at most one
    // outcome.
    std::array<std::pair<StoryOutcome, int>, 4> shown{};
    std::size_t shownCount = 0;
    runningNode = n.num;
    for (std::size_t i = firstSlot; i < firstSlot + slotCount && i < 4; ++i) {
        const StorySlot slot = StoryRules::SlotOf(n, i);
        runningSlot = static_cast<int>(i);
        StoryRules::ApplyProgress(view, slot, n.num);
        int endId = 0;
        const StoryOutcome o = StoryRules::OutcomeOf(slot, &endId);
        if (o == StoryOutcome::None) continue;
        shown[shownCount++] = {o, endId};
        // The first outcome other than Dream2 decides where the story goes on. The loop does not
        // stop there: later slots still change the progress, and their outcomes are booked as
        // shown.
        if (o != StoryOutcome::Dream2 && takesOver == StoryOutcome::None) {
            takesOver = o;
            takesOverId = endId;
        }
    }

    std::uint32_t to = kNone;
    int toNode = 0;
    std::vector<std::int32_t> afterSlots;
    // Saved before the ending clears values and before Intern() zeroes what is dead at the reset
    // node, because other variables may be live at the checkpoints' nodes.
    if (takesOver == StoryOutcome::End) afterSlots = next;
    if (takesOver != StoryOutcome::None) {
        // The outcome screen takes over, and the story goes on at the
        // outcome's reset node; an ending clears the events and the stats.
        edge.outcome = true;
        auto e = ends.find(takesOverId);
        if (e != ends.end()) {
            auto it = indexOf.find(e->second->resetID);
            // A reset node outside the chosen chapter leaves `to` at kNone without a dead-end
            // entry, unlike an id that names no node.
            const bool inScope = it != indexOf.end() && nodes[static_cast<std::size_t>(it->second)].inScope;
            if (it == indexOf.end()) {
                AddDeadEnd(n.num, "reset", Format("{0} {1} resets to {2}, which names no node", OutcomeName(takesOver),
                                                  takesOverId, e->second->resetID));
            } else if (inScope) {
                if (takesOver == StoryOutcome::End) {
                    // Achievements, history, routes and characters survive an ending. A dream or a
                    // death clears nothing here.
                    for (std::size_t v = 0; v < varKinds.size(); ++v) {
                        if (varKinds[v] == VarKind::Event || varKinds[v] == VarKind::Stat) next[kHeader + v] = 0;
                    }
                    next[1] |= kFlagCleared;
                }
                to = Intern(it->second, next);
                toNode = e->second->resetID;
            }
        }
    } else if (nextId == 0) {
        AddDeadEnd(n.num, "stop", "the walk stops here: no next id and no outcome");
    } else {
        auto it = indexOf.find(nextId);
        if (it == indexOf.end()) {
            // The id is part of the key, so two missing ids at one node give two findings.
            AddDeadEnd(n.num, "missing" + std::to_string(nextId), Format("next id {0} names no node: the walk stops", nextId));
        } else if (nodes[static_cast<std::size_t>(it->second)].inScope) {
            to = Intern(it->second, next);
            toNode = nextId;
            Took(nodeIndex, nextId);
        }
    }
    edge.to = to;
    // An outcome sends the story to the reset node and not to the next id, so that is the target
    // recorded. toNode is still 0 if there was nowhere to go.
    if (takesOver != StoryOutcome::None && toNode != 0) {
        Took(nodeIndex, toNode);
    }
    // Taken before the push and before the restarts add their own edges, so the outcomes point at
    // this very step.
    const auto index = static_cast<std::uint32_t>(edges.size());
    edges.push_back(edge);
    for (std::size_t k = 0; k < shownCount; ++k) {
        const auto& [kind, id] = shown[k];
        // The first node to show the outcome stays as `node`; the edge is appended whether or not
        // the entry is new.
        auto [it, added] = outcomes.emplace(std::pair{static_cast<int>(kind), id}, OutcomeSeen{kind, id, n.num, {}});
        it->second.edges.push_back(index);
    }
    if (takesOver == StoryOutcome::End) RestartFromEndingRoutes(from, nodeIndex, afterSlots);
}

// Adds one edge for each ending-route checkpoint whose node exists and is in scope. They start
// from the state the ending step left, so they stay within that state's run of `edges`.
void StoryExplorer::Impl::RestartFromEndingRoutes(std::uint32_t from, int nodeIndex,
                                                  const std::vector<std::int32_t>& afterSlots) {
    // The ending's credits offer the ending routes: a restart at each of
    // those checkpoints, with its stats and events in place of the player's.
    for (const int number : {Define::ENDING_DIRECT_START_ROUTE_CHECKPOINT1, Define::ENDING_DIRECT_START_ROUTE_CHECKPOINT2,
                             Define::ENDING_DIRECT_START_ROUTE_CHECKPOINT3}) {
        auto cp = checkpoints.find(number);
        if (cp == checkpoints.end()) continue;
        const Checkpoint& c = *cp->second;
        auto it = indexOf.find(c.resetID);
        if (it == indexOf.end() || !nodes[static_cast<std::size_t>(it->second)].inScope) continue;
        // Copied for each checkpoint, since Intern() alters the copy it is given.
        std::vector<std::int32_t> next = afterSlots;
        for (std::size_t v = 0; v < varKinds.size(); ++v) {
            // Values the checkpoint does not name must read 0 instead of keeping what the player
            // had.
            if (varKinds[v] == VarKind::Event || varKinds[v] == VarKind::Stat) next[kHeader + v] = 0;
        }
        View view(*this, next.data() + kHeader);
        const std::pair<int, int> stats[8] = {{c.char1, c.stat1}, {c.char2, c.stat2}, {c.char3, c.stat3},
                                              {c.char4, c.stat4}, {c.char5, c.stat5}, {c.char6, c.stat6},
                                              {c.char7, c.stat7}, {c.char8, c.stat8}};
        // SetStat() ignores an entry whose index is no valid character or whose stat no condition
        // compares.
        for (const auto& [character, stat] : stats) view.SetStat(character, stat);
        for (const std::uint32_t event : c.events) view.SetEvent(static_cast<int>(event));
        next[1] |= kFlagCleared;
        Edge edge;
        edge.from = from;
        edge.node = nodeIndex;
        // Not -2, so path() lists the restart in a route, and negative, so AnswerCount() does not
        // count it. The option field then holds the checkpoint's number instead of a position.
        edge.callback = -3;
        edge.option = static_cast<std::int16_t>(number);
        edge.target = c.resetID;
        edge.outcome = true;
        edge.to = Intern(it->second, next);
        edges.push_back(edge);
    }
}

// ---------------------------------------------------------------- [routes]

ExploreReport StoryExplorer::Impl::Report() {
    ExploreReport report;
    const std::size_t states = arena.size() / stride;
    report.states = states;
    report.steps = steps;
    report.variables = varKinds.size();
    report.capReached = capReached;

    // Two costs in one number: the high half decides, the low half breaks ties. 3 answers and 5
    // tickets give 3 * 2^32 + 5 = 12884901893. The order holds as long as the low half summed over
    // a path stays below 2^32.
    auto answersFirst = [](const Edge& e) { return (std::uint64_t{e.answer} << 32) + e.costFirst; };
    auto ticketsFirst = [](const Edge& e) { return (std::uint64_t{e.costFirst} << 32) + e.answer; };
    // Tickets first again, but as though no answer were free.
    auto ticketsCharged = [](const Edge& e) { return (std::uint64_t{e.costCharged} << 32) + e.answer; };
    const Search byAnswers = Dijkstra(answersFirst);
    const Search byTickets = Dijkstra(ticketsFirst);
    const Search byCharged = Dijkstra(ticketsCharged);

    // Goes back from the outcome's edge over the parents to the first state, then reverses the
    // chain. The tickets are summed at first-run prices, whichever search is passed in.
    auto path = [&](const Search& search, std::uint32_t last) {
        std::vector<std::uint32_t> chain{last};
        for (std::uint32_t s = edges[last].from; search.parent[s] != kNone; s = edges[search.parent[s]].from) {
            chain.push_back(search.parent[s]);
        }
        std::reverse(chain.begin(), chain.end());
        std::vector<AnswerStep> steps_;
        int tickets = 0;
        for (std::uint32_t e : chain) {
            const Edge& edge = edges[e];
            tickets += edge.costFirst;
            // Steps that go on by themselves ask nothing of the player, so a route does not list
            // them.
            if (edge.callback == -2) continue;
            steps_.push_back({nodes[static_cast<std::size_t>(edge.node)].data->num, edge.callback, edge.option,
                              edge.target});
        }
        return std::pair{steps_, tickets};
    };
    // Many edges can show one outcome; the route ends on the one whose start distance plus own
    // weight is least. The last edge has to be weighed as well, since it may itself be a paid
    // answer.
    auto best = [&](const Search& search, const OutcomeSeen& o, auto weight) {
        std::uint32_t bestEdge = kNone;
        std::uint64_t bestDist = kFar;
        for (std::uint32_t e : o.edges) {
            const std::uint64_t d = search.dist[edges[e].from];
            if (d == kFar) continue;
            const std::uint64_t total = d + weight(edges[e]);
            if (total < bestDist) bestDist = total, bestEdge = e;
        }
        return std::pair{bestEdge, bestDist};
    };
    for (const auto& [key, o] : outcomes) {
        OutcomeRoute route;
        route.kind = o.kind;
        route.endId = o.endId;
        route.node = o.node;
        route.table = nodes[static_cast<std::size_t>(indexOf.at(o.node))].table;
        const auto [shortEdge, shortDist] = best(byAnswers, o, answersFirst);
        const auto [cheapEdge, cheapDist] = best(byTickets, o, ticketsFirst);
        const auto [chargedEdge, chargedDist] = best(byCharged, o, ticketsCharged);
        // Which states can be reached does not depend on the weights, so this one test covers the
        // other two searches too.
        if (shortEdge == kNone) continue;
        auto [shortest, shortTickets] = path(byAnswers, shortEdge);
        route.shortest = std::move(shortest);
        route.shortestTickets = shortTickets;
        // The node where the shortest route ends replaces the one the walk met first.
        route.node = nodes[static_cast<std::size_t>(edges[shortEdge].node)].data->num;
        route.table = nodes[static_cast<std::size_t>(edges[shortEdge].node)].table;
        route.cheapest = path(byTickets, cheapEdge).first;
        // The high half is the ticket count; the answers in the low half just broke ties.
        route.minTickets = static_cast<int>(cheapDist >> 32);
        route.minTicketsCharged = static_cast<int>(chargedDist >> 32);
        (void)chargedEdge;
        report.outcomes.push_back(std::move(route));
    }
    std::sort(report.outcomes.begin(), report.outcomes.end(), [](const OutcomeRoute& a, const OutcomeRoute& b) {
        return std::pair{a.node, a.endId} < std::pair{b.node, b.endId};
    });

    // ------------------------------------------------------------ [findings]
    auto add = [&](std::string kind, const std::string& tableName, std::string id, std::string message,
                   std::vector<int> loopNodes = {}) {
        report.findings.push_back({std::move(kind), tableName, std::move(id), std::move(message), std::move(loopNodes)});
    };
    // An id without a node, such as a missing first node, has no table to look up, so a name is
    // built from its chapter number.
    auto tableOf = [&](int id) {
        auto it = indexOf.find(id);
        return it == indexOf.end() ? "ChatData" + std::to_string(id / CHAPTER_DIGIT_VAR)
                                   : nodes[static_cast<std::size_t>(it->second)].table;
    };

    // Outcomes shown by a node in scope but never reached.
    std::set<std::pair<int, int>> reportedOutcomes;
    for (const NodeInfo& info : nodes) {
        if (!info.inScope) continue;
        ++report.nodes;
        if (info.reached) report.reachedNodes.push_back(info.data->num);
        for (std::size_t i = 0; i < 4; ++i) {
            int endId = 0;
            const StoryOutcome o = StoryRules::OutcomeOf(StoryRules::SlotOf(*info.data, i), &endId);
            if (o == StoryOutcome::None) continue;
            const std::pair key{static_cast<int>(o), endId};
            // An unreached outcome that several nodes show is reported once, at the first of them
            // in `nodes`.
            if (outcomes.count(key) || !reportedOutcomes.insert(key).second) continue;
            add("outcome", info.table, std::to_string(info.data->num),
                Format("{0} {1} is never reached", OutcomeName(o), endId));
        }
    }
    std::sort(report.reachedNodes.begin(), report.reachedNodes.end());

    // Unreached nodes at the edge of the reached part: only conditions that
    // never hold (or answers that go elsewhere) would lead there.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const NodeInfo& info = nodes[i];
        if (!info.reached) continue;
        const ChatData& n = *info.data;
        const auto& next = n.nextIndices;
        const bool select2 = n.type == static_cast<int>(NodeType::Select);
        const bool conditional = select2 || (StoryRules::ContinuesByItself(n.type) && !StoryRules::DrawsAtRandom(n));
        if (!conditional) continue;
        const std::size_t pairs = select2 ? 2 : 1;
        for (std::size_t p = 0; p < pairs; ++p) {
            // Option 1 uses next ids 0 and 1, option 2 uses 2 and 3: the same positions as the
            // bits Expand() sets.
            const std::size_t held = 2 * p, failed = 2 * p + 1;
            // Without a second id in the pair there is no branch to judge.
            if (failed >= next.size()) continue;
            const std::string where = select2 ? Format("option {0}: ", p + 1) : std::string();
            if (!(info.branchSeen & (1u << held))) {
                add("condition", info.table, std::to_string(n.num),
                    Format("{0}the conditions never all hold: next id {1} is never taken here", where, next[held]));
            }
            // "Always holds" only where a slot is a condition at all.
            bool canFail = false;
            // For the second option of a Select (p = 1) these are slots 2 and 3; other nodes test
            // their four slots together.
            for (std::size_t k = select2 ? 2 * p : 0; k < (select2 ? 2 * p + 2 : 4); ++k) {
                const auto c = static_cast<Command>(StoryRules::SlotOf(n, k).command);
                if (c == Command::Contains || (c >= Command::Is && c <= Command::LessOrEqual)) canFail = true;
            }
            if (canFail && !(info.branchSeen & (1u << failed))) {
                add("condition", info.table, std::to_string(n.num),
                    Format("{0}the conditions always hold: next id {1} is never taken here", where, next[failed]));
            }
        }
    }
    {
        std::vector<char> hasReachedPredecessor(nodes.size(), 0);
        for (const NodeInfo& info : nodes) {
            if (!info.reached) continue;
            // Successors include reset nodes and ending checkpoints, so "next to it" means more
            // than next ids.
            for (int s : info.successors) hasReachedPredecessor[static_cast<std::size_t>(s)] = 1;
        }
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const NodeInfo& info = nodes[i];
            if (!info.inScope || info.reached) continue;
            add("unreached", info.table, std::to_string(info.data->num),
                hasReachedPredecessor[i] ? "never reached: the walk comes next to it, but no condition or answer leads here"
                                         : "never reached");
        }
    }

    for (const auto& cp : content.checkpoints) {
        const int reset = cp.record.resetID;
        if (options.chapter && reset / CHAPTER_DIGIT_VAR != *options.chapter) continue;
        auto it = indexOf.find(reset);
        if (it == indexOf.end()) {
            add("checkpoint", cp.table, std::to_string(cp.record.num), Format("its node {0} names no node", reset));
        } else if (!nodes[static_cast<std::size_t>(it->second)].reached) {
            add("checkpoint", cp.table, std::to_string(cp.record.num), Format("its node {0} is never reached", reset));
        }
    }

    for (const auto& [key, message] : deadEnds) add("dead-end", tableOf(key.first), std::to_string(key.first), message);

    // Choices whose every option leads to one node.
    for (const NodeInfo& info : nodes) {
        const ChatData& n = *info.data;
        if (!info.inScope || !StoryRules::IsChoice(n.type)) continue;
        std::set<std::uint32_t> targets;
        bool everyOption = true;
        for (int callback : StoryRules::AnswerCallbacks(n.type)) {
            // Callbacks 0 and 1 own a pair of next ids, later ones a single id: callback 1 covers
            // positions 2 and 3, callback 4 covers position 2.
            const std::size_t first = callback <= 1 ? static_cast<std::size_t>(callback) * 2
                                                    : static_cast<std::size_t>(callback - 2);
            const std::size_t count = callback <= 1 ? 2 : 1;
            // An option without a next id shows the choice again, so it does not lead to the
            // shared target.
            if (first >= n.nextIndices.size()) everyOption = false;
            for (std::size_t k = first; k < first + count && k < n.nextIndices.size(); ++k) {
                targets.insert(n.nextIndices[k]);
            }
        }
        if (everyOption && targets.size() == 1) {
            add("same-target", info.table, std::to_string(n.num),
                Format("every option leads to {0}", *targets.begin()));
        }
    }

    for (const auto& [key, message] : clamps) add("stat", tableOf(key.first), std::to_string(key.first), message);

    // Loops: strongly connected states over the story's own edges (a replay
    // after an outcome is not a loop of the story).
    {
        // Tarjan's algorithm with its own stack in place of recursion, whose depth would grow with
        // the number of states. `index` is the order of discovery, `low` the earliest state still
        // on the stack known to be reachable, `comp` the finished component. With edges A>B, B>C
        // and C>B the indexes are 0, 1 and 2; C's low drops to 1, B and C close together as
        // component 0, and A closes alone as 1.
        std::vector<std::uint32_t> index(states, kNone), low(states, 0), comp(states, kNone);
        std::vector<char> onStack(states, 0);
        std::vector<std::uint32_t> stack;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> call;  // (state, next edge)
        std::uint32_t counter = 0, comps = 0;
        for (std::uint32_t root = 0; root < states; ++root) {
            if (index[root] != kNone) continue;
            call.push_back({root, edgeStart[root]});
            index[root] = low[root] = counter++;
            stack.push_back(root);
            onStack[root] = 1;
            while (!call.empty()) {
                // References into `call`, whose storage the push_back below may move; after that
                // push the loop starts over without touching them.
                auto& [u, e] = call.back();
                if (e < edgeStart[u + 1]) {
                    const Edge& edge = edges[e++];
                    if (edge.to == kNone || edge.outcome) continue;
                    const std::uint32_t w = edge.to;
                    if (index[w] == kNone) {
                        index[w] = low[w] = counter++;
                        stack.push_back(w);
                        onStack[w] = 1;
                        call.push_back({w, edgeStart[w]});
                    } else if (onStack[w]) {
                        // A numbered state that has left the stack belongs to a finished component
                        // and must not lower u.
                        low[u] = std::min(low[u], index[w]);
                    }
                    continue;
                }
                // Copied, because u refers to the entry the next line removes.
                const std::uint32_t done = u;
                call.pop_back();
                if (!call.empty()) low[call.back().first] = std::min(low[call.back().first], low[done]);
                // No way leads back to an earlier state, so this one and whatever lies above it on
                // the stack form a component.
                if (low[done] == index[done]) {
                    std::uint32_t w;
                    do {
                        w = stack.back();
                        stack.pop_back();
                        onStack[w] = 0;
                        comp[w] = comps;
                    } while (w != done);
                    ++comps;
                }
            }
        }
        struct Loop {
            std::set<int> nodes;
            bool answer = false;
            bool exit = false;
            bool cycle = false;
        };
        std::vector<Loop> loops(comps);
        std::vector<std::uint32_t> size(comps, 0);
        for (std::uint32_t s = 0; s < states; ++s) ++size[comp[s]];
        std::vector<char> cycles(comps, 0);
        for (std::uint32_t s = 0; s < states; ++s) {
            // States that share a component can reach one another, which makes a cycle. A lone
            // state needs an edge to itself, such as a choice that shows again with nothing
            // changed.
            if (size[comp[s]] > 1) {
                cycles[comp[s]] = 1;
                continue;
            }
            for (std::uint32_t e = edgeStart[s]; e < edgeStart[s + 1]; ++e) {
                if (edges[e].to == s && !edges[e].outcome) cycles[comp[s]] = 1;
            }
        }
        for (std::uint32_t s = 0; s < states; ++s) {
            if (!cycles[comp[s]]) continue;
            Loop& loop = loops[comp[s]];
            loop.nodes.insert(nodes[static_cast<std::size_t>(arena[s * stride])].data->num);
            for (std::uint32_t e = edgeStart[s]; e < edgeStart[s + 1]; ++e) {
                const Edge& edge = edges[e];
                // An outcome, or a step with no target state, counts as a way out of the loop.
                const bool inside = edge.to != kNone && !edge.outcome && comp[edge.to] == comp[s];
                if (inside) {
                    loop.cycle = true;
                    if (edge.answer) loop.answer = true;
                } else {
                    loop.exit = true;
                }
            }
        }
        // Several components can run through the same nodes with different variables. One finding
        // stands for them, worded after the first.
        std::set<std::set<int>> seen;
        for (std::uint32_t c = 0; c < comps; ++c) {
            const Loop& loop = loops[c];
            if (!loop.cycle || !seen.insert(loop.nodes).second) continue;
            std::string list;
            for (int id : loop.nodes) list += (list.empty() ? "" : ", ") + std::to_string(id);
            std::string message = Format("a loop through {0} node(s): {1}", loop.nodes.size(), list);
            message += loop.answer ? "; answers lead round it" : "; it goes round by itself, no answer is asked";
            if (!loop.exit) message += "; nothing leads out of it";
            const int first = *loop.nodes.begin();
            add("loop", tableOf(first), std::to_string(first), message, {loop.nodes.begin(), loop.nodes.end()});
        }
    }

    // Says how to read the other findings: at the cap, "never reached" may just mean not seen yet.
    if (capReached) {
        add("cap", "explore", "states",
            Format("the walk stopped at {0} states: what follows is what it saw until then", options.maxStates));
    }

    // Turns node indices into ids. The ids need not follow the order of the indices, hence the
    // sort.
    std::vector<std::pair<int, int>> taken;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (int target : took[i]) taken.emplace_back(nodes[i].data->num, target);
    }
    std::sort(taken.begin(), taken.end());
    report.takenEdges = std::move(taken);
    return report;
}

// ---------------------------------------------------------------- [report]

bool ExploreReport::ok() const {
    // A partial walk proves nothing about the outcomes it missed, so it does not pass. Among the
    // findings just an unreached outcome fails the report; dead ends, loops and the rest are
    // listed without changing the result.
    if (capReached) return false;
    return std::none_of(findings.begin(), findings.end(), [](const ExploreFinding& f) { return f.kind == "outcome"; });
}

namespace {

std::string Sequence(const std::vector<AnswerStep>& steps) {
    if (steps.empty()) return "no answer";
    std::string out;
    for (const AnswerStep& s : steps) out += (out.empty() ? "" : " ") + s.ToString();
    return out;
}

int AnswerCount(const std::vector<AnswerStep>& steps) {
    // Draws and restarts have negative callbacks and are not answers.
    return static_cast<int>(std::count_if(steps.begin(), steps.end(), [](const AnswerStep& s) { return s.callback >= 0; }));
}

nlohmann::json StepsJson(const std::vector<AnswerStep>& steps) {
    // Made an array up front, so that an empty route is written as [] and not as null.
    nlohmann::json out = nlohmann::json::array();
    for (const AnswerStep& s : steps) {
        // nlohmann::json turns a brace list of pairs that each begin with a string into an object.
        nlohmann::json j{{"node", s.node}, {"target", s.target}};
        if (s.callback >= 0) {
            // Counted from 1 as in the text output, while "callback" and a draw's "random" are
            // written as the walk stores them.
            j["option"] = s.option + 1;
            j["callback"] = s.callback;
        } else if (s.callback == AnswerStep::kRestart) {
            j["checkpoint"] = s.option;
        } else {
            j["random"] = s.option;
        }
        out.push_back(std::move(j));
    }
    return out;
}

}  // namespace

std::vector<std::string> ExploreReport::Lines() const {
    std::vector<std::string> lines;
    for (const OutcomeRoute& r : outcomes) {
        lines.push_back(Format("{0}:{1}: {2} {3} reached in {4} answer(s): {5}; {6} ticket(s) on a first run; fewest "
                               "tickets {7} on a first run (chapter 1 free), {8} with every answer charged",
                               r.table, r.node, OutcomeName(r.kind), r.endId, AnswerCount(r.shortest),
                               Sequence(r.shortest), r.shortestTickets, r.minTickets, r.minTicketsCharged));
    }
    for (const ExploreFinding& f : findings) lines.push_back(f.ToString());
    return lines;
}

std::string ExploreReport::ToJson() const {
    nlohmann::json j;
    j["states"] = states;
    j["steps"] = steps;
    j["nodes"] = nodes;
    j["reachedNodes"] = reachedNodes.size();
    j["variables"] = variables;
    // When this is false, the counts cover just the part walked before the cap.
    j["complete"] = !capReached;
    nlohmann::json routes = nlohmann::json::array();
    for (const OutcomeRoute& r : outcomes) {
        routes.push_back({{"kind", OutcomeName(r.kind)},
                          {"end", r.endId},
                          {"table", r.table},
                          {"node", r.node},
                          {"answers", AnswerCount(r.shortest)},
                          {"shortest", StepsJson(r.shortest)},
                          {"shortestTickets", r.shortestTickets},
                          {"minTickets", r.minTickets},
                          {"minTicketsCharged", r.minTicketsCharged},
                          {"cheapest", StepsJson(r.cheapest)}});
    }
    j["outcomes"] = std::move(routes);
    nlohmann::json found = nlohmann::json::array();
    for (const ExploreFinding& f : findings) {
        nlohmann::json x{{"kind", f.kind}, {"table", f.table}, {"id", f.id}, {"message", f.message}};
        // Loop findings are the ones that fill this list, so the key is absent elsewhere.
        if (!f.nodes.empty()) x["nodes"] = f.nodes;
        found.push_back(std::move(x));
    }
    j["findings"] = std::move(found);
    // Indented by two spaces. dump() throws when a string is not valid UTF-8, which matters for
    // the table names taken from the content.
    return j.dump(2);
}

// Impl keeps a reference to `content`, so a temporary must not be passed. The destructor frees the
// Impl made here.
StoryExplorer::StoryExplorer(const ContentSet& content, ExploreOptions options)
    : m_impl(new Impl(content, options)) {}

StoryExplorer::~StoryExplorer() { delete m_impl; }

ExploreReport StoryExplorer::Run() {
    const auto start = std::chrono::steady_clock::now();
    m_impl->Prepare();
    m_impl->Walk();
    // Measured before Report(), so the time covers preparing and walking but not the searches.
    const std::chrono::duration<double> walk = std::chrono::steady_clock::now() - start;
    ExploreReport report = m_impl->Report();
    report.walkSeconds = walk.count();
    return report;
}

}  // namespace vela::tool
