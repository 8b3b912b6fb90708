// The cloud save as the player meets it on the settings sheet, against a
// scripted game-data server on loopback TLS: the question, the waiting box
// and the result; a download written only when its success box is
// confirmed; and every answer a sound server never gives (not JSON, wrong
// types, a 500, a redirect, a huge or a slow body) leaving the save folder
// byte for byte as it was.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <memory>
#include <mutex>
#include <string>

#include "engine/platform/platform.h"
#include "game/progress/cloud_save_json.h"
#include "game/progress/user_game_data_container.h"
#include "game/util/format.h"
#include "settings_fixture.h"

namespace vela::settings_test {
namespace {

class CloudSaveDialogue : public SettingsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(BootSample()) << Errors();
        std::filesystem::create_directories(TlsFolder());
        server = std::make_unique<ScriptedServer>(TlsFolder());
        // A slow server must not hold a test for long.
        orin::net::Settings().totalTimeoutMs = 2000;
    }
    void TearDown() override {
        server.reset();
        std::filesystem::remove_all(TlsFolder());
    }
    std::filesystem::path TlsFolder() const { return saveDir.parent_path() / (saveDir.filename().string() + "-tls"); }

    // The scripted server answers every request with `answer`.
    void Serve(ScriptedServer::Answer answer) {
        ASSERT_TRUE(server->Start(std::move(answer)));
        ConfigureServer(server->Url(), secrets, server->CaFile());
    }
    static ScriptedServer::Answer Json(int status, std::string body) {
        return [status, body](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        };
    }

    // Save: the question, yes, and the result box.
    std::string CloudSave() {
        Sheet()->SaveGameData();
        Frames(1);
        EXPECT_EQ(BoxText(), Lang(UserGameDataStorage::TXT_SAVE_ASK));
        EXPECT_TRUE(Answer(0));
        EXPECT_TRUE(WaitReal([&] { return BoxText() != Lang(UserGameDataStorage::TXT_WAITING); }));
        return BoxText();
    }
    // Load: the question, yes, and the result box (not answered).
    std::string CloudLoad() {
        Sheet()->LoadGameData();
        Frames(1);
        EXPECT_EQ(BoxText(), Lang(UserGameDataStorage::TXT_LOAD_ASK));
        EXPECT_TRUE(Answer(0));
        EXPECT_TRUE(WaitReal([&] { return BoxText() != Lang(UserGameDataStorage::TXT_WAITING); }));
        return BoxText();
    }
    std::string Failed(int text, const std::string& reason) { return util::Format(Lang(text), reason); }

    // The game data of another device: this device's files with chapter 2's
    // position, as its upload would hold them.
    std::string OtherDeviceGameData() {
        const int id = DataManager::Id();
        DataManager::Id(20000100);
        DataManager::SaveGameDataToAutoSavedGameData();
        GameDataContainer data = DataManager::ReadUploadSaveData().data;
        DataManager::Id(id);
        DataManager::SaveGameDataToAutoSavedGameData();
        return CloudSaveJson::ToJson(data);
    }
    static std::string LoadAnswer(const std::string& gameData) {
        return nlohmann::json{{"ResultCode", 0}, {"Description", ""}, {"GameData", gameData}}.dump();
    }

    ServiceSecrets secrets;
    std::unique_ptr<ScriptedServer> server;
};

