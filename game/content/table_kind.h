#pragma once
// The record kinds and the table files that hold them: which record type a
// file name ("ChatData3", "Chat3KOR", "LanguageKOR", "Route") is read as, the
// loaders in their fixed order, and a switch that calls generic code with the
// record type of a kind.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/content/content_records.h"

namespace vela {

enum class TableKind : int {
    Achievement = 0,
    Character = 1,
    ChatData = 2,
    ChatLanguage = 3,
    Checkpoint = 4,
    Credit = 5,
    End = 6,
    Events = 7,
    History = 8,
    Information = 9,
    Language = 10,
    Notification = 11,
    PR = 12,
    Prologue = 13,
    Route = 14,
    SettingValue = 15,
    SourceList = 16,
    Tag = 17,
    Timeline = 18,
};
inline constexpr int kTableKindCount = 19;

// One table loader: the file's record type name and the kind it reads as.
struct TableLoaderInfo {
    std::string name;
    TableKind kind;
};

// The table loaders in loader order: Achievement, Character, ChatData1..16,
// Chat1KOR..Chat16KOR, Chat1ENG..Chat7ENG, Checkpoint, Credit, End, Events,
// History, Information, LanguageKOR, LanguageENG, Notification, PR, Prologue,
// Route, SettingValue, SourceList, Timeline.
std::span<const TableLoaderInfo> TableLoaders();
inline constexpr std::size_t kTableLoaderCount = 56;
const TableLoaderInfo* FindTableLoader(std::string_view name);

// The record kind of a table file by its name without ".bytes": every loader
// name, and "Tag" (a table the content tool writes but no loader reads).
std::optional<TableKind> KindOfTableFile(std::string_view tableName);
// A kind by its record type name ("ChatData", "Language", "Tag", ...).
std::optional<TableKind> KindByName(std::string_view recordTypeName);
std::string_view KindName(TableKind kind);

// Calls fn(std::type_identity<T>{}) with the record type of `kind`.
template <class Fn>
decltype(auto) VisitKind(TableKind kind, Fn&& fn) {
    switch (kind) {
        case TableKind::Achievement: return fn(std::type_identity<vela::Achievement>{});
        case TableKind::Character: return fn(std::type_identity<vela::Character>{});
        case TableKind::ChatData: return fn(std::type_identity<vela::ChatData>{});
        case TableKind::ChatLanguage: return fn(std::type_identity<vela::ChatLanguage>{});
        case TableKind::Checkpoint: return fn(std::type_identity<vela::Checkpoint>{});
        case TableKind::Credit: return fn(std::type_identity<vela::Credit>{});
        case TableKind::End: return fn(std::type_identity<vela::End>{});
        case TableKind::Events: return fn(std::type_identity<vela::Events>{});
        case TableKind::History: return fn(std::type_identity<vela::History>{});
        case TableKind::Information: return fn(std::type_identity<vela::Information>{});
        case TableKind::Language: return fn(std::type_identity<vela::Language>{});
        case TableKind::Notification: return fn(std::type_identity<vela::Notification>{});
        case TableKind::PR: return fn(std::type_identity<vela::PR>{});
        case TableKind::Prologue: return fn(std::type_identity<vela::Prologue>{});
        case TableKind::Route: return fn(std::type_identity<vela::Route>{});
        case TableKind::SettingValue: return fn(std::type_identity<vela::SettingValue>{});
        case TableKind::SourceList: return fn(std::type_identity<vela::SourceList>{});
        case TableKind::Tag: return fn(std::type_identity<vela::Tag>{});
        case TableKind::Timeline: break;
    }
    return fn(std::type_identity<vela::Timeline>{});
}

}  // namespace vela
