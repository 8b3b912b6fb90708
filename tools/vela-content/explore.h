#pragma once
// `vela-content explore`: walks the whole story the way the story player
// does (the same StoryRules over a compact state of its own), from the first
// chapter's first node over every answer, every random draw and every
// condition, into other chapters, on from each outcome's reset node and,
// after an ending, from each ending route the credits offer. Each
// state holds only what some later condition reads (events, stats, routes,
// unlocks) and whether an ending was reached (the first run of chapter 1 is
// free), so states that cannot differ later are one. Runs once over a loaded
// ContentSet; touches no progress store and no file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/story/story_rules.h"
#include "tools/vela-content/content_set.h"

namespace vela::tool {

struct ExploreOptions {
    // Only this chapter, from its first node with a fresh state; the walk
    // does not follow next ids into other chapters.
    std::optional<int> chapter;
    // The walk stops (and says so) after this many states.
    std::size_t maxStates = 4'000'000;
};

// One step of an answer sequence: an answer to a choice, a random draw, or a
// restart from an ending route the credits offer after an ending.
struct AnswerStep {
    static constexpr int kDraw = -1;
    static constexpr int kRestart = -3;
    int node = 0;
    // The callback index the option's button sends; kDraw or kRestart.
    int callback = kDraw;
    // The option's position (0 = first button), the drawn next id's index,
    // or the checkpoint restarted at.
    int option = 0;
    // The node the step leads to (0: none, an outcome takes over).
    int target = 0;
    // "10000200=2" (the second option), "10000310~10000330" (a draw),
    // "checkpoint39@60000100" (a restart).
    std::string ToString() const;
};

// An outcome the walk reaches, with the fewest answers that reach it and the
// fewest tickets it costs.
struct OutcomeRoute {
    StoryOutcome kind = StoryOutcome::None;
    int endId = 0;
    int node = 0;  // the node whose slot shows it (first reached)
    std::string table;
    std::vector<AnswerStep> shortest;  // fewest answers; then fewest tickets
    int shortestTickets = 0;           // what the shortest sequence costs on a first run
    int minTickets = 0;                // fewest tickets on a first run (chapter 1 free)
    int minTicketsCharged = 0;         // fewest tickets with every answer charged
    std::vector<AnswerStep> cheapest;  // a sequence that costs minTickets
};

struct ExploreFinding {
    // "unreached", "condition", "outcome", "checkpoint", "dead-end", "same-target", "stat", "loop", "cap"
    std::string kind;
    std::string table;
    std::string id;
    std::string message;
    std::vector<int> nodes;  // the loop's nodes

    // "table:id: message"
    std::string ToString() const;
};

struct ExploreReport {
    std::vector<OutcomeRoute> outcomes;
    std::vector<ExploreFinding> findings;
    std::size_t states = 0;
    std::size_t steps = 0;  // state transitions taken
    std::size_t nodes = 0;  // nodes in scope
    std::size_t variables = 0;
    bool capReached = false;
    double walkSeconds = 0.0;  // the walk alone, without the routes and findings
    std::vector<int> reachedNodes;                      // ascending
    std::vector<std::pair<int, int>> takenEdges;        // (from, to) node pairs, ascending
    // Whether every outcome shown by a node in scope is reached and the walk was complete.
    bool ok() const;
    // "table:id: message" lines: the outcomes reached, then the findings.
    std::vector<std::string> Lines() const;
    std::string ToJson() const;
};

class StoryExplorer {
public:
    StoryExplorer(const ContentSet& content, ExploreOptions options);
    ~StoryExplorer();
    StoryExplorer(const StoryExplorer&) = delete;
    StoryExplorer& operator=(const StoryExplorer&) = delete;

    ExploreReport Run();

private:
    struct Impl;
    Impl* m_impl;
};

// The name of an outcome kind as the reports write it ("End", "Death", ...).
const char* OutcomeName(StoryOutcome kind);

}  // namespace vela::tool