TEST_F(CloudSaveDialogue, ASaveSavesHereFirstThenUploadsBothFilesAsTheServerReadsThem) {
    Serve(Json(200, R"({"ResultCode":0,"Description":"","GameData":""})"));
    ASSERT_TRUE(OpenSheet());
    DataManager::Id(10000300);  // not yet on disk: the save before the upload writes it
    EXPECT_EQ(CloudSave(), Lang(UserGameDataStorage::TXT_SAVE_DONE));
    ASSERT_EQ(server->Bodies().size(), 1u);
    EXPECT_EQ(server->Paths()[0], "/v1/userGameData/save/");
    EXPECT_EQ(server->ContentTypes()[0], "application/json");
    const nlohmann::json request = nlohmann::json::parse(server->Bodies()[0]);
    EXPECT_EQ(request["GameServiceId"], secrets.gameServiceId);
    EXPECT_EQ(request["AppUUID"], orin::platform::Platform::Current().deviceUniqueIdentifier());
    EXPECT_EQ(request["Key"], Encryption::Encrypt(secrets.gameServiceId, secrets.innerKey));
    EXPECT_EQ(request["KeyID"], 11);
    const auto data = CloudSaveJson::ParseGameDataContainer(request["GameData"].get<std::string>(), 1 << 22);
    ASSERT_TRUE(data);
    EXPECT_EQ(*data->autoSavedData, SaveFiles()[std::string(DataManager::AUTO_SAVED_GAME_DATA)]);
    EXPECT_TRUE(data->chapterInitialData && data->chapterInitialData->empty());
    // A fresh install has no collectibles file yet: an empty array.
    if (!SaveFiles().contains(std::string(DataManager::COLLECTABLE_ITEM_DATA))) {
        EXPECT_TRUE(data->collectibleItemData && data->collectibleItemData->empty());
    }
    EXPECT_TRUE(Answer(0));
    EXPECT_EQ(Box(), nullptr);
}

TEST_F(CloudSaveDialogue, AServerRefusalNamesItsCodeAndTheWaitingBoxIgnoresTheBackKey) {
    Serve([this](const httplib::Request&, httplib::Response& res) {
        server->loopback().WaitForRelease(std::chrono::milliseconds(1500));
        res.set_content(R"({"ResultCode":1,"Description":"EmptyGameData"})", "application/json");
    });
    ASSERT_TRUE(OpenSheet());
    Sheet()->SaveGameData();
    Frames(1);
    ASSERT_TRUE(Answer(0));
    EXPECT_EQ(BoxText(), Lang(UserGameDataStorage::TXT_WAITING));
    PressBack();
    EXPECT_EQ(BoxText(), Lang(UserGameDataStorage::TXT_WAITING)) << "the exchange runs to its end";
    EXPECT_TRUE(Sheet()->IsShown());
    // A second exchange is refused while one is under way.
    Sheet()->LoadGameData();
    Frames(1);
    EXPECT_EQ(BoxText(), Lang(UserGameDataStorage::TXT_WAITING));
    server->loopback().Release();
    ASSERT_TRUE(WaitForBoxReal(Failed(UserGameDataStorage::TXT_SAVE_FAILED, "EmptyGameData")));
    EXPECT_EQ(server->Bodies().size(), 1u);
}

TEST_F(CloudSaveDialogue, ADownloadIsWrittenOnlyWhenItsSuccessBoxIsConfirmed) {
    const std::string other = OtherDeviceGameData();
    Serve(Json(200, LoadAnswer(other)));
    ASSERT_TRUE(OpenSheet());
    const auto before = SaveFolder();

    // No on the question: nothing is asked of the server, nothing changes.
    Sheet()->LoadGameData();
    Frames(1);
    ASSERT_EQ(BoxText(), Lang(UserGameDataStorage::TXT_LOAD_ASK));
    ASSERT_TRUE(Answer(1));
    EXPECT_EQ(Box(), nullptr);
    EXPECT_TRUE(server->Bodies().empty());
    EXPECT_EQ(SaveFolder(), before);

    // The success box alone writes nothing.
    EXPECT_EQ(CloudLoad(), Lang(UserGameDataStorage::TXT_LOAD_DONE));
    EXPECT_EQ(server->Paths().back(), "/v1/userGameData/load/");
    EXPECT_EQ(SaveFolder(), before);
    // Confirmed: the files are replaced and the game restarts on them.
    ASSERT_TRUE(Answer(0));
    EXPECT_EQ(DataManager::Id(), 20000100);
    EXPECT_FALSE(DataManager::enableSaveGameData()) << "no save between the download and the new game screen";
    ASSERT_TRUE(StepUntil([&] { return InGame() && DataManager::Chapter() == 2; }, 15.0)) << Errors();
    EXPECT_TRUE(DataManager::enableSaveGameData());
}

