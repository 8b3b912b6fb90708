// The cloud save of the settings sheet against the real reference server:
// an upload and its download on this device, the move of a fresh install's
// progress (no collectibles file yet) by its transfer id,
// and the server's own refusals (a device that never saved, a key it does
// not know) shown with their codes and leaving the save files as they were.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "engine/platform/platform.h"
#include "game/progress/cloud_save_json.h"
#include "game/util/format.h"
#include "tests/game/settings/settings_fixture.h"

// Handed to posix_spawn below, so the server inherits the test's environment.
extern char** environ;

namespace vela::settings_test {
namespace {

// Runs the server program with `args` and answers its standard output.
std::string RunServerCommand(const std::string& args) {
    std::string out;
    // popen goes through the shell, so args may hold redirections, as the dev-cert call below
    // does.
    if (std::FILE* pipe = ::popen((std::string(VELA_SERVER_PROGRAM) + " " + args).c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// vela-server on 127.0.0.1 and a free port, from a folder of its own with a
// development certificate, fresh secrets and a SQLite store.
class ReferenceServer {
public:
    explicit ReferenceServer(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    // Also runs when an assertion ends a test early, so no server process outlives its fixture.
    ~ReferenceServer() { Stop(); }

    // Makes certificate and secrets, writes the configuration, starts the process and waits for
    // its port. On false, error says which step failed; a server that is still running then is
    // ended by Stop.
    bool Start(std::string& error) {
        std::filesystem::create_directories(m_folder / "data");
        const std::string certs = (m_folder / "certs").string();
        RunServerCommand("dev-cert --out " + certs + " --name 127.0.0.1 > /dev/null");
        m_caFile = certs + "/dev-ca.pem";
        // The false turns parse exceptions off: unreadable output gives a discarded value, which
        // must be checked before the fields are read below.
        const auto secrets = nlohmann::json::parse(RunServerCommand("make-secrets"), nullptr, false);
        if (secrets.is_discarded() || !std::filesystem::exists(m_caFile)) {
            error = "vela-server made no certificate or secrets";
            return false;
        }
        m_secrets.gameServiceId = secrets["gameServiceId"];
        m_keyText = secrets["keyText"];
        m_secrets.password = secrets["password"];
        // Port 0 lets the system pick a free port, so the real number is known only once the
        // server has written it to the ready file.
        const nlohmann::json config = {{"port", 0},
                                       {"tlsCertFile", certs + "/server-cert.pem"},
                                       {"tlsKeyFile", certs + "/server-key.pem"},
                                       {"data", (m_folder / "data").string()},
                                       {"services", {secrets}}};
        const std::string configFile = (m_folder / "server.json").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the server starts.
        std::ofstream(configFile) << config.dump(2);
        const std::string ready = (m_folder / "ready").string();
        const std::string log = (m_folder / "server.log").string();
        std::vector<std::string> args = {VELA_SERVER_PROGRAM, "--config", configFile, "--ready-file", ready};
        std::vector<char*> argv;
        // argv only points into the strings of args, which must stay unchanged until the spawn.
        // The null pointer after them ends the list.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The order matters: descriptor 1 is first opened on the log, then 2 becomes a copy of it,
        // so both streams land in one file.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            error = "cannot start " + std::string(VELA_SERVER_PROGRAM);
            // After a failed spawn the pid has no defined value; -1 keeps Stop from signalling it.
            m_pid = -1;
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // Opened anew in each round, since the file may not exist yet or may still be empty;
            // the read then fails and the loop goes on.
            std::ifstream in(ready);
            if (in >> m_port && m_port > 0) return true;
            int status = 0;
            // WNOHANG returns at once, and gives the pid only if the server has already exited.
            // That call also reaps it, so m_pid is cleared: the number may later belong to another
            // process. Leaving the loop early saves the rest of the 30 seconds.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::stringstream text;
        text << std::ifstream(log).rdbuf();
        error = "vela-server did not start listening:\n" + text.str();
        return false;
    }

    void Stop() {
        // Makes a second call harmless, and matters for -1 in particular: kill with pid -1 would
        // signal every process the user may signal.
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    std::string Url() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    const std::string& caFile() const { return m_caFile; }
    // The settings file's keys for this server.
    std::string ConfigJson(const std::string& password) const {
        return nlohmann::json{{"dataServerUrl", Url()},
                              {"dataServerServiceId", m_secrets.gameServiceId},
                              {"dataServerKeyText", m_keyText},
                              {"dataServerPassword", password},
                              {"dataServerCaFile", m_caFile}}
            .dump();
    }
    const std::string& password() const { return m_secrets.password; }

private:
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_caFile;
    ServiceSecrets m_secrets;
    std::string m_keyText;
};

class CloudSaveOnTheReferenceServer : public SettingsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(BootSample()) << Errors();
        server = std::make_unique<ReferenceServer>(ServerFolder());
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        // The address holds the port, so the configuration can be set only after Start, and it
        // must be in place before the sheet opens, which shows its cloud section according to it.
        GameConfig::Get() = GameConfig::Parse(server->ConfigJson(server->password()), saveDir);
        ASSERT_TRUE(OpenSheet());
    }
    void TearDown() override {
        // The server goes first, because its store, log and certificates lie in the folder removed
        // next.
        server.reset();
        std::filesystem::remove_all(ServerFolder());
    }
    std::filesystem::path ServerFolder() const {
        // A sibling of the save folder, so the server's files never mix with the game's: saves
        // named "a" give "a-server".
        return saveDir.parent_path() / (saveDir.filename().string() + "-server");
    }

    // Starts one of the sheet's cloud actions, confirms its question with the first button and
    // waits until the waiting text is replaced. The result box is still open on return, so the
    // caller reads its text and then closes it with Answer(0).
    std::string Exchange(void (SettingUIComponent::*start)()) {
        (Sheet()->*start)();
        Frames(1);
        EXPECT_TRUE(Answer(0));
        // Waits in real time, up to 20 seconds, because the answer comes from another process and
        // not from simulated frames.
        EXPECT_TRUE(WaitReal([&] { return BoxText() != Lang(UserGameDataStorage::TXT_WAITING); }, 20.0));
        return BoxText();
    }
    std::string Failed(int text, const std::string& reason) { return util::Format(Lang(text), reason); }

    std::unique_ptr<ReferenceServer> server;
};

TEST_F(CloudSaveOnTheReferenceServer, AnUploadComesBackWholeOnThisDevice) {
    DataManager::Id(10000300);
    DataManager::SetAchievementState(2000, true);
    EXPECT_EQ(Exchange(&SettingUIComponent::SaveGameData), Lang(UserGameDataStorage::TXT_SAVE_DONE));
    ASSERT_TRUE(Answer(0));
    // Taken after the upload has finished; the files after the download are compared with this
    // state.
    const auto uploaded = SaveFiles();

    // Played on: the local files move away from the upload.
    DataManager::Id(10000500);
    DataManager::SetAchievementState(2000, false);
    DataManager::SaveGameDataToAutoSavedGameData();
    // Without a real difference here, the comparison after the download would pass even if nothing
    // had been written.
    ASSERT_NE(SaveFiles(), uploaded);

    EXPECT_EQ(Exchange(&SettingUIComponent::LoadGameData), Lang(UserGameDataStorage::TXT_LOAD_DONE));
    ASSERT_TRUE(Answer(0));
    EXPECT_EQ(SaveFiles(), uploaded);
    // The files alone are not enough: the progress held in memory must follow them, from 10000500
    // back to 10000300.
    EXPECT_EQ(DataManager::Id(), 10000300);
    EXPECT_TRUE(DataManager::GetAchievementState(2000));
    ASSERT_TRUE(StepUntil([&] { return InGame(); }, 15.0)) << Errors();
}

TEST_F(CloudSaveOnTheReferenceServer, AFreshInstallMovesToAnotherDeviceByItsTransferId) {
    // This device has never unlocked anything: no collectibles file.
    std::filesystem::remove(saveDir / DataManager::COLLECTABLE_ITEM_DATA);
    DataManager::Id(10000200);
    EXPECT_EQ(Exchange(&SettingUIComponent::SaveGameData), Lang(UserGameDataStorage::TXT_SAVE_DONE));
    ASSERT_TRUE(Answer(0));
    // The transfer id is the device's own identifier. One device plays both parts here: it
    // uploads, plays on, then loads by that id as if from another phone.
    const std::string oldDevice = orin::platform::Platform::Current().deviceUniqueIdentifier();
    const auto progress = SaveFiles()[std::string(DataManager::AUTO_SAVED_GAME_DATA)];

    // Played on elsewhere meanwhile, with an unlock of its own.
    DataManager::Id(10000700);
    DataManager::SetAchievementState(2001, true);
    DataManager::SaveGameDataToAutoSavedGameData();
    Sheet()->transferIdField->SetTextWithoutNotify(oldDevice);
    EXPECT_EQ(Exchange(&SettingUIComponent::LoadOtherDeviceGameData), Lang(UserGameDataStorage::TXT_LOAD_DONE));
    ASSERT_TRUE(Answer(0));
    EXPECT_EQ(SaveFiles()[std::string(DataManager::AUTO_SAVED_GAME_DATA)], progress);
    EXPECT_EQ(DataManager::Id(), 10000200);
    // Achievement 2001 was unlocked after the upload, which had no collectibles file to send. The
    // load must therefore clear the unlock, not merely leave out what the upload lacks.
    EXPECT_FALSE(DataManager::GetAchievementState(2001)) << "no unlock of the new phone stays beside the old progress";
}

TEST_F(CloudSaveOnTheReferenceServer, TheServersRefusalsAreShownByNameAndChangeNothing) {
    const auto before = SaveFiles();
    // A device that never saved.
    Sheet()->transferIdField->SetTextWithoutNotify("never-saved-device");
    // The box must show the reason by name, set into the failure text by Failed.
    EXPECT_EQ(Exchange(&SettingUIComponent::LoadOtherDeviceGameData),
              Failed(UserGameDataStorage::TXT_LOAD_FAILED, "EmptyGameData"));
    ASSERT_TRUE(Answer(0));
    EXPECT_EQ(SaveFiles(), before);

    // A game service the server does not know.
    ServiceSecrets other;
    // Address and CA file stay those of the running server, so the connection still works and only
    // the service's id, key text and password are foreign to it.
    GameConfig::Get() = GameConfig::Parse(
        nlohmann::json{{"dataServerUrl", server->Url()}, {"dataServerServiceId", other.gameServiceId},
                       {"dataServerKeyText", other.KeyText()}, {"dataServerPassword", other.password},
                       {"dataServerCaFile", server->caFile()}}
            .dump(),
        saveDir);
    EXPECT_EQ(Exchange(&SettingUIComponent::SaveGameData),
              Failed(UserGameDataStorage::TXT_SAVE_FAILED, "InvalidGameServiceID"));
}

}  // namespace
}  // namespace vela::settings_test
