// The story explorer: a small story with a known answer for every kind of
// report, the sample game (every ending reachable), and each reported
// shortest sequence played through the real chat tab, which must reach the
// outcome the explorer names and take the tickets it says.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/content/chapter_id.h"
#include "game/content/data_base_manager.h"
#include "game/content/table.h"
#include "game/localisation/string_table.h"
#include "game/content/table_kind.h"
#include "game/content/table_parser.h"
#include "game/progress/data_manager.h"
#include "game/story/select_cell.h"
#include "game/ui/button.h"
#include "game/util/random_source.h"
#include "tests/game/story/chat_test_fixture.h"
#include "tools/vela-content/content_set.h"
#include "tools/vela-content/explore.h"
#include "tools/vela-content/explore_map.h"
#include "tools/vela-content/table_compiler.h"

namespace vela::tool {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Runs the story explorer over two content folders, a small fixture with hand-worked answers and
// the sample game, and compares its routes, findings, JSON, lines and map with what is expected.
// The replay tests then load the same folders into the real chat tab and play each shortest route
// there. For that, Play feeds the route's steps to a running world: it presses buttons for
// answers, seeds the shared random source for draws and restarts from a checkpoint where a step
// asks for it. Hand-overs come back through one recorder, whose list tells Play when to go on and
// when the outcome is reached.
const std::filesystem::path kFixture = std::filesystem::path(VELA_SOURCE_DIR) / "tests/tools/fixtures/explore";
const std::filesystem::path kSample = std::filesystem::path(VELA_SOURCE_DIR) / "assets/content";

// The content is kept beside the report because the map, the sample game's list of shown endings
// and the replay's start node are built from it.
struct Explored {
    ContentSet content;
    ExploreReport report;
};

// Load errors are checked with EXPECT, since an ASSERT can't be used in a function that returns a
// value. The message after it is built only on failure, so front() is not called on an empty list.
Explored Explore(const std::filesystem::path& dir, ExploreOptions options = {}) {
    std::vector<std::string> errors;
    Explored e{ContentSet::Load(dir, errors), {}};
    EXPECT_TRUE(errors.empty()) << errors.front();
    StoryExplorer explorer(e.content, options);
    e.report = explorer.Run();
    return e;
}

// Gives a pointer into the report's own list, so the report must outlive it. It is null when no
// route matches, which is why callers that read the route assert on it first.
const OutcomeRoute* RouteTo(const ExploreReport& r, StoryOutcome kind, int endId) {
    for (const OutcomeRoute& o : r.outcomes) {
        if (o.kind == kind && o.endId == endId) return &o;
    }
    return nullptr;
}

// Keeps the order of the report, which the ElementsAre checks below depend on.
std::vector<std::string> Findings(const ExploreReport& r, const std::string& kind) {
    std::vector<std::string> out;
    for (const ExploreFinding& f : r.findings) {
        if (f.kind == kind) out.push_back(f.ToString());
    }
    return out;
}

// Joins the steps with single blanks. In the expected strings, "10000200=1" is an answer given at
// a node and "10000600~20000100" is a draw that leads to another node.
std::string Steps(const std::vector<AnswerStep>& steps) {
    std::string s;
    for (const AnswerStep& a : steps) s += (s.empty() ? "" : " ") + a.ToString();
    return s;
}

TEST(StoryExplorer, FixtureRoutesAndTheirTickets) {
    const Explored e = Explore(kFixture);
    const ExploreReport& r = e.report;
    EXPECT_FALSE(r.capReached);
    ASSERT_EQ(r.outcomes.size(), 3u);

    // Tea (10 tickets, free on a first run of chapter 1), a draw into
    // chapter 2, then Pay (20): the condition after it never holds.
    const OutcomeRoute* end = RouteTo(r, StoryOutcome::End, 6001);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(Steps(end->shortest), "10000200=1 10000600~20000100 20000100=1");
    // Tea's 10 are free here, so only Pay's 20 count; with every answer charged it is 10 + 20 =
    // 30.
    EXPECT_EQ(end->shortestTickets, 20);
    EXPECT_EQ(end->minTickets, 20);
    EXPECT_EQ(end->minTicketsCharged, 30);
    EXPECT_EQ(end->node, 20000500);

    // Walk (free) then Wait (5): every answer charged, 10 + 0 + 5.
    const OutcomeRoute* dream = RouteTo(r, StoryOutcome::Dream, 6002);
    ASSERT_NE(dream, nullptr);
    EXPECT_EQ(Steps(dream->shortest), "10000200=1 10000600~20000100 20000100=2 20000300=1");
    EXPECT_EQ(dream->minTickets, 5);
    EXPECT_EQ(dream->minTicketsCharged, 15);

    // Coffee, then Right (5 tickets, free on the first run).
    const OutcomeRoute* death = RouteTo(r, StoryOutcome::Death, 6003);
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(Steps(death->shortest), "10000200=2 10000700=2");
    EXPECT_EQ(death->shortestTickets, 0);
    EXPECT_EQ(death->minTicketsCharged, 5);

    EXPECT_FALSE(r.ok()) << "End 6004 is never reached";
}

// ElementsAre pins the whole list of a kind, so an extra finding fails too. Contains is used where
// other findings may stand beside the expected one, or where the order is left open.
TEST(StoryExplorer, FixtureFindingsOfEveryKind) {
    const ExploreReport r = Explore(kFixture).report;
    // Node 20000400 turns up under four kinds: its End is never reached, the condition before it
    // never holds, the node itself is never visited, and checkpoint 1 points at it.
    EXPECT_THAT(Findings(r, "outcome"), ::testing::ElementsAre("ChatData2:20000400: End 6004 is never reached"));
    EXPECT_THAT(Findings(r, "condition"),
                Contains("ChatData2:20000200: the conditions never all hold: next id 20000400 is never taken here"));
    EXPECT_THAT(Findings(r, "unreached"),
                ::testing::ElementsAre("ChatData2:20000400: never reached: the walk comes next to it, but no "
                                       "condition or answer leads here"));
    EXPECT_THAT(Findings(r, "checkpoint"),
                ::testing::UnorderedElementsAre("Checkpoint:1: its node 20000400 is never reached",
                                                "Checkpoint:2: its node 10009999 names no node"));
    EXPECT_THAT(Findings(r, "dead-end"),
                ::testing::ElementsAre("ChatData1:10000800: the walk stops here: no next id and no outcome"));
    EXPECT_THAT(Findings(r, "same-target"), ::testing::ElementsAre("ChatData2:20000300: every option leads to 20000600"));
    // A set and a change are treated differently: the set to 150 stays as written, while the
    // change of 80 on top of 30 is held at 100 instead of 110.
    EXPECT_THAT(Findings(r, "stat"),
                ::testing::ElementsAre(
                    "ChatData2:20000600: slot 1: character 1 is set to 150, outside 0..100 (a set is not clamped)",
                    "ChatData2:20000600: slot 2: character 0 would go from 30 to 110, kept at 100"));
    const std::vector<std::string> loops = Findings(r, "loop");
    EXPECT_THAT(loops, Contains("ChatData1:10000500: a loop through 2 node(s): 10000500, 10000700; answers lead round it"));
    EXPECT_THAT(loops, Contains("ChatData1:10001000: a loop through 2 node(s): 10001000, 10001010; it goes round by "
                                "itself, no answer is asked; nothing leads out of it"));
    // Together with the two Contains checks, the count shows that these loops are the whole list,
    // whatever their order.
    EXPECT_EQ(loops.size(), 2u) << "a replay after an outcome is no loop of the story";
}

TEST(StoryExplorer, OneChapterAloneAndTheStateCap) {
    // Limiting the walk to chapter 2 drops the steps of chapter 1 from the route to End 6001, and
    // with them the Death, which is reached inside chapter 1.
    ExploreOptions only2;
    only2.chapter = 2;
    const ExploreReport r = Explore(kFixture, only2).report;
    // From a fresh state: Pay first; the draw of chapter 1 is not walked.
    const OutcomeRoute* end = RouteTo(r, StoryOutcome::End, 6001);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(Steps(end->shortest), "20000100=1");
    EXPECT_EQ(RouteTo(r, StoryOutcome::Death, 6003), nullptr);
    EXPECT_EQ(r.nodes, 7u);

    ExploreOptions tiny;
    tiny.maxStates = 4;
    const ExploreReport capped = Explore(kFixture, tiny).report;
    EXPECT_TRUE(capped.capReached);
    // The cap is exact: the walk stops with 4 states, not after passing them. A capped report is
    // not ok, because what it didn't reach may only lie beyond the cap.
    EXPECT_EQ(capped.states, 4u);
    EXPECT_FALSE(capped.ok());
    EXPECT_THAT(Findings(capped, "cap"), ::testing::ElementsAre(HasSubstr("stopped at 4 states")));
}

TEST(StoryExplorer, EveryEndingOfTheSampleGameIsReached) {
    const Explored e = Explore(kSample);
    const ExploreReport& r = e.report;
    EXPECT_FALSE(r.capReached);
    EXPECT_TRUE(Findings(r, "outcome").empty()) << ::testing::PrintToString(Findings(r, "outcome"));
    // Every End record a node shows is among the routes.
    std::set<int> shown;
    // The expected endings are collected from the nodes' four slots, not from the explorer's own
    // routes, so an ending the explorer overlooks shows up as a difference.
    for (const auto& n : e.content.nodes) {
        for (std::size_t i = 0; i < 4; ++i) {
            int endId = 0;
            if (StoryRules::OutcomeOf(StoryRules::SlotOf(n.record, i), &endId) != StoryOutcome::None) shown.insert(endId);
        }
    }
    // Without this, two empty sets would compare equal and the test would pass without checking a
    // single ending.
    ASSERT_FALSE(shown.empty());
    std::set<int> reached;
    for (const OutcomeRoute& o : r.outcomes) reached.insert(o.endId);
    // Equality works both ways: a shown ending without a route fails, and so does a route to an
    // ending no node shows. Only the ids are compared, not the kinds of outcome.
    EXPECT_EQ(reached, shown);
    EXPECT_TRUE(r.ok());
}

// The sample game is the content team's model: every branch can be taken
// both ways and every trust change moves a value it can move.
TEST(StoryExplorer, EveryBranchOfTheSampleGameIsTakenAndNoTrustChangeIsLost) {
    const ExploreReport r = Explore(kSample).report;
    // The checks below look for missing findings, which would say little about a walk that stopped
    // early.
    ASSERT_FALSE(r.capReached);
    for (const char* kind : {"condition", "unreached", "stat", "dead-end", "same-target"}) {
        EXPECT_TRUE(Findings(r, kind).empty()) << kind << ": " << ::testing::PrintToString(Findings(r, kind));
    }
    EXPECT_EQ(r.reachedNodes.size(), r.nodes);
}

TEST(StoryExplorer, TheReportAsJsonAndLines) {
    const ExploreReport r = Explore(kFixture).report;
    const std::string json = r.ToJson();
    // The blank after the colon is part of the match, so these checks also depend on how the JSON
    // is laid out.
    EXPECT_THAT(json, HasSubstr("\"minTicketsCharged\": 30"));
    EXPECT_THAT(json, HasSubstr("\"kind\": \"same-target\""));
    const std::vector<std::string> lines = r.Lines();
    EXPECT_THAT(lines, Contains("ChatData1:10000900: Death 6003 reached in 2 answer(s): 10000200=2 10000700=2; 0 "
                                "ticket(s) on a first run; fewest tickets 0 on a first run (chapter 1 free), 5 with "
                                "every answer charged"));
}

TEST(StoryExplorer, TheMapGreysWhatIsNeverReached) {
    const Explored e = Explore(kFixture);
    // The graph text is checked first because it needs no outside program; only the SVG part
    // further down depends on dot.
    const StoryMap map = BuildStoryMap(e.content, e.report, std::nullopt, "eng");
    EXPECT_THAT(map.dot, HasSubstr("n20000400 [label=\"20000400\\nEnd 6004\", shape=doubleoctagon, color="));
    EXPECT_THAT(map.dot, HasSubstr("n10000200 -> n10000300 [label=\"Tea\"]"));
    EXPECT_THAT(map.dot, HasSubstr("n20000200 -> n20000400 [label=\"\", color=\"#c0c0c0\""));
    // 10001000 and 10001010 follow each other and make one ring of boxes.
    EXPECT_THAT(map.dot, HasSubstr("shape=hexagon"));

    // The process id keeps test processes that run at the same time from writing to the same file.
    const std::filesystem::path svg = std::filesystem::temp_directory_path() /
                                      ("vela_explore_map_" + std::to_string(::getpid()) + ".svg");
    std::string error;
    // A trial run with a tiny graph: where it can't be rendered, the rest is skipped instead of
    // failed. The checks on the graph text have already run by then.
    if (!RenderSvg("digraph { a -> b }", svg, error)) GTEST_SKIP() << error;
    const MapResult written = WriteStoryMap(e.content, e.report, std::nullopt, "eng", svg);
    ASSERT_TRUE(written.ok()) << written.error;
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr("<svg"));
    EXPECT_THAT(text, HasSubstr("Tea"));
    // The file has to go before the failing render below, or the last check would find this one
    // and not tell whether the broken graph left anything.
    std::filesystem::remove(svg);

