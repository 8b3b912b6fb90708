/*
 * Works out a read percentage by walking a chapter's node table file record by record, collecting
 * the ids, and asking the read memory how many of them it holds. The id list is kept per chapter
 * while the count is taken anew at each call, so the percentage follows the player's progress
 * without another file read.
 */
#include "game/timeline/chapter_read_share.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/net/data_folder_reader.h"
#include "engine/net/net_settings.h"
#include "game/content/b_reader.h"
#include "game/content/binary_reader.h"
#include "game/content/content_records.h"
#include "game/content/table_load.h"
#include "game/localisation/string_table.h"
#include "game/progress/read_memory.h"
#include "game/util/format.h"

namespace vela {
namespace {

// The chapter's node ids, each once, in file order.
std::vector<int> ReadNodeIds(int chapter) {
    std::vector<int> ids;
    const std::string name = util::Format("ChatData{0}.bytes", chapter);
    const orin::net::NetSettings& net = orin::net::Settings();
    const auto file = orin::net::DataFolderReader::Read(TableLoad::DATA_PATH() + name, net.fileRoot, net.maxFileBytes);
    if (file.outcome != orin::net::DataFolderReader::Outcome::Read) {
        orin::ReportError(util::Format("{0}: the chapter's share read cannot be told: {1}", name, file.error));
        return ids;
    }
    BinaryReader reader(file.data);
    std::unordered_set<int> seen;
    ChatData node;
    while (reader.Position() < reader.Length()) {
        std::string_view failedField;
        if (!ReadRecord(reader, node, &failedField)) {
            // The loader reports the same fault when the chapter is loaded;
            // the nodes before it count.
            orin::ReportError(util::Format("{0}: a record does not read ({1}); the share read counts the nodes before it",
                                           name, failedField));
            break;
        }
        // The second member is true only for a new id, so a repeated record does not enlarge the
        // divisor in Percent: ids 5, 5, 6 give two entries.
        if (seen.insert(node.num).second) ids.push_back(node.num);
    }
    return ids;
}

}  // namespace

ChapterReadShare& ChapterReadShare::Get() { return orin::World::Get().services().Get<ChapterReadShare>(); }

std::span<const int> ChapterReadShare::NodeIds(int chapter) {
    for (const Chapter& c : m_chapters) {
        if (c.number == chapter) return c.ids;
    }
    // An empty list is stored too, so an unreadable file is not tried again. Spans returned
    // earlier survive the growth of m_chapters, because moving a Chapter keeps its vector's
    // buffer.
    m_chapters.push_back({chapter, ReadNodeIds(chapter)});
    return m_chapters.back().ids;
}

int ChapterReadShare::Percent(int chapter) {
    const std::span<const int> ids = NodeIds(chapter);
    if (ids.empty()) return 0;
    const std::size_t read = ReadMemory::Get().CountRead(ids);
    // Multiplies before dividing to keep the fraction: 2 of 3 gives 200 / 3 = 66, where 2 / 3
    // first would give 0.
    return static_cast<int>(read * 100 / ids.size());
}

std::string ChapterReadShare::PercentText(int chapter) {
    return util::Format(StringTable::Get().Lang(TXT_PERCENT_READ).content, Percent(chapter));
}

}  // namespace vela
