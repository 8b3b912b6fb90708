// The save point against its floor: the same bytes written once with
// write + fsync + rename. Run from the release preset; compare the medians:
//   bench_storage --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/save_file.h"

namespace {

struct ChatEntry {
    int id = 0;
    float height = 0.0f;
    bool isNameCell = false;
};
struct Character {
    int stat = 0;
    bool isUnlocked = false;
    bool relocked = false;
};

}  // namespace

template <>
struct orin::storage::RecordShape<ChatEntry> {
    static constexpr std::string_view kName = "SavedChatData";
    static void Fields(auto& r, auto& field) {
        field("id", r.id);
        field("height", r.height);
        field("isNameCell", r.isNameCell);
    }
};
template <>
struct orin::storage::RecordShape<Character> {
    static constexpr std::string_view kName = "CharacterData";
    static void Fields(auto& r, auto& field) {
        field("stat", r.stat);
        field("isUnlocked", r.isUnlocked);
        field("relocked", r.relocked);
    }
};

namespace {

using orin::storage::SaveDocument;
using orin::storage::SaveFile;

constexpr const char* kMain = "AutoSavedGameData.bytes";
constexpr int kChatEntries = 2000;

class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vela-bench-storage.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        m_path = pattern;
    }
    ~BenchFolder() { std::filesystem::remove_all(m_path); }
    std::string path() const { return m_path; }

private:
    std::string m_path;
};

const std::vector<ChatEntry>& ChatLog() {
    static const std::vector<ChatEntry> log = [] {
        std::vector<ChatEntry> l;
        for (int i = 0; i < kChatEntries; ++i) l.push_back({20000100 + i, 96.0f + static_cast<float>(i % 9), i % 4 == 0});
        return l;
    }();
    return log;
}

void FillSavePoint(SaveDocument& doc, int iteration) {
    doc.Set("ChatID", 20000100 + iteration);
    doc.Set("TimeLineChatID", 20000100 + iteration);
    doc.Set("RouteId", 4000);
    doc.SetRecords("CharactersData", std::vector<Character>(24, Character{50, true, false}));
    doc.Set("BackGroundImg", std::string("bg_default_00"));
    doc.SetRecords("ChatDataList", ChatLog());
}

std::string Backup(int n) { return "AutoSavedGameData.bak" + std::to_string(n); }

orin::storage::Status Rotate(SaveFile& save) {
    SaveFile::FolderSyncBatch batch(save);
    (void)save.DeleteFile(Backup(3));
    if (save.FileExists(Backup(2))) (void)save.RenameFile(Backup(2), Backup(3));
    if (save.FileExists(Backup(1))) (void)save.RenameFile(Backup(1), Backup(2));
    (void)save.CopyFile(kMain, Backup(1));
    return batch.Finish();
}

orin::storage::Status WriteFloor(const std::string& folder, const orin::storage::Bytes& bytes) {
    const std::string temporary = folder + "/floor.tmp";
    const std::string target = folder + "/floor.bytes";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
        return {orin::storage::StatusCode::IoError, "floor write failed"};
    }
    return orin::storage::Status::Ok();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Position, characters, picture and a 2,000-entry chat log in one write, then
// three backups rotated, in one folder-sync batch as the game's save point
// makes them.
void BM_SavePointWithRotation(benchmark::State& state) {
    BenchFolder folder;
    SaveFile save(folder.path());
    int iteration = 0;
    for (auto _ : state) {
        ++iteration;
        SaveFile::FolderSyncBatch batch(save);
        if (!save.Update(kMain, [&](SaveDocument& doc) { FillSavePoint(doc, iteration); }).ok() ||
            !Rotate(save).ok() || !batch.Finish().ok()) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(save.ReadBytes(kMain)->size());
}
BENCHMARK(BM_SavePointWithRotation)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One event key added to the same file (a story event during play).
void BM_SetEventInALargeSaveFile(benchmark::State& state) {
    BenchFolder folder;
    SaveFile save(folder.path());
    (void)save.Update(kMain, [&](SaveDocument& doc) { FillSavePoint(doc, 0); });
    int id = 0;
    for (auto _ : state) {
        ++id;
        if (!save.SetInt(kMain, "EventsData_" + std::to_string(id), id).ok()) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_SetEventInALargeSaveFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor: the same bytes, written once, synced and renamed into place.
void BM_FloorWriteFsyncRename(benchmark::State& state) {
    BenchFolder folder;
    SaveDocument doc;
    FillSavePoint(doc, 1);
    const orin::storage::Bytes bytes = SaveFile::EncodeFile(doc);
    for (auto _ : state) {
        if (!WriteFloor(folder.path(), bytes).ok()) {
            state.SkipWithError("floor write failed");
            break;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_FloorWriteFsyncRename)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The save point and its floor in turn, so both see the same disk load (a
// shared machine makes fsync times swing by several times). The ratio is
// that of the medians.
void BM_SavePointVersusFloor(benchmark::State& state) {
    BenchFolder folder;
    SaveFile save(folder.path());
    std::vector<double> savePoint, floor;
    int iteration = 0;
    for (auto _ : state) {
        ++iteration;
        const auto t0 = std::chrono::steady_clock::now();
        SaveFile::FolderSyncBatch batch(save);
        const bool saved =
            save.Update(kMain, [&](SaveDocument& doc) { FillSavePoint(doc, iteration); }).ok() &&
            Rotate(save).ok() && batch.Finish().ok();
        const auto t1 = std::chrono::steady_clock::now();
        const auto bytes = save.ReadBytes(kMain);
        const auto t2 = std::chrono::steady_clock::now();
        const bool floored = bytes && WriteFloor(folder.path(), *bytes).ok();
        const auto t3 = std::chrono::steady_clock::now();
        if (!saved || !floored) {
            state.SkipWithError("write failed");
            break;
        }
        savePoint.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        floor.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["save_us"] = Median(savePoint);
    state.counters["floor_us"] = Median(floor);
    state.counters["ratio"] = Median(savePoint) / Median(floor);
}
BENCHMARK(BM_SavePointVersusFloor)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400);

// The CPU part of a save point: building, encoding and checksumming the file.
void BM_EncodeSavePoint(benchmark::State& state) {
    int iteration = 0;
    for (auto _ : state) {
        SaveDocument doc;
        FillSavePoint(doc, ++iteration);
        benchmark::DoNotOptimize(SaveFile::EncodeFile(doc));
    }
}
BENCHMARK(BM_EncodeSavePoint)->Unit(benchmark::kMicrosecond);

// Reading the chat log back (the game screen's restore).
void BM_ReadChatLogFromAFreshSerializer(benchmark::State& state) {
    BenchFolder folder;
    {
        SaveFile save(folder.path());
        (void)save.Update(kMain, [&](SaveDocument& doc) { FillSavePoint(doc, 0); });
    }
    for (auto _ : state) {
        SaveFile save(folder.path());
        benchmark::DoNotOptimize(save.GetRecords<ChatEntry>(kMain, "ChatDataList"));
    }
}
BENCHMARK(BM_ReadChatLogFromAFreshSerializer)->Unit(benchmark::kMicrosecond);

}  // namespace
