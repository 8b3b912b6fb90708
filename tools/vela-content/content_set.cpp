/*
 * Builds typed record vectors from a folder of table sources by compiling each source to bytes and
 * reading those bytes back. Load takes the sorted paths from ListContentSources, gets each table's
 * bytes from CompileContentSource, and uses VisitKind to turn the run-time kind into a record type
 * that picks the vector to fill. The bytes are moved into the set before they are read, because
 * records may point into them. Problems go to the caller's error list and cost only the source
 * concerned, so a returned set can be partial.
 */
#include "tools/vela-content/content_set.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "game/content/b_reader.h"
#include "game/content/table_kind.h"
#include "game/util/format.h"
#include "tools/vela-content/content_sources.h"

namespace vela::tool {
namespace {

namespace fs = std::filesystem;
using util::Format;

// The n of "<prefix><n><suffix>", or none.
std::optional<int> NumberIn(std::string_view name, std::string_view prefix, std::string_view suffix) {
    // The name must be strictly longer than both affixes: "ChatKOR" leaves no digits and gives
    // none. This also keeps the subtraction below from wrapping round.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // from_chars stops at the first character that is no digit, so the end check turns down
    // "Chat3bKOR", while "Chat12KOR" gives 12. A number too large for int sets ec.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

// The game reads the story lines of a chapter from Chat<n>KOR only and the UI
// texts from LanguageKOR only; the other text tables never reach the screen.
bool IsLoadedTextTable(TableKind kind, std::string_view name) {
    if (kind == TableKind::ChatLanguage) return NumberIn(name, "Chat", "KOR").has_value();
    if (kind == TableKind::Language) return name == "LanguageKOR";
    return true;
}

}  // namespace

ContentSet ContentSet::Load(const fs::path& sourceDir, std::vector<std::string>& errors) {
    ContentSet set;
    const std::optional<std::vector<fs::path>> sources = ListContentSources(sourceDir, errors);
    if (!sources) return set;

    for (const fs::path& path : *sources) {
        std::optional<CompiledSource> source = CompileContentSource(path, "", errors);
        if (!source) continue;
        const std::string& file = source->file;
        const std::string& name = source->name;
        const TableKind kind = source->kind;
        // Tested after compiling, so a text table that is left out still has its compile errors
        // reported.
        if (!IsLoadedTextTable(kind, name)) continue;
        if (kind == TableKind::ChatData) {
            // Noted before any record is read, so a chapter whose table holds no records is still
            // listed.
            if (const std::optional<int> chapter = NumberIn(name, "ChatData", "")) set.chapters.push_back(*chapter);
        }

        const std::vector<std::uint8_t>& bytes = set.m_buffers.emplace_back(std::move(source->compiled.bytes));
        // The generic lambda is instantiated once per record type. The chain needs if constexpr
        // because each vector has its own type, and a plain if would not compile.
        VisitKind(kind, [&](auto type) {
            using T = typename decltype(type)::type;
            std::vector<Sourced<T>>* rows = nullptr;
            if constexpr (std::is_same_v<T, ChatData>) rows = &set.nodes;
            else if constexpr (std::is_same_v<T, ChatLanguage>) rows = &set.lines;
            else if constexpr (std::is_same_v<T, Language>) rows = &set.texts;
            else if constexpr (std::is_same_v<T, Achievement>) rows = &set.achievements;
            else if constexpr (std::is_same_v<T, Character>) rows = &set.characters;
            else if constexpr (std::is_same_v<T, Checkpoint>) rows = &set.checkpoints;
            else if constexpr (std::is_same_v<T, Credit>) rows = &set.credits;
            else if constexpr (std::is_same_v<T, End>) rows = &set.ends;
            else if constexpr (std::is_same_v<T, Events>) rows = &set.events;
            else if constexpr (std::is_same_v<T, History>) rows = &set.histories;
            else if constexpr (std::is_same_v<T, Information>) rows = &set.informations;
            else if constexpr (std::is_same_v<T, Notification>) rows = &set.notifications;
            else if constexpr (std::is_same_v<T, Prologue>) rows = &set.prologues;
            else if constexpr (std::is_same_v<T, Route>) rows = &set.routes;
            else if constexpr (std::is_same_v<T, SourceList>) rows = &set.sourceLists;
            else if constexpr (std::is_same_v<T, Timeline>) rows = &set.timelines;
            if (rows == nullptr) return;  // settings, PR, Tag: nothing to cross-check
            BinaryReader reader(bytes);
            while (!reader.AtEnd()) {
                Sourced<T> row{name, T{}};
                std::string_view failed;
                if (!ReadRecord(reader, row.record, &failed)) {
                    // The compiler wrote these bytes; a failure here is a fault of the tool.
                    errors.push_back(Format("{0}: the compiled table does not read back (field {1})", file, failed));
                    // Leaves only the lambda: records already read stay, the rest of this table is
                    // dropped since the next record's start is unknown, and the next source
                    // follows.
                    return;
                }
                rows->push_back(std::move(row));
            }
        });
    }
    // Paths come in text order, which puts ChatData10 before ChatData2, so the numbers need their
    // own sort.
    std::sort(set.chapters.begin(), set.chapters.end());
    return set;
}

}  // namespace vela::tool