    // A graph dot cannot read leaves no file behind.
    EXPECT_FALSE(RenderSvg("digraph { a -> ", svg, error));
    EXPECT_FALSE(std::filesystem::exists(svg));
}

// ---------------------------------------------------------------- replay

// The real chat tab over the tables of a folder of CSV sources.
class ReplayFixture : public test_support::GameWorldFixture {
protected:
    ReplayFixture() : GameWorldFixture({"vela_explore_", "explore-tests"}) {}

    void LoadFolder(const std::filesystem::path& dir) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() != ".csv") continue;
            const std::string name = entry.path().stem().string();
            // Files whose name stands for no table kind are passed over. The rest are compiled in
            // memory and handed straight to the game's parser, so no compiled file is needed on
            // disk.
            const std::optional<TableKind> kind = KindOfTableFile(name);
            if (!kind) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const CompileResult compiled = CompileTable(*kind, csv, entry.path().filename().string());
            // A failed ASSERT leaves only this method, so the caller has to ask HasFatalFailure
            // before it goes on.
            ASSERT_TRUE(compiled.errors.empty()) << compiled.errors.front().ToString();
            ParseTable(*kind, TableBuffer::Own(compiled.bytes), name + ".bytes");
        }
        DataManager::LoadGameDataFromAutoSavedGameData();
        DataManager::InitPlayerData();
        DataManager::ChatAppearingSpeed(100.0f);

        canvasObject = world.CreateObject("Canvas");
        canvasObject->AddComponent<orin::ui::RectTransform>();
        canvasObject->AddComponent<orin::ui::Canvas>();
        hostObject = world.CreateObject("Host");
        screen = hostObject->AddComponent<story_test::ScreenRecorder>();
        handOver = hostObject->AddComponent<story_test::HandOverRecorder>();
        // The host's interfaces are filled in before the chat tab is created and initialized. One
        // recorder takes both outcomes and chapter changes, so Play reads them from a single list
        // in the order they came.
        StoryHost& host = StoryHost::Get();
        host.gameScreen = orin::InterfaceRef<IGameScreen>(screen);
        host.outcomes = orin::InterfaceRef<IStoryOutcomes>(handOver);
        host.chapterChange = orin::InterfaceRef<IChapterChange>(handOver);
        const orin::TemplateRef tab = orin::Resources::Get().Load<orin::Template>("Prefabs/GameUI/ChatTab");
        ASSERT_TRUE(tab) << JoinedErrors();
        chat = tab->Instantiate(canvasObject)->GetComponent<ChatUIComponent>();
        ASSERT_NE(chat, nullptr);
        chat->Initialize();
    }

    void StartAt(int nodeId) {
        // The node goes in through DataManager because the coroutine isn't given one; it has to be
        // set before the walk starts.
        DataManager::Id(nodeId);
        chat->StartCoroutine(chat->ProcessChatData(false));
    }

    // What the credits' ending-route button does: the checkpoint's node, its
    // stats and its events in place of the player's, and the story restarted there.
    void RestartAtEndingRoute(int number) {
        const Checkpoint* c = DataBaseManager::Ins()->GetCheckpoint(number);
        ASSERT_NE(c, nullptr) << number;
        // The old walk is stopped first, so that it can't go on beside the one started below.
        chat->StopAllCoroutines();
        DataManager::Id(c->resetID);
        // Stats and events are cleared before the checkpoint's are written; otherwise a character
        // or event it doesn't name would keep what the route so far had given it.
        DataManager::ResetCharactersStat();
        const std::pair<int, int> stats[8] = {{c->char1, c->stat1}, {c->char2, c->stat2}, {c->char3, c->stat3},
                                              {c->char4, c->stat4}, {c->char5, c->stat5}, {c->char6, c->stat6},
                                              {c->char7, c->stat7}, {c->char8, c->stat8}};
        for (const auto& [character, stat] : stats) DataManager::SetCharacterStat(character, stat);
        DataManager::ResetEventLog();
        for (const auto id : c->events) DataManager::SetEventContains(static_cast<int>(id));
        chat->Initialize();
        StartAt(c->resetID);
    }

    // A seed whose first draw over `count` is `index`.
    static std::uint64_t SeedFor(std::size_t count, std::size_t index) {
        // Tries seeds from 1 upwards on a source of its own, so the game's random state is
        // untouched and the same arguments give the same seed. The index must be below the count,
        // or no seed would ever match.
        for (std::uint64_t seed = 1;; ++seed) {
            util::RandomSource probe;
            probe.Seed(seed);
            if (probe.Index(count) == index) return seed;
        }
    }

    // Plays `steps` from `first` until the walk hands over to the outcome
    // screen `what` of `endId` after the last step; the outcome screens it
    // reached, in order.
    std::vector<std::string> Play(int first, const std::vector<AnswerStep>& steps, const std::string& what, int endId) {
        std::vector<std::string> screens;
        StartAt(first);
        // Three values carry the progress: next is the step still to be taken, seenCalls is how
        // much of the recorder's list has been read, and seeded holds the engine state set for a
        // draw that hasn't happened yet.
        std::size_t next = 0;
        std::size_t seenCalls = 0;
        std::optional<std::mt19937_64> seeded;
        // At most 60 * 60 * 3 = 10,800 passes, so a route that gets stuck ends in a failure
        // instead of hanging the test.
        for (int frame = 0; frame < 60 * 60 * 3; ++frame) {
            // Hand-overs are dealt with before the next step, so that a step meets the walk they
            // have restarted.
            while (seenCalls < handOver->calls.size()) {
                const story_test::HandOverRecorder::Call call = handOver->calls[seenCalls++];
                // A chapter change is no outcome: the walk is carried on at the node it names, and
                // nothing is added to the screens.
                if (call.what == "Chapter") {
                    StartAt(call.id);
                    continue;
                }
                screens.push_back(call.what + " " + std::to_string(call.id));
                // Reaching the right outcome is not enough while steps are left, since a route may
                // pass the same ending on its way. The screen is added before this test, so on
                // success it is the last one in the list.
                if (next == steps.size() && call.what == what && call.id == endId) return screens;
                // Here the walk isn't started again at a node; the chat tab is told that it
                // appears once more.
                if (call.what == "Dream2") {
                    chat->OnComponentAppears();
                    continue;
                }
                // For a restart step, the option holds the number of the checkpoint, not of an
                // answer.
                if (call.what == "End" && next < steps.size() && steps[next].callback == AnswerStep::kRestart) {
                    RestartAtEndingRoute(steps[next++].option);
                    continue;
                }
                // An outcome on the way: the story goes on at its reset node.
                StartAt(DataManager::Id());
            }
            if (next < steps.size()) {
                const AnswerStep& step = steps[next];
                util::RandomSource& random = util::RandomSource::Get();
                // Tested before the check for a negative callback, so that a restart can't be
                // handled as a draw, whatever its value is.
                if (step.callback == AnswerStep::kRestart) {
                    // Taken at the ending's hand-over.
                } else if (step.callback < 0) {
                    // The draw itself can't be seen from here, so it is read off the engine: once
                    // its state differs from the one kept after seeding, a number has been taken.
                    // This relies on nothing else drawing from the shared source in the meantime.
                    // The continue sets up the next step before the world moves again, which
                    // matters when two draws follow each other.
                    if (seeded && random.engine() != *seeded) {
                        seeded.reset();  // drawn
                        ++next;
                        continue;
                    }
                    if (!seeded) {
                        const ChatData* node = StringTable::Get().GetChatData(step.node);
                        if (!node) return screens;
                        // The seed is chosen for this node's number of next ids, so the walk's
                        // first draw lands on the wanted one. It is set once and then left alone;
                        // seeding again on each frame would hide the draw.
                        random.Seed(SeedFor(node->nextIndices.size(), static_cast<std::size_t>(step.option)));
                        seeded = random.engine();
                    }
                } else if (!chat->m_SaveChatDataList.empty() && chat->m_SaveChatDataList.back().id == step.node) {
                    auto* cell = dynamic_cast<SelectCell*>(
                        chat->GetScroller()->GetCellViewAtDataIndex(chat->ChatDataLastIndex()));
                    // The cell may not be shown yet, may be of another type or may not take
                    // presses yet. In these cases nothing is pressed and the next frame tries
                    // again; once pressed, the step is counted at once, so it isn't pressed twice.
                    if (cell && cell->buttons[static_cast<std::size_t>(step.option)]->Interactable()) {
                        cell->buttons[static_cast<std::size_t>(step.option)]->Press();
                        ++next;
                    }
                }
            }
            world.Step(story_test::kFrame);
        }
        // Adds a failure without leaving the function, so the screens seen so far still reach the
        // caller. The step number shows where the route got stuck.
        ADD_FAILURE() << "stopped after step " << next << " of " << steps.size() << ": " << JoinedErrors();
        return screens;
    }

    void ReplayEveryRoute(const std::filesystem::path& dir) {
        LoadFolder(dir);
        if (HasFatalFailure()) return;
        const Explored e = Explore(dir);
        ASSERT_FALSE(e.report.outcomes.empty());
        // Each route is played from number 100 of the first chapter in the content, the node where
        // the replay takes a new game to begin.
        const int first = e.content.chapters.front() * CHAPTER_DIGIT_VAR + 100;
        const std::string save = saveFolder.string();
        for (const OutcomeRoute& route : e.report.outcomes) {
            SCOPED_TRACE(std::string(OutcomeName(route.kind)) + " " + std::to_string(route.endId) + ": " +
                         Steps(route.shortest));
            // Each route from a new player's progress.
            DataManager::ResetCharactersStat();
            DataManager::ResetEventLog();
            // With no chapter cleared, chapter 1 counts as a first run, which is what the route's
            // shortestTickets assumes.
            DataManager::ClearCount(0);
            // The call takes a difference, not a total: after a route that took 20, the balance is
            // 980 and 1000 - 980 = 20 is added back. Starting from 1000 each time lets the check
            // below read the cost off the balance.
            DataManager::AdjustTicketAmount(1000 - DataManager::GetTicketAmount());
            // Play returns as soon as the outcome is handed over, so coroutines of the last route
            // may still be waiting.
            chat->StopAllCoroutines();
            chat->Initialize();
            // Play reads this list from its start, so a call left from the route before would be
            // taken for one of this route.
            handOver->calls.clear();
            // The outcome screens record an ending and a dream alike as "End".
            const char* expected = route.kind == StoryOutcome::Death ? "Death"
                                   : route.kind == StoryOutcome::Dream2 ? "Dream2"
                                                                        : "End";
            const std::vector<std::string> screens = Play(first, route.shortest, expected, route.endId);
            // Stops here when no outcome was reached, since back() on an empty list is undefined.
            ASSERT_FALSE(screens.empty());
            EXPECT_EQ(screens.back(), std::string(expected) + " " + std::to_string(route.endId));
            EXPECT_EQ(1000 - DataManager::GetTicketAmount(), route.shortestTickets) << "tickets the route took";
        }
        (void)save;
    }

    // These are filled by LoadFolder and null until then, so StartAt, RestartAtEndingRoute and
    // Play can be used only after it.
    orin::GameObject* canvasObject = nullptr;
    orin::GameObject* hostObject = nullptr;
    story_test::ScreenRecorder* screen = nullptr;
    story_test::HandOverRecorder* handOver = nullptr;
    ChatUIComponent* chat = nullptr;
};

TEST_F(ReplayFixture, TheFixturesShortestRoutesReachTheirOutcomesInThePlayer) { ReplayEveryRoute(kFixture); }

TEST_F(ReplayFixture, TheSampleGamesShortestRoutesReachTheirOutcomesInThePlayer) { ReplayEveryRoute(kSample); }

}  // namespace
}  // namespace vela::tool
