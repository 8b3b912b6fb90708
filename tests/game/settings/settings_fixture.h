#pragma once
// The sample game booted headless into the game screen for the settings
// sheet and the cloud save: the settings file's game-data server set by the
// test, the message boxes read and answered like a player, the save folder
// compared byte by byte, and a scripted game-data server on loopback TLS
// (a certificate made for 127.0.0.1, trusted through the settings file)
// whose answers the test writes, for the answers a real server never gives.

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/net_settings.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/core/game_config.h"
#include "game/localisation/string_table.h"
#include "game/progress/encryption.h"
#include "game/progress/user_game_data_storage.h"
#include "game/settings/setting_ui_component.h"
#include "game/ui/button.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"
#include "tests/engine/net/net_test_support.h"
#include "tests/game/boot/boot_fixture.h"

namespace vela::settings_test {

using Bytes = std::vector<std::uint8_t>;

// The service the tests talk to: its id, its key text and the password that
// opens it (made here, as a studio makes its own).
struct ServiceSecrets {
    std::string gameServiceId = "0f8fad5b-d9cb-469f-a165-70867728950e";
    std::string innerKey = "k8Jq2LmZ0pXr7TfW";
    std::string password = "h4rb0r";
    std::string KeyText() const { return Encryption::Encrypt(innerKey, password); }
};

class SettingsTest : public boot_test::BootTest {
protected:
    bool BootSample() {
        boot_test::BootOptions options;
        options.dataDir = boot_test::SampleData();
        return BootToGame(options);
    }

    // The settings file's game-data server; an empty url leaves it unset.
    void ConfigureServer(const std::string& url, const ServiceSecrets& secrets = {}, const std::string& caFile = {}) {
        std::string json = "{";
        if (!url.empty()) {
            json += "\"dataServerUrl\": \"" + url + "\", \"dataServerServiceId\": \"" + secrets.gameServiceId +
                    "\", \"dataServerKeyText\": \"" + secrets.KeyText() + "\", \"dataServerPassword\": \"" +
                    secrets.password + "\"";
            if (!caFile.empty()) json += ", \"dataServerCaFile\": \"" + caFile + "\"";
        }
        json += "}";
        GameConfig::Get() = GameConfig::Parse(json, saveDir);
    }

    SettingUIComponent* Sheet() const {
        GameUIComponent* game = Game();
        return game ? dynamic_cast<SettingUIComponent*>(game->settingUIComponent.Get()) : nullptr;
    }

    // Opens the sheet and waits for its slide to end.
    bool OpenSheet() {
        SettingUIComponent* sheet = Sheet();
        if (!sheet) return false;
        Game()->ShowSettingUI();
        Seconds(0.5);
        return sheet->IsShown() && !sheet->IsSliding();
    }

    static std::string Lang(int code) { return std::string(StringTable::Get().Lang(code).content); }

    // The message box on show, or nullptr.
    PopupMessage* Box() const {
        PopupMessage* box = PopupMessageUtility::Get().currentPopup();
        return box && box->gameObject()->activeInHierarchy() ? box : nullptr;
    }
    std::string BoxText() const {
        PopupMessage* box = Box();
        return box && box->mainText ? box->mainText->text() : std::string();
    }
    // Scrolls the sheet as a player would, until `object` lies inside its
    // view: the sheet is taller than the screen.
    void ScrollIntoView(const orin::GameObject& object) {
        auto* scroll = Sheet()->gameObject()->GetComponentInChildren<orin::ui::ScrollRect>();
        ASSERT_NE(scroll, nullptr);
        const orin::Rect view = scroll->viewport()->worldBounds();
        const orin::Rect box = object.GetComponent<orin::ui::RectTransform>()->worldBounds();
        float up = 0.0f;  // the content moves up by this much
        if (box.yMin() < view.yMin()) up = view.yMin() - box.yMin() + 20.0f;
        if (box.yMax() > view.yMax()) up = view.yMax() - box.yMax() - 20.0f;
        scroll->SetContentPosition(scroll->contentPosition() + orin::Vec2{0.0f, up});
        Frames(1);
    }
    // Taps button `index` of the box on show; false when there is none.
    bool Answer(std::size_t index) {
        PopupMessage* box = Box();
        if (!box || index >= box->buttons.size() || !box->buttons[index]) return false;
        orin::GameObject* button = box->buttons[index]->gameObject();
        if (!button->activeInHierarchy()) return false;
        Tap(button->GetComponent<orin::ui::RectTransform>()->worldCenter());
        Frames(1);
        return true;
    }
    // Steps until the box on show says `text` (a part of it).
    bool WaitForBox(const std::string& text, double seconds = 10.0) {
        return StepUntil([&] { return BoxText().find(text) != std::string::npos; }, seconds);
    }
    // Steps real time (network answers need it) until `done` or the limit.
    bool WaitReal(const std::function<bool()>& done, double seconds = 10.0) {
        return orin::net::testing::StepUntil(world, done, seconds);
    }
    bool WaitForBoxReal(const std::string& text, double seconds = 10.0) {
        return WaitReal([&] { return BoxText().find(text) != std::string::npos; }, seconds);
    }

    // Every file of the save folder with its bytes.
    std::map<std::string, Bytes> SaveFolder() const {
        std::map<std::string, Bytes> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(saveDir)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            files[std::filesystem::relative(entry.path(), saveDir).string()] =
                Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return files;
    }
    // The two save files only.
    std::map<std::string, Bytes> SaveFiles() const {
        std::map<std::string, Bytes> files;
        for (auto& [name, bytes] : SaveFolder()) {
            if (name == DataManager::AUTO_SAVED_GAME_DATA || name == DataManager::COLLECTABLE_ITEM_DATA) {
                files[name] = bytes;
            }
        }
        return files;
    }
};

// A scripted game-data server on 127.0.0.1 over TLS: every request to the
// save or load address is recorded and answered by `answer`.
class ScriptedServer {
public:
    using Answer = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit ScriptedServer(const std::filesystem::path& folder)
        : m_cert(folder / "responder-cert.pem"), m_key(folder / "responder-key.pem") {
        m_made = orin::net::testing::MakeCertificate("IP:127.0.0.1", m_cert, m_key);
        if (m_made) m_server = std::make_unique<orin::net::testing::LoopbackServer>(m_cert, m_key);
    }

    ~ScriptedServer() {
        if (m_server) m_server->Stop();
    }

    bool Start(Answer answer) {
        if (!m_server) return false;
        m_answer = std::move(answer);
        for (const char* path : {"/v1/userGameData/save/", "/v1/userGameData/load/"}) {
            m_server->server().Post(path, [this, path](const httplib::Request& req, httplib::Response& res) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_paths.emplace_back(path);
                    m_bodies.push_back(req.body);
                    m_contentTypes.push_back(req.get_header_value("Content-Type"));
                }
                m_answer(req, res);
            });
        }
        return m_server->Start();
    }

    std::string Url() const { return m_server->Url("", "https"); }
    std::string CaFile() const { return m_cert.string(); }
    orin::net::testing::LoopbackServer& loopback() { return *m_server; }

    std::vector<std::string> Bodies() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bodies;
    }
    std::vector<std::string> Paths() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_paths;
    }
    std::vector<std::string> ContentTypes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_contentTypes;
    }

private:
    std::filesystem::path m_cert, m_key;
    bool m_made = false;
    std::unique_ptr<orin::net::testing::LoopbackServer> m_server;
    Answer m_answer;
    std::mutex m_mutex;
    std::vector<std::string> m_paths, m_bodies, m_contentTypes;
};

}  // namespace vela::settings_test
