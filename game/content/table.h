#pragma once
// The content registry: one dictionary per record kind, filled by the loader
// (TableLoad), read by every part of the game, never written by consumers.
// One per world (a service), so each test's fresh world starts empty; the
// eighteen dictionaries exist, empty, from the first use and are never
// replaced. Only ChatData and ChatLanguage are ever emptied
// (TableLoad::ClearChatDataTables).

#include <type_traits>

#include "game/content/content_records.h"
#include "game/content/table_dictionary.h"

namespace vela {

class Table {
public:
    // The current world's registry.
    static Table& Get();

    TableDictionary<vela::Achievement> Achievement;
    TableDictionary<vela::Character> Character;
    TableDictionary<vela::ChatData> ChatData;
    TableDictionary<vela::ChatLanguage> ChatLanguage;
    TableDictionary<vela::Checkpoint> Checkpoint;
    TableDictionary<vela::Credit> Credit;
    TableDictionary<vela::End> End;
    TableDictionary<vela::Events> Events;
    TableDictionary<vela::History> History;
    TableDictionary<vela::Information> Information;
    TableDictionary<vela::Language> Language;
    TableDictionary<vela::Notification> Notification;
    TableDictionary<vela::PR> PR;
    TableDictionary<vela::Prologue> Prologue;
    TableDictionary<vela::Route> Route;
    TableDictionary<vela::SettingValue> SettingValue;
    TableDictionary<vela::SourceList> SourceList;
    TableDictionary<vela::Timeline> Timeline;

    // The dictionary of a record type, for code written once for all kinds.
    template <class T>
    TableDictionary<T>& Of();
};

template <class T>
TableDictionary<T>& Table::Of() {
    if constexpr (std::is_same_v<T, vela::Achievement>) return Achievement;
    else if constexpr (std::is_same_v<T, vela::Character>) return Character;
    else if constexpr (std::is_same_v<T, vela::ChatData>) return ChatData;
    else if constexpr (std::is_same_v<T, vela::ChatLanguage>) return ChatLanguage;
    else if constexpr (std::is_same_v<T, vela::Checkpoint>) return Checkpoint;
    else if constexpr (std::is_same_v<T, vela::Credit>) return Credit;
    else if constexpr (std::is_same_v<T, vela::End>) return End;
    else if constexpr (std::is_same_v<T, vela::Events>) return Events;
    else if constexpr (std::is_same_v<T, vela::History>) return History;
    else if constexpr (std::is_same_v<T, vela::Information>) return Information;
    else if constexpr (std::is_same_v<T, vela::Language>) return Language;
    else if constexpr (std::is_same_v<T, vela::Notification>) return Notification;
    else if constexpr (std::is_same_v<T, vela::PR>) return PR;
    else if constexpr (std::is_same_v<T, vela::Prologue>) return Prologue;
    else if constexpr (std::is_same_v<T, vela::Route>) return Route;
    else if constexpr (std::is_same_v<T, vela::SettingValue>) return SettingValue;
    else if constexpr (std::is_same_v<T, vela::SourceList>) return SourceList;
    else if constexpr (std::is_same_v<T, vela::Timeline>) return Timeline;
    else static_assert(sizeof(T) == 0, "Table::Of<T>(): T has no dictionary (Tag registers nothing)");
}

}  // namespace vela
