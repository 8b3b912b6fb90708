// The progress store's start-up on save files whose frames are sound but
// whose contents are anything: keys of the wrong type, records of another
// shape, odd ids and huge lists. The input is two save bodies (the first two bytes,
// little endian, give the first one's length), framed as "AutoSavedGameData.bytes" and
// "CollectableItemData.bytes". Start-up must load, answer and save without a
// crash, and what it loads must keep the store's rules.
//
// Every input writes real files; on a memory folder it runs some twenty times faster:
//   TMPDIR=/dev/shm fuzz_progress_load -max_total_time=60 fuzz/progress/corpus

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/world.h"
#include "engine/storage/file_frame.h"
#include "engine/storage/save_file.h"
#include "game/content/table.h"
#include "game/progress/data_manager.h"

namespace {

using vela::DataManager;

constexpr int kCharacters = 8;

const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vela-fuzz-progress.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }();
    return folder;
}

void Put(std::string_view name, orin::storage::ByteView body) {
    const auto bytes = orin::storage::EncodeFrame(orin::storage::SaveFile::kMagic,
                                                  orin::storage::SaveFile::kFormatVersion, body);
    std::ofstream out(Folder() + "/" + std::string(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
    const std::size_t split = std::min<std::size_t>(size - 2, static_cast<std::size_t>(data[0] | (data[1] << 8)));
    Put(DataManager::AUTO_SAVED_GAME_DATA, orin::storage::ByteView(data + 2, split));
    Put(DataManager::COLLECTABLE_ITEM_DATA, orin::storage::ByteView(data + 2 + split, size - 2 - split));

    orin::World world;
    world.SetErrorSink([](std::string_view) {});
    for (int i = 0; i < kCharacters; ++i) {
        vela::Character c;
        c.num = i;
        vela::Table::Get().Character.TryAdd(c);
    }
    DataManager::InitDefaultSaveFileSetting({Folder(), "fuzz salt", nullptr});
    DataManager::InitPlayerData();
    DataManager::LoadGameDataFromAutoSavedGameData();

    if (DataManager::Id() == 0 || DataManager::TimeLineChatID() < DataManager::Id()) std::abort();
    if (DataManager::CharacterList().size() < static_cast<std::size_t>(kCharacters)) std::abort();
    std::vector<vela::SavedChatData> log;
    DataManager::LoadChatData(log);
    for (const auto& e : log) {
        if (e.id / 10000000 != DataManager::Chapter()) std::abort();
    }
    if (!log.empty() && log.back().id == DataManager::Id()) std::abort();
    (void)DataManager::BackGroundImg();
    (void)DataManager::GetBackgroundMusicHistory();
    (void)DataManager::GetCharacterInfoAddList();
    for (int i = -1; i <= kCharacters; ++i) {
        (void)DataManager::GetCharacterStat(i);
        (void)DataManager::GetCharacterActivate(i);
        (void)DataManager::GetAchievementState(i);
        (void)DataManager::GetEventContains(i);
    }
    DataManager::AdjustCharacterStat(1, 5);
    DataManager::SetEventContains(3);
    DataManager::SaveGameDataToAutoSavedGameData();
    // A save over a sound file leaves it sound, and the position reads back.
    auto& saves = vela::ProgressStorage::Get().saves();
    if (saves.Probe(DataManager::AUTO_SAVED_GAME_DATA) != orin::storage::FileState::Sound) std::abort();
    if (saves.GetInt(DataManager::AUTO_SAVED_GAME_DATA, "ChatID") != DataManager::Id()) std::abort();
    return 0;
}
