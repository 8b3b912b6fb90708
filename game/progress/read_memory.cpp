/*
 * Remembers which story nodes were read and which answers were taken, and converts both to and
 * from the compact runs of the save file. MarkRead and MarkAnswer change the memory and raise
 * m_dirty; Merge adds a file's content to it without removing anything, and WriteTo puts the whole
 * of it into a document. Both directions go through EncodeRuns and DecodeRuns, which must agree on
 * the three-int form. WriteTo leaves m_dirty alone, so MarkWritten has to follow once the file is
 * really written.
 */
#include "game/progress/read_memory.h"

#include <algorithm>
#include <limits>

#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/storage/save_document.h"
#include "engine/storage/save_file.h"

namespace vela {
namespace {

// No story has this many nodes; a stored run that claims more is damage,
// and is not allowed to fill the memory.
constexpr std::int64_t kMaxIdsPerList = 1 << 20;

// A hash set has no dependable order; sorting makes equal sets give equal lists.
std::vector<int> Sorted(const std::unordered_set<int>& ids) {
    std::vector<int> out(ids.begin(), ids.end());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::string ReadMemory::ChosenAnswerKey(int position) {
    // Position 2 gives "ChosenAnswer_2_ChatDataIDs". The position is not range-checked here;
    // callers in this file stay within 0 to MAX_OPTIONS - 1.
    return std::string(CHOSEN_ANSWER_KEY_HEAD) + std::to_string(position) + std::string(CHOSEN_ANSWER_KEY_TAIL);
}

bool ReadMemory::IsReadMemoryKey(std::string_view key) {
    if (key == READ_CHAT_IDS_KEY) return true;
    for (int p = 0; p < MAX_OPTIONS; ++p) {
        if (key == ChosenAnswerKey(p)) return true;
    }
    return false;
}

ReadMemory& ReadMemory::Get() { return orin::World::Get().services().Get<ReadMemory>(); }

bool ReadMemory::MarkRead(int nodeId) {
    // Ids below 1 must stay out: DecodeRuns treats a run that starts below 1 as damage and would
    // stop reading the list there.
    if (nodeId <= 0) return false;
    const bool added = m_read.insert(nodeId).second;
    m_dirty = m_dirty || added;
    return added;
}

bool ReadMemory::IsAnswerChosen(int nodeId, int position) const {
    if (position < 0 || position >= MAX_OPTIONS) return false;
    const auto it = m_answers.find(nodeId);
    // Looked up with find, since operator[] would add an empty entry for a node that was merely
    // asked about.
    return it != m_answers.end() && (it->second & (1u << position)) != 0;
}

void ReadMemory::MarkAnswer(int nodeId, int position) {
    if (nodeId <= 0 || position < 0 || position >= MAX_OPTIONS) return;
    // A new node starts with an empty mask. Taking options 0 and 2 sets bits 1 and 4, so the mask
    // becomes 5.
    std::uint8_t& bits = m_answers[nodeId];
    const auto bit = static_cast<std::uint8_t>(1u << position);
    if ((bits & bit) == 0) {
        bits = static_cast<std::uint8_t>(bits | bit);
        m_dirty = true;
    }
}

std::size_t ReadMemory::CountRead(std::span<const int> nodeIds) const {
    std::size_t n = 0;
    for (int id : nodeIds) n += m_read.contains(id) ? 1 : 0;
    return n;
}

std::vector<int> ReadMemory::ReadIds() const { return Sorted(m_read); }

void ReadMemory::Clear() {
    m_read.clear();
    m_answers.clear();
    // An emptied memory counts as unchanged, so clearing does not by itself call for a write.
    m_dirty = false;
}

void ReadMemory::Merge(orin::storage::SaveFile& saves, std::string_view file) {
    bool memoryHasMore = false;
    auto readList = [&](std::string_view key, std::vector<int>& ids) {
        // The buffer is shared by all the lists and DecodeRuns appends, so ids of the previous key
        // would leak into this one without the clear.
        ids.clear();
        if (!saves.KeyExists(file, key)) return;
        const std::vector<std::int32_t> runs = saves.GetIntList(file, key);
        if (!DecodeRuns(runs, ids)) {
            orin::ReportError("save file '" + std::string(file) + "': '" + std::string(key) +
                              "' is not a list of runs; the runs before the fault are kept");
            // The next save point writes the sound part back.
            memoryHasMore = true;
        }
    };
    std::vector<int> ids;
    readList(READ_CHAT_IDS_KEY, ids);
    m_read.insert(ids.begin(), ids.end());
    // Every id the file holds is now in memory, so memory holds more than
    // the file exactly when it has more distinct ids.
    const std::size_t fileDistinct = [&] {
        std::sort(ids.begin(), ids.end());
        return static_cast<std::size_t>(std::unique(ids.begin(), ids.end()) - ids.begin());
    }();
    // If the file lists 3, 3, 5 it has two distinct ids; a memory of 3, 5, 9 has three, so node 9
    // still has to be written.
    if (m_read.size() > fileDistinct) memoryHasMore = true;

    for (int p = 0; p < MAX_OPTIONS; ++p) {
        readList(ChosenAnswerKey(p), ids);
        const auto bit = static_cast<std::uint8_t>(1u << p);
        std::unordered_set<int> inFile(ids.begin(), ids.end());
        // Comparing sizes would not work here, because m_answers mixes all positions; each node
        // with this bit is looked up in the file's list instead.
        for (const auto& [node, bits] : m_answers) {
            if ((bits & bit) != 0 && !inFile.contains(node)) memoryHasMore = true;
        }
        for (int node : inFile) {
            if (node <= 0) continue;
            std::uint8_t& bits = m_answers[node];
            bits = static_cast<std::uint8_t>(bits | bit);
        }
    }
    // An earlier dirty mark survives the merge, even when the file turns out to hold everything.
    m_dirty = m_dirty || memoryHasMore;
}

void ReadMemory::WriteTo(orin::storage::SaveDocument& document) const {
    document.Set(READ_CHAT_IDS_KEY, EncodeRuns(Sorted(m_read)));
    for (int p = 0; p < MAX_OPTIONS; ++p) {
        std::vector<int> nodes;
        for (const auto& [node, bits] : m_answers) {
            if ((bits & (1u << p)) != 0) nodes.push_back(node);
        }
        const std::string key = ChosenAnswerKey(p);
        if (nodes.empty()) {
            // Nothing chosen at this position: no key, as before any choice.
            document.Erase(key);
        } else {
            std::sort(nodes.begin(), nodes.end());
            document.Set(key, EncodeRuns(std::move(nodes)));
        }
    }
}

// Greedy: each run takes the step between its first two ids and grows while that step holds. 2, 4,
// 6, 8, 11 becomes (2, 2, 4) and (11, 1, 1).
std::vector<std::int32_t> ReadMemory::EncodeRuns(std::vector<int> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::int32_t> runs;
    const std::size_t n = ids.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t end = i + 1;  // one past the run's last id
        std::int32_t step = 1;
        if (i + 1 < n) {
            step = ids[i + 1] - ids[i];
            end = i + 2;
            while (end < n && ids[end] - ids[end - 1] == step) ++end;
            // A pair whose second id starts a longer run of its own: the
            // first id goes alone, so the longer run stays whole.
            if (end == i + 2 && i + 3 < n && ids[i + 3] - ids[i + 2] == ids[i + 2] - ids[i + 1]) {
                // For 1, 10, 12, 14 the pair 1, 10 is given up, which yields (1, 1, 1) and (10, 2,
                // 3) instead of (1, 9, 2) and (12, 2, 2).
                end = i + 1;
            }
        }
        runs.push_back(ids[i]);
        // A lone id is stored with step 1, not with the distance to an id outside its run.
        runs.push_back(end - i == 1 ? 1 : step);
        runs.push_back(static_cast<std::int32_t>(end - i));
        i = end;
    }
    return runs;
}

bool ReadMemory::DecodeRuns(std::span<const std::int32_t> runs, std::vector<int>& out) {
    std::int64_t total = 0;
    std::size_t i = 0;
    for (; i + 3 <= runs.size(); i += 3) {
        const std::int64_t first = runs[i];
        const std::int64_t step = runs[i + 1];
        const std::int64_t count = runs[i + 2];
        if (first < 1 || count < 1 || (count > 1 && step < 1)) return false;
        // The sum is done in 64 bits, where the product of two 32-bit values fits, so an oversized
        // run is caught here rather than wrapping.
        if (first + step * (count - 1) > std::numeric_limits<std::int32_t>::max()) return false;
        total += count;
        // Tested before the ids are appended, so a run with a huge count adds nothing to `out`.
        if (total > kMaxIdsPerList) return false;
        for (std::int64_t k = 0; k < count; ++k) out.push_back(static_cast<int>(first + step * k));
    }
    // One or two ints left over after the last triple make this false, with the whole runs already
    // in `out`.
    return i == runs.size();
}

}  // namespace vela
