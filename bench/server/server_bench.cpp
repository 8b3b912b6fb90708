// The reference server under load, and the pieces of one save against each
// other. Run from the release preset:
//   build/release/bench/server/bench_server
//
// Load/<store>: the real vela-server on loopback over TLS, 64 clients at
// once on keep-alive connections, each saving 50 KB payloads (about 180 KB
// of JSON), rate limits off and 64 workers. Counters: saves per second,
// p50 and p99 of a save as the client sees it, the server's CPU per save
// (TLS and HTTP, parse and validation, the store's write, from the
// server's own counters), parse over store, and the server's peak memory.
//
// Check/* and Write/*: one request's body checked by the server's
// single-pass reader, by a document tree (what it would cost otherwise),
// and the same row written by the SQLite store directly.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "server/game_data_json.h"
#include "server/save_store.h"
#include "server/server_log.h"
#include "server/testing/postgres_cluster.h"
#include "server/testing/server_process.h"
#include "server/testing/wire_client.h"

namespace {

using namespace vela::server;
using vela::server::testing::ContainerJson;

constexpr int kClients = 64;
constexpr int kSavesPerClient = 24;
constexpr std::size_t kPayloadBytes = 50 * 1024;

std::string Payload(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(kPayloadBytes);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return ContainerJson(bytes, {1, 2, 3});
}

// Peak resident memory of a process, in MiB.
double PeakRssMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// CPU seconds used so far by a PostgreSQL cluster: its postmaster and the
// backends it runs (one per connection, alive for the whole load).
double ProcessCpuSeconds(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double ClusterCpuSeconds(const testing::PostgresCluster& cluster) {
    std::ifstream pidFile(cluster.Folder() + "/data/postmaster.pid");
    std::string pid;
    if (!std::getline(pidFile, pid)) return 0;
    double total = ProcessCpuSeconds(pid);
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    for (std::string child; children >> child;) total += ProcessCpuSeconds(child);
    return total;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
}

void Load(benchmark::State& state, bool postgres) {
    std::string error;
    std::unique_ptr<testing::PostgresCluster> cluster;
    if (postgres) {
        cluster = testing::PostgresCluster::Start(error, testing::PostgresCluster::Sync::Durable);
        if (!cluster) {
            state.SkipWithError(("PostgreSQL is not available here: " + error).c_str());
            return;
        }
    }
    auto folder = testing::ServerFolder::Make(error);
    if (!folder) {
        state.SkipWithError(error.c_str());
        return;
    }
    nlohmann::json extra = {{"workers", kClients},
                            {"rateLimits", {{"enabled", false}}},
                            {"connections", {{"perAddress", 4 * kClients}, {"keepAliveRequests", 100000},
                                             {"keepAliveSeconds", 30}, {"lifetimeSeconds", 600}}}};
    if (postgres) extra["database"] = cluster->ConnectionString();
    else extra["data"] = folder->Path() + "/store";
    const std::string config = folder->WriteConfig(extra);
    auto server = testing::ServerProcess::Start(testing::ServerBinary(), {"--config", config}, folder->Path(), error);
    if (!server) {
        state.SkipWithError(error.c_str());
        return;
    }
    const testing::Account account{folder->Secrets().gameServiceId, folder->Secrets().keyText,
                                   folder->Secrets().password};
    std::vector<std::string> payloads;
    for (unsigned i = 0; i < 8; ++i) payloads.push_back(Payload(i));

    std::vector<double> latenciesMs;
    std::atomic<int> failures{0};
    const double databaseCpuBefore = cluster ? ClusterCpuSeconds(*cluster) : 0;
    double seconds = 0;
    int saves = 0;
    for (auto _ : state) {
        std::vector<std::vector<double>> perClient(kClients);
        std::vector<std::unique_ptr<testing::WireClient>> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.push_back(std::make_unique<testing::WireClient>(server->Port(), folder->Certificates().caFile));
            clients.back()->KeepAlive(true);
        }
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int c = 0; c < kClients; ++c) {
            threads.emplace_back([&, c] {
                const std::string device = "bench-" + std::to_string(c);
                ++ready;
                while (!go) std::this_thread::yield();
                for (int i = 0; i < kSavesPerClient; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    const auto a = clients[static_cast<std::size_t>(c)]->Save(
                        account, device, payloads[static_cast<std::size_t>((c + i) % 8)]);
                    perClient[static_cast<std::size_t>(c)].push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                    if (a.resultCode != 0) ++failures;
                }
            });
        }
        while (ready < kClients) std::this_thread::yield();
        const auto start = std::chrono::steady_clock::now();
        go = true;
        for (auto& t : threads) t.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        saves += kClients * kSavesPerClient;
        for (auto& l : perClient) latenciesMs.insert(latenciesMs.end(), l.begin(), l.end());
    }
    const double peakMiB = PeakRssMiB(server->Pid());
    const double databaseCpu = cluster ? ClusterCpuSeconds(*cluster) - databaseCpuBefore : 0;
    server->Stop();
    if (failures > 0) {
        state.SkipWithError((std::to_string(failures.load()) + " saves were not answered SUCCESS").c_str());
        return;
    }

