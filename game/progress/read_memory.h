#pragma once
// What the player has seen across every play-through: each story node the
// walk has started on (blank and monologue nodes too) and each answer taken
// at a choice. It survives deaths, checkpoint restarts, endings and new games;
// nothing but a fresh save folder empties it. One per world, held in memory
// and looked up in constant time per node; the progress store writes it into
// the collectibles file at its save points (never per node) and merges what
// the file holds when it loads, so it travels with a cloud save.
//
// Stored form: each set of node ids is an int list of runs, three ints a
// run (first id, step, count): the ids first, first + step, ... A chapter's
// nodes are numbered in even steps and are mostly read in order, so a long
// stretch of reading costs three ints. Keys absent mean nothing read. A
// stored list that does not read as runs is reported; its sound runs are
// kept. Main thread only.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orin::storage {
class SaveDocument;
class SaveFile;
}  // namespace orin::storage

namespace vela {

class ReadMemory {
public:
    // The collectibles file's keys.
    static constexpr std::string_view READ_CHAT_IDS_KEY = "ReadChatDataIDs";
    // One key per option position, "ChosenAnswer_{0}_ChatDataIDs": the
    // choice nodes at which that option was taken.
    static constexpr std::string_view CHOSEN_ANSWER_KEY_HEAD = "ChosenAnswer_";
    static constexpr std::string_view CHOSEN_ANSWER_KEY_TAIL = "_ChatDataIDs";
    static constexpr int MAX_OPTIONS = 4;
    static std::string ChosenAnswerKey(int position);
    // Whether `key` is one of the keys above.
    static bool IsReadMemoryKey(std::string_view key);

    static ReadMemory& Get();

    bool IsRead(int nodeId) const { return m_read.contains(nodeId); }
    // True when the node was not read before.
    bool MarkRead(int nodeId);
    bool IsAnswerChosen(int nodeId, int position) const;
    void MarkAnswer(int nodeId, int position);
    // How many of `nodeIds` were read (ids listed twice count twice).
    std::size_t CountRead(std::span<const int> nodeIds) const;
    std::size_t readCount() const { return m_read.size(); }
    // Every read node, ascending.
    std::vector<int> ReadIds() const;

    // Something changed since the last write.
    bool dirty() const { return m_dirty; }
    // Adds what the collectibles file `file` holds; stays dirty when memory
    // holds more than the file.
    void Merge(orin::storage::SaveFile& saves, std::string_view file);
    // Puts the whole memory into the document (a save point's write).
    void WriteTo(orin::storage::SaveDocument& document) const;
    // The write reached the file.
    void MarkWritten() { m_dirty = false; }
    // Forgets everything (a new world does the same).
    void Clear();

    // --- The stored form.
    // Sorted, distinct ids to runs.
    static std::vector<std::int32_t> EncodeRuns(std::vector<int> ids);
    // Runs back to ids, appended to `out`. False when the list is not whole
    // runs or a run is unsound (an id below 1, count below 1, step below 1 for more than one
    // id, ids past the int range); the runs before the fault are kept.
    static bool DecodeRuns(std::span<const std::int32_t> runs, std::vector<int>& out);

private:
    std::unordered_set<int> m_read;
    // Choice node -> bit p set when option p was taken.
    std::unordered_map<int, std::uint8_t> m_answers;
    bool m_dirty = false;
};

}  // namespace vela
