#include "game/content/table_parser.h"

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

// Registration that resolves the registry once per file instead of once per
// record; the same rules as each record's Regist().
template <class T>
struct Registrar {
    Table& table = Table::Get();
    bool Add(const T& record) { return table.Of<T>().TryAdd(record); }
    void Keep(std::unique_ptr<TableBytes> bytes) { table.Of<T>().KeepBuffer(std::move(bytes)); }
};

template <>
struct Registrar<ChatData> {
    Table& table = Table::Get();
    DataBaseManager* manager = DataBaseManager::Ins();
    bool Add(const ChatData& record) { return manager ? manager->AddChatData(record) : table.ChatData.TryAdd(record); }
    void Keep(std::unique_ptr<TableBytes> bytes) { table.ChatData.KeepBuffer(std::move(bytes)); }
};

template <>
struct Registrar<Tag> {
    bool Add(const Tag&) { return false; }
    void Keep(std::unique_ptr<TableBytes>) {}
};

template <class T>
ParseSummary ParseRecords(std::unique_ptr<TableBytes> bytes, std::string_view fileName) {
    ParseSummary summary;
    if (!bytes) return summary;
    Registrar<T> registrar;
    BinaryReader reader(std::span<const std::uint8_t>(bytes->data(), bytes->size()));
    while (reader.Position() < reader.Length()) {
        const std::size_t offset = reader.Position();
        T record;
        std::string_view failedField;
        if (!ReadRecord(reader, record, &failedField)) {
            ReportBadRecord(fileName, offset, reader.Error(), failedField);
            summary.failed = true;
            break;
        }
        ++summary.records;
        if (registrar.Add(record)) {
            ++summary.registered;
        } else if constexpr (T::kReportDuplicate) {
            orin::ReportError(Format("{0}: record at offset {1}: id {2} is already in Table.{3}; the first one is kept",
                                     fileName, offset, record.NUM(), T::kName));
        }
    }
    if (summary.registered > 0) registrar.Keep(std::move(bytes));
    return summary;
}

}  // namespace

ParseSummary ParseTable(TableKind kind, std::unique_ptr<TableBytes> bytes, std::string_view fileName) {
    return VisitKind(kind, [&]<class T>(std::type_identity<T>) { return ParseRecords<T>(std::move(bytes), fileName); });
}

}  // namespace vela
