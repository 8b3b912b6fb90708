#pragma once
// The parse action of the loader: reads every record of one table file and
// registers it, all within the call (so no consumer ever sees half a file).
// Bad bytes never read outside the buffer: a record that runs past the end,
// a negative or oversized list count, or an oversized string ends the file
// there, reported with the file name and offset; records before it stay.
// A repeated id in a plain-insertion table is reported and the first kept.

#include <cstddef>
#include <memory>
#include <string_view>

#include "game/content/table_dictionary.h"
#include "game/content/table_kind.h"

namespace vela {

struct ParseSummary {
    std::size_t records = 0;     // records read whole
    std::size_t registered = 0;  // of those, records that went into the registry
    bool failed = false;         // reading stopped at a bad record
};

// `fileName` names the file in reports ("ChatData3.bytes"). The registry
// keeps the buffer when at least one record went into it.
ParseSummary ParseTable(TableKind kind, TableBuffer buffer, std::string_view fileName);

}  // namespace vela
