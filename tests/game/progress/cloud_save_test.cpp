// The raw files the cloud save moves: what an upload takes, and a download
// that is checked before it replaces anything, with the current files kept
// in the backups.

#include <gtest/gtest.h>

#include "progress_test_support.h"

namespace vela::testing {
namespace {

using Result = DataManager::DownloadApplyResult;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kMain = DataManager::AUTO_SAVED_GAME_DATA;
constexpr std::string_view kCollect = DataManager::COLLECTABLE_ITEM_DATA;

class CloudSaveTest : public ProgressTest {
protected:
    // The upload of another device that reached chapter 3, with an
    // achievement or (`notesOnly`) with nothing collected but the flag of a
    // character note it has not opened yet.
    GameDataContainer OtherDevice(bool notesOnly = false) {
        ScratchFolder other;
        orin::World world;
        for (int i = 0; i < kCharacterCount; ++i) {
            vela::Character c;
            c.num = i;
            Table::Get().Character.TryAdd(c);
        }
        DataManager::InitDefaultSaveFileSetting({other.path(), kTestSalt, nullptr});
        DataManager::InitPlayerData();
        DataManager::LoadGameDataFromAutoSavedGameData();
        DataManager::Id(30000250);
        DataManager::SetCharacterUnLock(2);
        DataManager::SetEventContains(77);
        if (notesOnly) {
            DataManager::CharacterInfoUpdated(true);
        } else {
            DataManager::SetAchievementState(5, true);
        }
        DataManager::SaveGameDataToAutoSavedGameData();
        return DataManager::GenerateUploadSaveData();
    }

    void PlayHere() {
        Boot();
        DataManager::Id(10000300);
        DataManager::SetRouteState(1, true);
        DataManager::SaveGameDataToAutoSavedGameData();
        m_main = ReadAll(Path(kMain));
        m_collect = ReadAll(Path(kCollect));
    }

    void ExpectUnchanged() {
        EXPECT_EQ(ReadAll(Path(kMain)), m_main);
        EXPECT_EQ(ReadAll(Path(kCollect)), m_collect);
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            EXPECT_EQ(entry.path().string().find(".download"), std::string::npos) << entry.path();
        }
    }

