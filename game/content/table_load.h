#pragma once
// Reads table files into the registry (Table), one file at a time: requests
// are queued, each file is fetched with a web request (file:// for the
// installed data folder) and parsed within one frame, and a single completion
// callback fires once the queue has stayed empty for a grace second. Each
// new requester replaces the callback; callbacks are not queued.
// One per world, on the DataBaseManager's object. Every table loader is also
// a method by name ("Achievement", "ChatData3", "Chat3KOR", ...) so it can
// be invoked with no delay.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/content/table_kind.h"

namespace vela {

class TableLoad final : public orin::Component {
public:
    // One queued file.
    struct ReadJobData {
        std::string tableDBPath;   // full file location
        std::string tableName;     // record type name, for reports
        TableKind kind = TableKind::Achievement;
    };

    // The installed data folder as a location the web request reads, ending
    // in "/". Computed on first use in this world and then kept.
    static const std::string& DATA_PATH();

    // Queues the file of the loader `name` (loader order and names in
    // table_kind.h); false when there is no such loader.
    bool RunLoader(std::string_view name);
    static bool HasLoader(std::string_view name);

    // Sets the callback, then runs every loader except the chapter ones
    // (names with "Chat"); of the language loaders only LanguageKOR runs,
    // since that file carries every language. The arguments other than the
    // callback have no effect.
    void DoTableLoad(bool excludeSpecificTable, std::string_view languageCode, std::function<void()> completeCallback);
    // Empties Table.ChatData and Table.ChatLanguage and releases their buffers.
    void ClearChatDataTables();
    void SetCallBack(std::function<void()> callback) { readComplete = std::move(callback); }

    int JobCount() const { return static_cast<int>(jobs.size()); }
    bool IsWorking() const;

    // The loaders of the common load, in loader order.
    static std::vector<std::string_view> CommonLoaderNames();

    std::string_view TypeName() const override { return "TableLoad"; }

protected:
    void Methods(orin::MethodMap& m) override;

private:
    template <std::size_t I>
    void LoaderAt();
    void Queue(const TableLoaderInfo& loader);
    orin::Routine ReadRoutine();

    std::deque<ReadJobData> jobs;
    orin::RoutineHandle working;
    std::function<void()> readComplete;
};

}  // namespace vela