TEST_F(CloudSaveDialogue, HostileAnswersLeaveTheSaveFolderByteForByte) {
    // Shared with the server's thread, which may outlive the test body.
    struct Script {
        std::mutex mutex;
        std::string mode;
        std::string sound;
    };
    auto script = std::make_shared<Script>();
    script->sound = OtherDeviceGameData();
    orin::net::testing::LoopbackServer* loopback = &server->loopback();
    Serve([script, loopback](const httplib::Request&, httplib::Response& res) {
        std::string mode, sound;
        {
            std::lock_guard<std::mutex> lock(script->mutex);
            mode = script->mode;
            sound = script->sound;
        }
        if (mode == "not json") {
            res.set_content("<html><body>502 Bad Gateway</body></html>", "text/html");
        } else if (mode == "wrong types") {
            res.set_content(R"({"ResultCode":"0","GameData":[1,2,3]})", "application/json");
        } else if (mode == "game data not a container") {
            res.set_content(LoadAnswer(R"({"autoSavedData":[1,2,300]})"), "application/json");
        } else if (mode == "game data of no save file") {
            res.set_content(LoadAnswer(R"({"autoSavedData":[1,2,3],"chapterInitialData":[],"collectibleItemData":[]})"),
                            "application/json");
        } else if (mode == "both arrays empty") {
            res.set_content(LoadAnswer(R"({"autoSavedData":[],"chapterInitialData":[],"collectibleItemData":[]})"),
                            "application/json");
        } else if (mode == "server error") {
            res.status = 500;
            res.set_content(LoadAnswer(sound), "application/json");
        } else if (mode == "redirect") {
            res.status = 302;
            res.set_header("Location", "/v1/userGameData/elsewhere/");
        } else if (mode == "huge body") {
            // Its length goes out first and the body a piece at a time, as a
            // real oversized answer would arrive: the game must refuse it by
            // its length, however slowly the machine makes the rest.
            res.set_content_provider(
                UserGameDataContainer::MAX_RESPONSE_BYTES + 1024, "application/json",
                [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    static const std::string piece(64 * 1024, ' ');
                    (void)offset;
                    return sink.write(piece.data(), std::min(length, piece.size()));
                });
        } else if (mode == "slow") {
            loopback->WaitForRelease(std::chrono::milliseconds(4000));
            res.set_content(LoadAnswer(sound), "application/json");
        }
    });
    ASSERT_TRUE(OpenSheet());
    const auto before = SaveFolder();
    struct Case {
        const char* mode;
        std::string shown;
    };
    const std::string response = "RESPONSE_ERROR";
    const Case cases[] = {
        {"not json", Failed(UserGameDataStorage::TXT_LOAD_FAILED, response)},
        {"wrong types", Failed(UserGameDataStorage::TXT_LOAD_FAILED, response)},
        {"game data not a container", Failed(UserGameDataStorage::TXT_LOAD_FAILED, response)},
        {"game data of no save file",
         Failed(UserGameDataStorage::TXT_LOAD_FAILED, Lang(UserGameDataStorage::TXT_DOWNLOAD_DAMAGED))},
        {"both arrays empty", Failed(UserGameDataStorage::TXT_LOAD_FAILED, "EmptyGameData")},
        {"server error", Failed(UserGameDataStorage::TXT_LOAD_FAILED, "HTTP_ERROR")},
        {"redirect", Failed(UserGameDataStorage::TXT_LOAD_FAILED, response)},
        {"huge body", Failed(UserGameDataStorage::TXT_LOAD_FAILED, response)},
        {"slow", Failed(UserGameDataStorage::TXT_LOAD_FAILED, "NETWORK_ERROR")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        {
            std::lock_guard<std::mutex> lock(script->mutex);
            script->mode = c.mode;
        }
        EXPECT_EQ(CloudLoad(), c.shown);
        ASSERT_TRUE(Answer(0));
        EXPECT_EQ(Box(), nullptr);
        EXPECT_EQ(SaveFolder(), before);
        EXPECT_TRUE(InGame());
    }
    server->loopback().Release();
    EXPECT_TRUE(DataManager::enableSaveGameData());
}

TEST_F(CloudSaveDialogue, KeySettingsThatDoNotOpenEndAsALocalRefusalWithoutARequest) {
    Serve(Json(200, R"({"ResultCode":0})"));
    secrets.password = "wrong!";
    ServiceSecrets real;
    // The key text is the real one; the password in the settings is not its own.
    GameConfig::Get() = GameConfig::Parse("{\"dataServerUrl\": \"" + server->Url() + "\", \"dataServerServiceId\": \"" +
                                              real.gameServiceId + "\", \"dataServerKeyText\": \"" + real.KeyText() +
                                              "\", \"dataServerPassword\": \"wrong!\", \"dataServerCaFile\": \"" +
                                              server->CaFile() + "\"}",
                                          saveDir);
    ASSERT_TRUE(OpenSheet());
    EXPECT_EQ(CloudSave(),
              Failed(UserGameDataStorage::TXT_SAVE_FAILED, Lang(UserGameDataStorage::TXT_SETTINGS_INVALID)));
    ASSERT_TRUE(Answer(0));
    EXPECT_EQ(CloudLoad(),
              Failed(UserGameDataStorage::TXT_LOAD_FAILED, Lang(UserGameDataStorage::TXT_SETTINGS_INVALID)));
    EXPECT_TRUE(server->Bodies().empty());
}

TEST_F(CloudSaveDialogue, ADamagedSaveFileIsNeverUploaded) {
    Serve(Json(200, R"({"ResultCode":0})"));
    ASSERT_TRUE(OpenSheet());
    // The collectibles file rots on the disk; the save before the upload
    // writes only the progress file.
    DataManager::SetAchievementState(2000, true);
    const std::filesystem::path collect = saveDir / DataManager::COLLECTABLE_ITEM_DATA;
    ASSERT_TRUE(std::filesystem::exists(collect));
    {
        std::fstream f(collect, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.put('\x7f');
    }
    EXPECT_EQ(CloudSave(),
              Failed(UserGameDataStorage::TXT_SAVE_FAILED, Lang(UserGameDataStorage::TXT_UPLOAD_DAMAGED)));
    EXPECT_TRUE(server->Bodies().empty());
}

TEST_F(CloudSaveDialogue, AnotherDevicesTransferIdIsCheckedThenCarriedByTheLoad) {
    Serve(Json(200, R"({"ResultCode":1,"Description":"EmptyGameData"})"));
    ASSERT_TRUE(OpenSheet());
    SettingUIComponent* sheet = Sheet();
    orin::ui::InputField* field = sheet->transferIdField.Get();
    ASSERT_NE(field, nullptr);
    sheet->LoadOtherDeviceGameData();  // the field is empty
    Frames(1);
    EXPECT_EQ(BoxText(), Lang(SettingUIComponent::TXT_TRANSFER_ID_INVALID));
    ASSERT_TRUE(Answer(0));
    field->SetTextWithoutNotify(std::string(200, 'a'));
    EXPECT_EQ(field->text().size(), UserGameDataStorage::MAX_TRANSFER_ID_LENGTH) << "the field takes no more";
    field->SetTextWithoutNotify("");
    EXPECT_TRUE(UserGameDataStorage::IsTransferId(std::string(128, 'a')));
    EXPECT_FALSE(UserGameDataStorage::IsTransferId(std::string(129, 'a')));
    EXPECT_FALSE(UserGameDataStorage::IsTransferId("with space"));
    EXPECT_FALSE(UserGameDataStorage::IsTransferId("tab\there"));

    // Typed like a player: a tap gives the field the keyboard.
    ScrollIntoView(*field->gameObject());
    Tap(field->gameObject()->GetComponent<orin::ui::RectTransform>()->worldCenter());
    ASSERT_TRUE(field->isFocused());
    world.input().PushText("old-phone 42");  // the blank is not taken
    Frames(1);
    world.input().PushTextKey(orin::TextEvent::Kind::Backspace);
    world.input().PushTextKey(orin::TextEvent::Kind::Enter);
    Frames(1);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), "old-phone4");
    sheet->LoadOtherDeviceGameData();
    Frames(1);
    EXPECT_NE(BoxText().find(util::Format(Lang(UserGameDataStorage::TXT_TRANSFER_ID_LINE), "old-phone4")),
              std::string::npos);
    ASSERT_TRUE(Answer(0));
    ASSERT_TRUE(WaitForBoxReal(Failed(UserGameDataStorage::TXT_LOAD_FAILED, "EmptyGameData")));
    EXPECT_EQ(nlohmann::json::parse(server->Bodies().back())["AppUUID"], "old-phone4");
}

}  // namespace
}  // namespace vela::settings_test
