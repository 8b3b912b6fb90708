/*
 * Turns a story and the report of a walk over it into a Graphviz graph, and into SVG pictures by
 * running the external dot program. The graph builder folds runs of plain lines into single boxes,
 * then emits boxes and arrows, greying what the report does not list as reached or taken. The box
 * tables have to be complete before any text is written, because labels and arrows are looked up
 * in them. The writer on top picks the output: the raw graph text, one picture, or one picture per
 * chapter when the whole story has too many boxes. Failures come back as error text next to the
 * files finished so far.
 */
#include "tools/vela-content/explore_map.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "game/content/chapter_id.h"
#include "game/content/content_records.h"
#include "game/story/story_rules.h"
#include "game/util/format.h"

extern char** environ;

namespace vela::tool {
namespace {

using util::Format;

// Picks the text column through a table of member pointers; a language code that is not in the
// table falls back to English.
std::string_view Column(const ChatLanguage& line, std::string_view lang) {
    const std::pair<std::string_view, std::string_view ChatLanguage::*> columns[] = {
        {"kor", &ChatLanguage::kor}, {"eng", &ChatLanguage::eng}, {"cnt", &ChatLanguage::cnt},
        {"jpn", &ChatLanguage::jpn}, {"tha", &ChatLanguage::tha}, {"esp", &ChatLanguage::esp},
        {"rus", &ChatLanguage::rus}, {"ger", &ChatLanguage::ger}, {"fre", &ChatLanguage::fre},
        {"tur", &ChatLanguage::tur}, {"prt", &ChatLanguage::prt}, {"idn", &ChatLanguage::idn},
        {"vnm", &ChatLanguage::vnm}, {"cns", &ChatLanguage::cns}};
    for (const auto& [code, member] : columns) {
        if (code == lang) return line.*member;
    }
    return line.eng;
}

// Text inside a dot string: quotes and backslashes escaped, no line breaks,
// cut to a length a box can show.
std::string Quoted(std::string_view text, std::size_t limit = 40) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Only bytes that start a UTF-8 character are counted, so the limit is in characters and
        // the cut never falls inside one. With limit 40 the 41st character is replaced by "...".
        if ((c & 0xC0) != 0x80 && ++chars > limit) {
            out += "...";
            break;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += c == '\n' || c == '\r' ? ' ' : static_cast<char>(c);
    }
    return out;
}

// The loop runs one step past the end so that the last piece is pushed too: "a/b" gives "a" and
// "b", and an empty line gives one empty option. The pieces are views into the line's text and
// must not outlive it.
std::vector<std::string_view> SplitOptions(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == '/') {
            out.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// True when at least one of the node's four slots maps to an outcome.
bool ShowsOutcome(const ChatData& n) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (StoryRules::OutcomeOf(StoryRules::SlotOf(n, i)) != StoryOutcome::None) return true;
    }
    return false;
}

}  // namespace

