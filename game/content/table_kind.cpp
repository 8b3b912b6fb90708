/*
 * Maps table file names and record type names to kinds through two lists. The loader list is keyed
 * by file name, so "ChatData1" and "ChatData2" share one kind; the name array is indexed by the
 * kind's number. File lookups search the loaders first and then accept "Tag", while KindByName()
 * and KindName() use only the array.
 */
#include "game/content/table_kind.h"

#include <array>
#include <vector>

namespace vela {
namespace {

// TableLoad::Methods() binds loaders by position and asserts the total, so a change here needs
// kTableLoaderCount changed too: 2 + 16 + 16 + 7 + 15 = 56.
std::vector<TableLoaderInfo> MakeLoaders() {
    std::vector<TableLoaderInfo> v;
    v.push_back({"Achievement", TableKind::Achievement});
    v.push_back({"Character", TableKind::Character});
    for (int n = 1; n <= 16; ++n) v.push_back({"ChatData" + std::to_string(n), TableKind::ChatData});
    for (int n = 1; n <= 16; ++n) v.push_back({"Chat" + std::to_string(n) + "KOR", TableKind::ChatLanguage});
    for (int n = 1; n <= 7; ++n) v.push_back({"Chat" + std::to_string(n) + "ENG", TableKind::ChatLanguage});
    v.push_back({"Checkpoint", TableKind::Checkpoint});
    v.push_back({"Credit", TableKind::Credit});
    v.push_back({"End", TableKind::End});
    v.push_back({"Events", TableKind::Events});
    v.push_back({"History", TableKind::History});
    v.push_back({"Information", TableKind::Information});
    v.push_back({"LanguageKOR", TableKind::Language});
    v.push_back({"LanguageENG", TableKind::Language});
    v.push_back({"Notification", TableKind::Notification});
    v.push_back({"PR", TableKind::PR});
    v.push_back({"Prologue", TableKind::Prologue});
    v.push_back({"Route", TableKind::Route});
    v.push_back({"SettingValue", TableKind::SettingValue});
    v.push_back({"SourceList", TableKind::SourceList});
    v.push_back({"Timeline", TableKind::Timeline});
    return v;
}

// Must follow the enum's order, since positions are cast to kinds: "Tag" sits at 17, like
// TableKind::Tag. A forgotten entry still compiles and leaves the last name empty.
constexpr std::array<std::string_view, kTableKindCount> kKindNames = {
    "Achievement", "Character",    "ChatData", "ChatLanguage", "Checkpoint", "Credit",       "End",
    "Events",      "History",      "Information", "Language",  "Notification", "PR",         "Prologue",
    "Route",       "SettingValue", "SourceList", "Tag",        "Timeline"};

}  // namespace

std::span<const TableLoaderInfo> TableLoaders() {
    // Built once and never changed.
    static const std::vector<TableLoaderInfo> loaders = MakeLoaders();
    return loaders;
}

const TableLoaderInfo* FindTableLoader(std::string_view name) {
    for (const TableLoaderInfo& info : TableLoaders()) {
        // The pointer stays valid because the static list never changes.
        if (info.name == name) return &info;
    }
    return nullptr;
}

std::optional<TableKind> KindOfTableFile(std::string_view tableName) {
    if (const TableLoaderInfo* info = FindTableLoader(tableName)) return info->kind;
    if (tableName == "Tag") return TableKind::Tag;
    return std::nullopt;
}

std::optional<TableKind> KindByName(std::string_view recordTypeName) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (kKindNames[i] == recordTypeName) return static_cast<TableKind>(i);
    }
    return std::nullopt;
}

std::string_view KindName(TableKind kind) {
    // A negative value turns into a huge unsigned one, so the single upper bound check catches it
    // too.
    const auto i = static_cast<std::size_t>(kind);
    return i < kKindNames.size() ? kKindNames[i] : std::string_view("?");
}

}  // namespace vela
