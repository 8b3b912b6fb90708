#include "game/content/table_parser.h"

#include <algorithm>
#include <span>
#include <utility>

#include "engine/core/report.h"
#include "game/content/b_reader.h"
#include "game/content/data_base_manager.h"
#include "game/content/table.h"
#include "game/util/format.h"

namespace vela {
namespace {

using util::Format;

void ReportBadRecord(std::string_view fileName, std::size_t recordOffset, const ReadError& error,
                     std::string_view field) {
    if (error.kind == ReadErrorKind::PastEnd) {
        orin::ReportError(Format("{0}: the record at offset {1} {2}; reading of the file stops", fileName,
                                 recordOffset, DescribeReadError(error, field)));
    } else {
        orin::ReportError(Format("{0}: bad record at offset {1}: {2}; reading of the file stops", fileName,
                                 recordOffset, DescribeReadError(error, field)));
    }
}

// No chapter has more nodes than this; a stranger file just grows its index.
constexpr std::size_t kMaxReserve = 1u << 16;

// Registration that resolves the registry once per file instead of once per
// record; the same rules as each record's Regist().
// Records are read straight into the slot they will occupy.
template <class T>
struct Registrar {
    TableDictionary<T>& dictionary = Table::Get().Of<T>();
    T& Slot() { return dictionary.NextSlot(); }
    void Reserve(std::size_t count) { dictionary.Reserve(count); }
    bool Add() { return dictionary.CommitNext(); }
    void Keep(TableBuffer buffer) { dictionary.KeepBuffer(std::move(buffer)); }
};

// Story nodes also go into the position indexes (DataBaseManager::AddChatData).
template <>
struct Registrar<ChatData> {
    TableDictionary<ChatData>& dictionary = Table::Get().ChatData;
    DataBaseManager* manager = DataBaseManager::Ins();
    ChatData& Slot() { return dictionary.NextSlot(); }
    void Reserve(std::size_t count) { dictionary.Reserve(count); }
    bool Add() {
        ChatData& node = dictionary.NextSlot();
        if (!dictionary.CommitNext()) return false;
        manager->IndexChatData(node);
        return true;
    }
    void Keep(TableBuffer buffer) { dictionary.KeepBuffer(std::move(buffer)); }
};

template <>
struct Registrar<Tag> {
    Tag record;
    Tag& Slot() { return record; }
    void Reserve(std::size_t) {}
    bool Add() { return false; }
    void Keep(TableBuffer) {}
};

template <class T>
ParseSummary ParseRecords(TableBuffer buffer, std::string_view fileName) {
    ParseSummary summary;
    Registrar<T> registrar;
    BinaryReader reader(buffer.bytes);
    while (reader.Position() < reader.Length()) {
        const std::size_t offset = reader.Position();
        // Every read sets all the fields, so a reused slot needs no reset.
        T& record = registrar.Slot();
        std::string_view failedField;
        if (!ReadRecord(reader, record, &failedField)) {
            ReportBadRecord(fileName, offset, reader.Error(), failedField);
            summary.failed = true;
            break;
        }
        ++summary.records;
        if (summary.records == 1) {
            // Records of a file are alike in size: the first one tells about
            // how many there are, so the index is sized once.
            const std::size_t first = reader.Position() - offset;
            const std::size_t estimate = reader.Length() / first + reader.Length() / first / 4 + 1;
            registrar.Reserve(std::min<std::size_t>(estimate, kMaxReserve));
        }
        if (registrar.Add()) {
            ++summary.registered;
        } else if constexpr (T::kReportDuplicate) {
            orin::ReportError(Format("{0}: record at offset {1}: id {2} is already in Table.{3}; the first one is kept",
                                     fileName, offset, record.NUM(), T::kName));
        }
    }
    if (summary.registered > 0) registrar.Keep(std::move(buffer));
    return summary;
}

}  // namespace

ParseSummary ParseTable(TableKind kind, TableBuffer buffer, std::string_view fileName) {
    return VisitKind(kind, [&]<class T>(std::type_identity<T>) { return ParseRecords<T>(std::move(buffer), fileName); });
}

}  // namespace vela
