#pragma once
// Shared by the progress-store tests: a world on a scratch save folder with a
// character table, that can be started again like a new process on the same
// folder (a fresh world: nothing in memory survives), and the boot's calls.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/storage/file_system.h"
#include "game/content/table.h"
#include "game/core/setting.h"
#include "game/progress/data_manager.h"
#include "game/progress/progress_storage.h"
#include "tests/engine/storage/storage_test_support.h"

namespace vela::testing {

using orin::storage::test::ReadAll;
using orin::storage::test::ScratchFolder;
using orin::storage::test::WriteAll;

inline constexpr const char* kTestSalt = "progress test salt";
inline constexpr int kCharacterCount = 12;

class ProgressTest : public ::testing::Test {
protected:
    ProgressTest() { Start(); }

    // A new process on the same folder: a fresh world with the character
    // table and the storage opened (nothing read yet).
    void Start(orin::storage::FileSystem* fileSystem = nullptr, int characters = kCharacterCount) {
        m_world.reset();
        m_world = std::make_unique<orin::World>();
        errors.clear();
        m_world->SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        for (int i = 0; i < characters; ++i) {
            vela::Character c;
            c.num = i;
            c.type = 1;
            Table::Get().Character.TryAdd(c);
        }
        DataManager::InitDefaultSaveFileSetting({folder.path(), kTestSalt, fileSystem});
    }

    // The progress store's part of the boot, in its order.
    void Boot() {
        DataManager::InitLanguageSetting();
        DataManager::InitPlayerData();
        DataManager::LoadGameDataFromAutoSavedGameData();
    }

    void Restart(orin::storage::FileSystem* fileSystem = nullptr) {
        Start(fileSystem);
        Boot();
    }

    // The content's setting rows (keys and values must outlive the world).
    struct SettingRow {
        std::string_view key;
        int intValue;
        float floatValue;
    };
    void LoadSettings(std::initializer_list<SettingRow> rows) {
        int num = 1;
        for (const SettingRow& row : rows) {
            vela::SettingValue v;
            v.num = num++;
            v.key = row.key;
            v.intValue = row.intValue;
            v.floatValue = row.floatValue;
            Table::Get().SettingValue.TryAdd(v);
        }
        orin::World::Get().services().Get<Setting>().Init();
    }

    orin::storage::SaveFile& saves() { return ProgressStorage::Get().saves(); }
    std::string Path(std::string_view name) const { return folder / std::string(name); }
    bool Exists(std::string_view name) const { return std::filesystem::exists(Path(name)); }

    bool Reported(std::string_view part) const {
        for (const auto& e : errors) {
            if (e.find(part) != std::string::npos) return true;
        }
        return false;
    }

    orin::World& world() { return *m_world; }

    ScratchFolder folder;  // made before the world, removed after it
    std::vector<std::string> errors;

private:
    std::unique_ptr<orin::World> m_world;
};

}  // namespace vela::testing