    Bytes m_main, m_collect;
};

TEST_F(CloudSaveTest, AnUploadHoldsTheFilesThatExistAsTheyAreOnDisk) {
    Boot();
    GameDataContainer none = DataManager::GenerateUploadSaveData();
    EXPECT_FALSE(none.autoSavedData || none.collectibleItemData || none.chapterInitialData);
    DataManager::SetEventContains(3);
    GameDataContainer one = DataManager::GenerateUploadSaveData();
    ASSERT_TRUE(one.autoSavedData);
    EXPECT_EQ(*one.autoSavedData, ReadAll(Path(kMain)));
    EXPECT_FALSE(one.collectibleItemData);
}

TEST_F(CloudSaveTest, ADownloadReplacesBothFilesAndKeepsTheCurrentOnesAsBackups) {
    const GameDataContainer download = OtherDevice();
    PlayHere();
    EXPECT_EQ(DataManager::ApplyDownloadedSaveData(download), Result::Applied);
    EXPECT_EQ(ReadAll(Path(kMain)), *download.autoSavedData);
    EXPECT_EQ(ReadAll(Path(kCollect)), *download.collectibleItemData);
    EXPECT_EQ(ReadAll(Path(DataManager::BackupFileName(kMain, 1))), m_main);
    EXPECT_EQ(ReadAll(Path(DataManager::BackupFileName(kCollect, 1))), m_collect);
    DataManager::LoadGameDataFromAutoSavedGameData();
    EXPECT_EQ(DataManager::Id(), 30000250);
    EXPECT_TRUE(DataManager::GetCharacterState(2));
    EXPECT_TRUE(DataManager::GetEventContains(77));
    EXPECT_TRUE(DataManager::GetAchievementState(5));
    EXPECT_FALSE(DataManager::GetRouteState(1));
}

TEST_F(CloudSaveTest, ABadPayloadReplacesNothing) {
    const GameDataContainer good = OtherDevice();
    struct Case {
        const char* name;
        std::function<void(GameDataContainer&)> spoil;
    };
    const Case cases[] = {
        {"progress file cut short", [](GameDataContainer& d) { d.autoSavedData->resize(d.autoSavedData->size() - 4); }},
        {"collectibles file with a flipped byte", [](GameDataContainer& d) { (*d.collectibleItemData)[60] ^= 0x01; }},
        {"not a save file at all", [](GameDataContainer& d) { d.autoSavedData = Bytes{'{', '}', '\n'}; }},
    };
    PlayHere();
    for (const Case& c : cases) {
        GameDataContainer download = good;
        c.spoil(download);
        EXPECT_EQ(DataManager::ApplyDownloadedSaveData(download), Result::DamagedPayload) << c.name;
        ExpectUnchanged();
    }
}

TEST_F(CloudSaveTest, AnEmptyCollectiblesArrayPutsAFreshFileInPlaceNeverHalfOfEachDevice) {
    // The uploader had no collectibles file yet: this device's unlocks must
    // not stay beside the other device's progress.
    GameDataContainer download = OtherDevice();
    PlayHere();
    download.collectibleItemData = Bytes{};
    download.chapterInitialData = Bytes{1, 2, 3};  // ignored
    EXPECT_EQ(DataManager::ApplyDownloadedSaveData(download), Result::Applied);
    EXPECT_EQ(ReadAll(Path(kMain)), *download.autoSavedData);
    EXPECT_EQ(ReadAll(Path(DataManager::BackupFileName(kCollect, 1))), m_collect);
    DataManager::LoadGameDataFromAutoSavedGameData();
    EXPECT_EQ(DataManager::Id(), 30000250);
    EXPECT_FALSE(DataManager::GetRouteState(1));
    EXPECT_FALSE(DataManager::GetAchievementState(5));
}

TEST_F(CloudSaveTest, APayloadWithoutItsProgressFileOrWithTheFilesSwappedIsRefused) {
    const GameDataContainer good = OtherDevice();
    PlayHere();
    GameDataContainer noProgress = good;
    noProgress.autoSavedData = Bytes{};
    GameDataContainer swapped = good;
    std::swap(swapped.autoSavedData, swapped.collectibleItemData);
    // Its collectibles file alone, sent as the progress file.
    GameDataContainer notesAsProgress = OtherDevice(true);
    ASSERT_EQ(DataManager::CheckDownloadedSaveData(notesAsProgress), Result::Applied) << "sound as it was sent";
    notesAsProgress.autoSavedData = notesAsProgress.collectibleItemData;
    notesAsProgress.collectibleItemData = Bytes{};
    for (const GameDataContainer* download : {&noProgress, &swapped, &notesAsProgress}) {
        std::string why;
        EXPECT_EQ(DataManager::CheckDownloadedSaveData(*download, &why), Result::DamagedPayload);
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(DataManager::ApplyDownloadedSaveData(*download), Result::DamagedPayload);
        ExpectUnchanged();
    }
}

TEST_F(CloudSaveTest, AnUploadRefusesADamagedOrMissingProgressFile) {
    Boot();
    EXPECT_EQ(DataManager::ReadUploadSaveData().refusal, DataManager::UploadRefusal::NotSaved);
    DataManager::SetEventContains(3);
    DataManager::UploadSaveData fresh = DataManager::ReadUploadSaveData();
    EXPECT_EQ(fresh.refusal, DataManager::UploadRefusal::None);
    EXPECT_FALSE(fresh.data.collectibleItemData);  // a fresh install has none: sent as an empty array
    Bytes damaged = ReadAll(Path(kMain));
    damaged[damaged.size() / 2] ^= 0x20;
    WriteAll(Path(kMain), damaged);
    const DataManager::UploadSaveData refused = DataManager::ReadUploadSaveData();
    EXPECT_EQ(refused.refusal, DataManager::UploadRefusal::Damaged);
    EXPECT_NE(refused.reason.find(std::string(kMain)), std::string::npos);
}

// The machine's file system, except that putting a download in place under
// one chosen name fails (a full or failing device in the middle of the move).
class FailingMove : public orin::storage::test::PassThroughFileSystem {
    using Status = orin::storage::Status;

public:
    explicit FailingMove(std::string target) : m_target(std::move(target)) {}
    Status Rename(const std::string& from, const std::string& to) override {
        if (from.ends_with(".download") && to.ends_with("/" + m_target)) {
            return Status(orin::storage::StatusCode::IoError, "no space left on device");
        }
        return Real().Rename(from, to);
    }

private:
    std::string m_target;
};

TEST_F(CloudSaveTest, ADownloadThatCannotBePutInPlaceWholeIsTakenBack) {
    // The progress file is moved in first; when the collectibles file then
    // cannot be, the device's own pair must stay as it was, never half of each.
    const GameDataContainer download = OtherDevice();
    PlayHere();
    FailingMove failing{std::string(kCollect)};
    Restart(&failing);
    EXPECT_EQ(DataManager::ApplyDownloadedSaveData(download), Result::WriteFailed);
    ExpectUnchanged();
    EXPECT_TRUE(Reported("was not put in place: no space left on device"));
    DataManager::LoadGameDataFromAutoSavedGameData();
    EXPECT_EQ(DataManager::Id(), 10000300);
    EXPECT_TRUE(DataManager::GetRouteState(1));

    // With the device well again the same download goes in whole.
    Restart();
    EXPECT_EQ(DataManager::ApplyDownloadedSaveData(download), Result::Applied);
    EXPECT_EQ(ReadAll(Path(kMain)), *download.autoSavedData);
    EXPECT_EQ(ReadAll(Path(kCollect)), *download.collectibleItemData);
}

}  // namespace
}  // namespace vela::testing