StoryMap BuildStoryMap(const ContentSet& content, const ExploreReport& report, std::optional<int> chapter,
                       std::string_view lang) {
    std::unordered_map<int, const ChatData*> byId;
    std::vector<const ChatData*> order;
    for (const auto& n : content.nodes) {
        if (chapter && n.record.num / CHAPTER_DIGIT_VAR != *chapter) continue;
        // The first record with a given number wins. The separate list keeps the content's order,
        // so the output does not depend on hash order; both hold pointers into the content set.
        if (byId.emplace(n.record.num, &n.record).second) order.push_back(&n.record);
    }
    std::unordered_map<int, std::string_view> lines;
    for (const auto& l : content.lines) lines.emplace(l.record.num, Column(l.record, lang));
    const std::unordered_set<int> reached(report.reachedNodes.begin(), report.reachedNodes.end());
    std::set<std::pair<int, int>> taken(report.takenEdges.begin(), report.takenEdges.end());

    // Runs of plain lines: a plain node with one next id whose node has no other way in.
    std::unordered_map<int, int> predecessors;
    for (const ChatData* n : order) {
        // Distinct ids, so a node that lists the same next id twice still counts as one way in.
        std::set<std::uint32_t> distinct(n->nextIndices.begin(), n->nextIndices.end());
        for (std::uint32_t x : distinct) ++predecessors[static_cast<int>(x)];
    }
    auto plain = [&](const ChatData& n) {
        return StoryRules::ContinuesByItself(n.type) && !ShowsOutcome(n) && !StoryRules::DrawsAtRandom(n);
    };
    // Returns the node that continues the run after this one, or null where the run ends. Both
    // nodes must be plain, the step must be the only one out and the only one in.
    auto follows = [&](const ChatData& n) -> const ChatData* {
        if (!plain(n)) return nullptr;
        std::set<std::uint32_t> distinct(n.nextIndices.begin(), n.nextIndices.end());
        if (distinct.size() != 1) return nullptr;
        auto it = byId.find(static_cast<int>(*distinct.begin()));
        if (it == byId.end() || !plain(*it->second) || predecessors[it->second->num] != 1) return nullptr;
        // A box has one colour, so a run may not mix reached and unreached nodes.
        if (reached.count(n.num) != reached.count(it->second->num)) return nullptr;
        return it->second;
    };
    std::unordered_map<int, int> boxOf;  // node -> first node of its box
    std::unordered_map<int, int> lastOf;
    std::unordered_map<int, int> lengthOf;
    std::unordered_set<int> inner;
    // Collects the nodes that continue some other node; those left over are the heads from which
    // the boxes are built.
    for (const ChatData* n : order) {
        const ChatData* next = follows(*n);
        if (next) inner.insert(next->num);
    }
    // Walks each run from its head. For plain nodes A, B, C in a row, all three map to box A,
    // whose last node is C and whose length is 3.
    for (const ChatData* n : order) {
        if (inner.count(n->num)) continue;
        int length = 1;
        const ChatData* at = n;
        boxOf[n->num] = n->num;
        std::unordered_set<int> seen{n->num};
        while (const ChatData* next = follows(*at)) {
            if (!seen.insert(next->num).second) break;
            boxOf[next->num] = n->num;
            at = next;
            ++length;
        }
        lastOf[n->num] = at->num;
        lengthOf[n->num] = length;
    }
    // A closed ring of runs has no first node: each of its nodes is a box.
    for (const ChatData* n : order) {
        if (!boxOf.count(n->num)) {
            boxOf[n->num] = n->num;
            lastOf[n->num] = n->num;
            lengthOf[n->num] = 1;
        }
    }

    StoryMap map;
    std::string& dot = map.dot;
    dot += "digraph story {\n  rankdir=TB;\n  node [fontname=\"Noto Sans\", fontsize=10, style=filled, fillcolor=white];\n"
           "  edge [fontname=\"Noto Sans\", fontsize=9];\n";
    const std::string grey = "color=\"#b0b0b0\", fontcolor=\"#a0a0a0\", fillcolor=\"#eeeeee\"";
    for (const ChatData* n : order) {
        // Only the first node of a run emits a box; the others are covered by its label.
        if (boxOf[n->num] != n->num) continue;
        ++map.boxes;
        const bool isReached = reached.count(n->num) != 0;
        std::string label = std::to_string(n->num);
        if (lengthOf[n->num] > 1) label += Format(" .. {0} ({1} lines)", lastOf[n->num], lengthOf[n->num]);
        auto text = lines.find(n->num);
        std::string shape = "box";
        std::string fill = "white";
        if (StoryRules::IsChoice(n->type)) {
            shape = "hexagon";
            fill = "#fff4c2";
        } else if (ShowsOutcome(*n)) {
            shape = "doubleoctagon";
            fill = "#ffd6d6";
            for (std::size_t i = 0; i < 4; ++i) {
                int endId = 0;
                const StoryOutcome o = StoryRules::OutcomeOf(StoryRules::SlotOf(*n, i), &endId);
                if (o != StoryOutcome::None) label += Format("\\n{0} {1}", OutcomeName(o), endId);
            }
        } else if (text != lines.end() && !text->second.empty()) {
            // The line break is added outside the quoting, which would otherwise double its
            // backslash and print it as text.
            label += "\\n" + Quoted(text->second);
        }
        dot += Format("  n{0} [label=\"{1}\", shape={2}, {3}];\n", n->num, label, shape,
                      isReached ? "fillcolor=\"" + fill + "\"" : grey);
    }
    // Arrows already written, by source box, target box and label. Two arrows between the same
    // boxes stay separate only if their labels differ.
    std::set<std::tuple<int, int, std::string>> drawn;
    for (const ChatData* n : order) {
        const int from = boxOf[n->num];
        // Arrows leave a box from its last node; those between nodes of one run would only loop
        // back to the box.
        if (lastOf[from] != n->num && lengthOf[from] > 1) continue;  // inside a run
        std::vector<std::pair<int, std::string>> out;
        if (StoryRules::IsChoice(n->type)) {
            auto text = lines.find(n->num);
            const std::vector<std::string_view> options =
                text == lines.end() ? std::vector<std::string_view>{} : SplitOptions(text->second);
            for (int callback : StoryRules::AnswerCallbacks(n->type)) {
                const int position = StoryRules::OptionPosition(n->type, callback);
                // If the text has fewer pieces than the choice has buttons, the button's number,
                // counted from 1, stands in.
                const std::string answer = static_cast<std::size_t>(position) < options.size()
                                               ? Quoted(options[static_cast<std::size_t>(position)], 24)
                                               : std::to_string(position + 1);
                // Callbacks 0 and 1 each own a pair of next ids, the second being the "else"
                // target: callback 1 uses indices 2 and 3. Higher callbacks have a single id at
                // the option's position.
                const std::size_t first = callback <= 1 ? static_cast<std::size_t>(callback) * 2
                                                        : static_cast<std::size_t>(position);
                const std::size_t count = callback <= 1 ? 2 : 1;
                for (std::size_t k = first; k < first + count && k < n->nextIndices.size(); ++k) {
                    out.emplace_back(static_cast<int>(n->nextIndices[k]), k > first ? answer + " (else)" : answer);
                }
            }
        } else {
            for (std::size_t k = 0; k < n->nextIndices.size(); ++k) {
                std::string label;
                if (StoryRules::DrawsAtRandom(*n)) label = "random";
                else if (k == 1) label = "else";
                out.emplace_back(static_cast<int>(n->nextIndices[k]), label);
            }
        }
        for (const auto& [target, label] : out) {
            auto it = boxOf.find(target);
            if (it == boxOf.end()) continue;  // another chapter, or no node
            if (!drawn.insert({from, it->second, label}).second) continue;
            // The report stores node pairs, so the test uses the node and its target, not their
            // boxes. Arrows the walk did not take are dashed.
            const bool walked = taken.count({n->num, target}) != 0;
            dot += Format("  n{0} -> n{1} [label=\"{2}\"{3}];\n", from, it->second, label,
                          walked ? "" : ", color=\"#c0c0c0\", fontcolor=\"#a0a0a0\", style=dashed");
        }
    }
    dot += "}\n";
    return map;
}

