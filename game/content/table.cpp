/*
 * Gives access to the current world's registry and supplies the RegistRecord() overloads, which
 * let code written for any record type register a record by its type alone. Each overload here
 * except Tag's passes TryAdd()'s answer back, false meaning the record was not added. ChatData's
 * overload sits with DataBaseManager, because its nodes must be indexed too.
 */
#include "game/content/table.h"

#include "engine/core/world.h"

namespace vela {

// Looked up on each call, so a reference kept from one world does not follow a change to another.
Table& Table::Get() { return orin::World::Get().services().Get<Table>(); }

bool RegistRecord(const Achievement& r) { return Table::Get().Achievement.TryAdd(r); }
bool RegistRecord(const Character& r) { return Table::Get().Character.TryAdd(r); }
bool RegistRecord(const ChatLanguage& r) { return Table::Get().ChatLanguage.TryAdd(r); }
bool RegistRecord(const Checkpoint& r) { return Table::Get().Checkpoint.TryAdd(r); }
bool RegistRecord(const Credit& r) { return Table::Get().Credit.TryAdd(r); }
bool RegistRecord(const End& r) { return Table::Get().End.TryAdd(r); }
bool RegistRecord(const Events& r) { return Table::Get().Events.TryAdd(r); }
bool RegistRecord(const History& r) { return Table::Get().History.TryAdd(r); }
bool RegistRecord(const Information& r) { return Table::Get().Information.TryAdd(r); }
bool RegistRecord(const Language& r) { return Table::Get().Language.TryAdd(r); }
bool RegistRecord(const Notification& r) { return Table::Get().Notification.TryAdd(r); }
bool RegistRecord(const PR& r) { return Table::Get().PR.TryAdd(r); }
bool RegistRecord(const Prologue& r) { return Table::Get().Prologue.TryAdd(r); }
bool RegistRecord(const Route& r) { return Table::Get().Route.TryAdd(r); }
bool RegistRecord(const SettingValue& r) { return Table::Get().SettingValue.TryAdd(r); }
bool RegistRecord(const SourceList& r) { return Table::Get().SourceList.TryAdd(r); }
// Tag has no dictionary: the record is dropped, yet reported as accepted.
bool RegistRecord(const Tag&) { return true; }
bool RegistRecord(const Timeline& r) { return Table::Get().Timeline.TryAdd(r); }

}  // namespace vela