    // The server's own account of where its CPU went, from its last log line.
    const std::string log = server->Log();
    std::smatch m;
    const std::regex summary(
        R"(tls and http ([0-9.]+) us, parse and validation ([0-9.]+) us, store write ([0-9.]+) us \(([0-9.]+) us on the clock\))");
    if (!std::regex_search(log, m, summary)) {
        state.SkipWithError("the server logged no summary");
        return;
    }
    const double tls = std::stod(m[1]), parse = std::stod(m[2]), store = std::stod(m[3]), storeWall = std::stod(m[4]);
    state.counters["saves_per_s"] = saves / seconds;
    state.counters["p50_ms"] = Percentile(latenciesMs, 0.50);
    state.counters["p99_ms"] = Percentile(latenciesMs, 0.99);
    state.counters["cpu_tls_http_us"] = tls;
    state.counters["cpu_parse_validate_us"] = parse;
    state.counters["cpu_store_write_us"] = store;
    state.counters["store_write_wall_us"] = storeWall;
    state.counters["parse_over_store"] = store > 0 ? parse / store : 0;
    if (cluster) {
        // PostgreSQL writes the row in its own processes: their CPU is the
        // rest of the store's write.
        const double databaseUs = databaseCpu * 1e6 / saves;
        state.counters["cpu_database_us"] = databaseUs;
        state.counters["parse_over_store_and_database"] = parse / (store + databaseUs);
    }
    state.counters["server_peak_MiB"] = peakMiB;
    state.counters["body_KiB"] = static_cast<double>(
        testing::SaveRequest(account, "bench-0", payloads[0]).dump().size()) / 1024.0;
}

BENCHMARK_CAPTURE(Load, Sqlite, false)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, Postgres, true)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// One save request's body, as the server reads it.
const std::string& Body() {
    static const std::string body = [] {
        const testing::Account account{"00000000-0000-4000-8000-000000000000", "", ""};
        return testing::SaveRequest(account, "bench-device", Payload(7)).dump();
    }();
    return body;
}

void Check_SinglePass(benchmark::State& state) {
    for (auto _ : state) {
        GameDataRequest request;
        const bool ok = !ParseGameDataRequest(Body(), RequestKind::Save, request) &&
                        !CheckGameDataContainer(request.gameData);
        if (!ok) state.SkipWithError("the body was refused");
        benchmark::DoNotOptimize(request);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Body().size()));
}
BENCHMARK(Check_SinglePass)->Unit(benchmark::kMicrosecond);

// What a document tree costs for the same checks: the request, then the
// container inside its GameData string, then every number.
void Check_DocumentTree(benchmark::State& state) {
    for (auto _ : state) {
        const auto request = nlohmann::json::parse(Body());
        const auto container = nlohmann::json::parse(request.at("GameData").get<std::string>());
        bool ok = true;
        for (const auto& [name, values] : container.items())
            for (const auto& v : values) ok = ok && v.is_number_unsigned() && v.get<unsigned>() <= 255;
        if (!ok) state.SkipWithError("the body was refused");
        benchmark::DoNotOptimize(container);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Body().size()));
}
BENCHMARK(Check_DocumentTree)->Unit(benchmark::kMicrosecond);

// The row the check is for, written by the SQLite store (WAL, synced).
void Write_SqliteRow(benchmark::State& state) {
    SetLogEnabled(false);
    char pattern[] = "/tmp/vela-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::string error;
    auto store = OpenSqliteStore(std::string(pattern) + "/store", kDefaultHistoryDepth, error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    GameDataRequest request;
    ParseGameDataRequest(Body(), RequestKind::Save, request);
    int n = 0;
    for (auto _ : state) {
        if (store->Save("svc", "device-" + std::to_string(n++ % 64), request.gameData) != StoreStatus::Ok)
            state.SkipWithError("the store failed");
    }
    store.reset();
    std::filesystem::remove_all(pattern);
}
BENCHMARK(Write_SqliteRow)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