// Feeds the graph to dot through a pipe on its standard input and waits for it to finish. Returns
// false with the error text set on failure.
bool RenderSvg(const std::string& dot, const std::filesystem::path& svg, std::string& error) {
    int input[2];
    if (pipe(input) != 0) {
        error = std::string("cannot open a pipe to dot: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    // The child must not keep the write end open, or dot would never see the end of its input.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    const std::string out = "-o" + svg.string();
    char arg0[] = "dot";
    char arg1[] = "-Tsvg";
    // The argument array needs mutable, null-terminated strings, hence the copy.
    std::vector<char> arg2(out.begin(), out.end());
    arg2.push_back('\0');
    char* argv[] = {arg0, arg1, arg2.data(), nullptr};
    pid_t pid = 0;
    // Searches the PATH for dot. The error number is the return value, not errno, which is why the
    // message below is built from it.
    const int spawned = posix_spawnp(&pid, "dot", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's read end closed, a write fails once dot has gone instead of blocking on a
    // full pipe.
    close(input[0]);
    if (spawned != 0) {
        close(input[1]);
        error = std::string("cannot run dot (install graphviz): ") + std::strerror(spawned);
        return false;
    }
    // dot reading no more would end this process on a broken pipe.
    struct sigaction ignore {}, previous {};
    // Set only after the spawn, because an ignored signal stays ignored in a program started
    // afterwards. The former handling is restored once the writing is over.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    std::size_t written = 0;
    bool writeFailed = false;
    // A write may take only part of the text or be interrupted by a signal, so it goes on from the
    // count written so far.
    while (written < dot.size()) {
        const ssize_t n = write(input[1], dot.data() + written, dot.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            writeFailed = true;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // Closing the pipe tells dot that the graph is complete. It has to come before the wait, or
    // both processes would wait for each other.
    close(input[1]);
    sigaction(SIGPIPE, &previous, nullptr);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (writeFailed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // An exit status of -1 means that dot did not exit normally, for example because a signal
        // ended it. Whatever is at the output path is then removed, so no partial picture stays
        // behind.
        error = Format("dot failed (exit status {0}) on {1}", WIFEXITED(status) ? WEXITSTATUS(status) : -1, svg.string());
        std::error_code ignored;
        std::filesystem::remove(svg, ignored);
        return false;
    }
    return true;
}

MapResult WriteStoryMap(const ContentSet& content, const ExploreReport& report, std::optional<int> chapter,
                        std::string_view lang, const std::filesystem::path& svg) {
    MapResult result;
    StoryMap whole = BuildStoryMap(content, report, chapter, lang);
    if (svg.extension() == ".dot") {
        // The graph itself, for other Graphviz layouts and formats.
        std::ofstream out(svg, std::ios::binary | std::ios::trunc);
        out << whole.dot;
        // The flush brings out write errors while they can still be reported; a file that could
        // not be opened fails here as well.
        if (!out.flush()) result.error = svg.string() + ": cannot write the map";
        else result.files.push_back(svg);
        return result;
    }
    // A chapter asked for by number is drawn as one picture whatever its size.
    if (chapter || whole.boxes <= kMapBoxesPerPicture) {
        if (!RenderSvg(whole.dot, svg, result.error)) return result;
        result.files.push_back(svg);
        return result;
    }
    result.notes.push_back(Format("the story has {0} boxes, more than {1} for one picture: drawn per chapter",
                                  whole.boxes, kMapBoxesPerPicture));
    for (int c : content.chapters) {
        const StoryMap part = BuildStoryMap(content, report, c, lang);
        std::filesystem::path file = svg;
        // Puts the chapter before the extension: "story.svg" becomes "story-ch3.svg" for chapter
        // 3.
        file.replace_filename(svg.stem().string() + "-ch" + std::to_string(c) + svg.extension().string());
        if (part.boxes > kMapBoxesPerPicture) {
            result.notes.push_back(Format("chapter {0} has {1} boxes: dot may take minutes", c, part.boxes));
        }
        // The first failure ends the loop; pictures already drawn stay on disk and in the result.
        if (!RenderSvg(part.dot, file, result.error)) return result;
        result.files.push_back(file);
    }
    return result;
}

}  // namespace vela::tool
