// Tickets and flags in the sealed preference store: an edited value, a value
// copied from another install and a truncated value all read as their
// defaults, so no tickets appear. The known limit is recorded too: an older
// sealed copy of the whole preference file, put back, is accepted.

#include <gtest/gtest.h>

#include "engine/storage/file_frame.h"
#include "engine/storage/secure_prefs.h"
#include "game/progress/progress_alerts.h"
#include "progress_test_support.h"

namespace vela::testing {
namespace {

using orin::storage::SecurePrefs;
using Entries = std::vector<SecurePrefs::SealedEntry>;

constexpr const char* kPrefsFile = "SecurePrefs.bytes";

Entries Read(const std::string& path) {
    const auto bytes = ReadAll(path);
    const auto frame = orin::storage::DecodeFrame(bytes, SecurePrefs::kMagic, SecurePrefs::kFormatVersion);
    EXPECT_EQ(frame.error, orin::storage::FrameError::None);
    return SecurePrefs::ParseBody(frame.body).value_or(Entries{});
}

// Written back with a correct checksum, as a player with a hex editor and
// the file format would.
void Write(const std::string& path, const Entries& entries) {
    std::filesystem::remove(path);
    WriteAll(path, orin::storage::EncodeFrame(SecurePrefs::kMagic, SecurePrefs::kFormatVersion,
                                              SecurePrefs::SerializeBody(entries)));
}

SecurePrefs::SealedEntry& Find(Entries& entries, std::string_view key) {
    for (auto& e : entries) {
        if (e.key == key) return e;
    }
    ADD_FAILURE() << "no entry " << key;
    return entries.front();
}

class TamperedPrefsTest : public ProgressTest {
protected:
    void Play(int tickets) {
        Boot();
        DataManager::AdjustTicketAmount(tickets - DataManager::GetTicketAmount());
        DataManager::TicketManagingAgreementState(true);
    }
};

TEST_F(TamperedPrefsTest, TamperedTicketsReadAsTheDefault) {
    struct Case {
        const char* name;
        std::function<void(Entries& mine, const Entries& other)> tamper;
    };
    const Case cases[] = {
        {"edited value", [](Entries& mine, const Entries&) {
             Find(mine, "UserTicketAmount").value = {0x3f, 0x42, 0x0f, 0x00};  // 999999
         }},
        {"value copied from another install", [](Entries& mine, const Entries& other) {
             Find(mine, "UserTicketAmount") = Find(const_cast<Entries&>(other), "UserTicketAmount");
         }},
        {"truncated value", [](Entries& mine, const Entries&) { Find(mine, "UserTicketAmount").value.resize(2); }},
        {"seal of another key", [](Entries& mine, const Entries&) {
             Find(mine, "UserTicketAmount").seal = Find(mine, "PlayerTicketManagingAgreementState").seal;
         }},
    };
    ScratchFolder otherInstall;
    {
        // Another install, its own key: 5000 tickets there.
        orin::World other;
        DataManager::InitDefaultSaveFileSetting({otherInstall.path(), kTestSalt, nullptr});
        DataManager::AdjustTicketAmount(4980);
    }
    const Entries other = Read(otherInstall / kPrefsFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.path());
        Start();
        Play(35);
        Entries mine = Read(Path(kPrefsFile));
        c.tamper(mine, other);
        Write(Path(kPrefsFile), mine);
        Restart();
        EXPECT_EQ(DataManager::GetTicketAmount(), 20) << "the default, not the tampered amount";
        EXPECT_TRUE(DataManager::TicketManagingAgreementState()) << "values not touched still read";
        EXPECT_TRUE(Reported("failed its seal"));
        DataManager::AdjustTicketAmount(5);
        Restart();
        EXPECT_EQ(DataManager::GetTicketAmount(), 25) << "play goes on from the default";
    }
}

TEST_F(TamperedPrefsTest, ADamagedPreferenceFileReadsAsDefaultsWithoutStoppingTheGame) {
    Play(70);
    auto bytes = ReadAll(Path(kPrefsFile));
    bytes[bytes.size() - 3] ^= 0x10;
    std::filesystem::remove(Path(kPrefsFile));
    WriteAll(Path(kPrefsFile), bytes);
    Restart();
    EXPECT_EQ(DataManager::GetTicketAmount(), 20);
    EXPECT_FALSE(DataManager::TicketManagingAgreementState());
    DataManager::AdjustTicketAmount(1);
    Restart();
    EXPECT_EQ(DataManager::GetTicketAmount(), 21);
}

// A key that is damaged or gone cannot open the values sealed with it: before
// a new key seals anything, the old values are kept aside next to the damaged
// key, and the player is told. A key that cannot be read now is not damaged:
// nothing is replaced.
TEST_F(TamperedPrefsTest, AnOldPreferenceFileIsKeptAsideBeforeANewKeySealsAnything) {
    struct Case {
        const char* name;
        std::function<void(const std::string& key)> damage;
        bool damaged;  // false: the key cannot be read, which is not damage
    };
    const Case cases[] = {
        {"a byte appended to the key",
         [](const std::string& key) {
             auto bytes = ReadAll(key);
             bytes.push_back(0);
             WriteAll(key, bytes);
         },
         true},
        {"the key cut short", [](const std::string& key) { std::filesystem::resize_file(key, 20); }, true},
        {"the key deleted", [](const std::string& key) { std::filesystem::remove(key); }, true},
        {"a folder in the key's place",
         [](const std::string& key) {
             std::filesystem::remove(key);
             std::filesystem::create_directory(key);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.path());
        Start();
        Play(35);
        const auto prefs = ReadAll(Path(kPrefsFile));
        c.damage(Path("SecurePrefs.key"));
        Restart();
        DataManager::AdjustTicketAmount(1);
        DataManager::ClearCount(4);
        ASSERT_FALSE(::testing::Test::HasFailure());
        if (c.damaged) {
            EXPECT_EQ(ReadAll(Path("SecurePrefs.bytes.damaged")), prefs) << "the old values are kept aside";
            EXPECT_TRUE(Reported("set aside"));
            EXPECT_TRUE(ProgressAlerts::Get().WasRaised(ProgressAlerts::Alert::Recovered));
            Restart();
            EXPECT_EQ(DataManager::GetTicketAmount(), 21) << "play goes on under the new key";
        } else {
            EXPECT_EQ(ReadAll(Path(kPrefsFile)), prefs) << "nothing is written over values a good key may open";
            EXPECT_FALSE(Exists("SecurePrefs.bytes.damaged"));
            EXPECT_TRUE(std::filesystem::is_directory(Path("SecurePrefs.key")));
        }
    }
}

// The known limit: a whole older file of the same install carries good seals.
TEST_F(TamperedPrefsTest, AnOlderSealedCopyOfTheWholeFileIsAccepted) {
    Play(80);
    const auto older = ReadAll(Path(kPrefsFile));
    DataManager::AdjustTicketAmount(-75);
    Restart();
    ASSERT_EQ(DataManager::GetTicketAmount(), 5);
    std::filesystem::remove(Path(kPrefsFile));
    WriteAll(Path(kPrefsFile), older);
    Restart();
    EXPECT_EQ(DataManager::GetTicketAmount(), 80);
    EXPECT_FALSE(Reported("failed its seal"));
}

}  // namespace
}  // namespace vela::testing
