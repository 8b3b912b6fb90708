#include "game/content/table_load.h"

#include <memory>
#include <utility>

#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/net/web_request.h"
#include "game/content/table.h"
#include "game/content/table_parser.h"
#include "game/util/format.h"

namespace vela {
namespace {

using util::Format;

struct DataPathState {
    bool computed = false;
    std::string path;
};

// Seconds between looks at a request in flight, and the grace wait after the
// queue has drained (jobs queued meanwhile join the same batch).
constexpr double kPollSeconds = 0.1;
constexpr double kGraceSeconds = 1.0;

bool IsCommonLoader(std::string_view name) {
    if (name.find("Chat") != std::string_view::npos) return false;
    // Every language's column is in LanguageKOR; the other language files
    // are never needed.
    if (name.find("Language") != std::string_view::npos) return name == "LanguageKOR";
    return true;
}

}  // namespace

const std::string& TableLoad::DATA_PATH() {
    DataPathState& state = orin::World::Get().services().Get<DataPathState>();
    if (!state.computed) {
        std::string root = orin::net::FileUrl("");
        while (!root.empty() && root.back() == '/') root.pop_back();
        state.path = root + "/";
        state.computed = true;
    }
    return state.path;
}

bool TableLoad::HasLoader(std::string_view name) { return FindTableLoader(name) != nullptr; }

std::vector<std::string_view> TableLoad::CommonLoaderNames() {
    std::vector<std::string_view> names;
    for (const TableLoaderInfo& loader : TableLoaders()) {
        if (IsCommonLoader(loader.name)) names.push_back(loader.name);
    }
    return names;
}

bool TableLoad::RunLoader(std::string_view name) {
    const TableLoaderInfo* loader = FindTableLoader(name);
    if (!loader) return false;
    Queue(*loader);
    return true;
}

template <std::size_t I>
void TableLoad::LoaderAt() {
    Queue(TableLoaders()[I]);
}

void TableLoad::Methods(orin::MethodMap& m) {
    ORIN_ASSERT(TableLoaders().size() == kTableLoaderCount, "TableLoad::Methods(): loader list and count differ");
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (m(TableLoaders()[I].name, &TableLoad::LoaderAt<I>), ...);
    }(std::make_index_sequence<kTableLoaderCount>{});
}

void TableLoad::Queue(const TableLoaderInfo& loader) {
    jobs.push_back(ReadJobData{Format("{0}{1}.bytes", DATA_PATH(), loader.name), loader.name, loader.kind});
    if (!IsRunning(working)) working = StartCoroutine(ReadRoutine());
}

bool TableLoad::IsWorking() const { return IsRunning(working); }

void TableLoad::DoTableLoad(bool /*excludeSpecificTable*/, std::string_view /*languageCode*/,
                            std::function<void()> completeCallback) {
    readComplete = std::move(completeCallback);
    for (const TableLoaderInfo& loader : TableLoaders()) {
        if (IsCommonLoader(loader.name)) Queue(loader);
    }
}

void TableLoad::ClearChatDataTables() {
    Table& table = Table::Get();
    table.ChatData.Clear();
    table.ChatLanguage.Clear();
}

orin::Routine TableLoad::ReadRoutine() {
    // The loads asked for in this frame (the boot asks for each common table
    // by its own deferred call) join the first batch: a data-folder file is
    // read as soon as it is asked for, so without this the first table alone
    // would make the batch and the rest would wait a whole grace second.
    co_await orin::NextFrame{};
    while (true) {
        while (!jobs.empty()) {
            ReadJobData job = std::move(jobs.front());
            jobs.pop_front();
            std::shared_ptr<orin::net::WebRequest> request = orin::net::WebRequest::Get(job.tableDBPath);
            request->Send();
            while (!request->isDone()) co_await orin::WaitForSeconds(kPollSeconds);

            const std::string fileName = job.tableName + ".bytes";
            const long code = request->responseCode();
            if (request->result() != orin::net::RequestResult::Success || (code != 0 && (code < 200 || code >= 300))) {
                // A failed read parses nothing: an error page is not a table.
                orin::ReportError(Format("{0}: could not be read ({1}); its table stays as it was", fileName,
                                         request->error().empty() ? Format("status {0}", code) : request->error()));
                continue;
            }
            // The request keeps the bytes; the registry keeps the request's
            // body alive instead of copying it.
            const std::span<const std::uint8_t> body = request->data();
            TableBuffer buffer{std::shared_ptr<const void>(request, body.data()), body};
            request.reset();
            ParseTable(job.kind, std::move(buffer), fileName);
        }
        co_await orin::WaitForSeconds(kGraceSeconds);
        if (jobs.empty()) break;
    }
    working = {};
    if (readComplete) {
        // A copy: the callback may set the next one, which stays set.
        std::function<void()> callback = readComplete;
        callback();
    }
}

}  // namespace vela
