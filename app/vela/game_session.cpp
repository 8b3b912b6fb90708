#include "app/vela/game_session.h"

#include <cstdio>
#include <utility>

#include "app/vela/ui_snapshot.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/core/game_object.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/platform.h"
#include "engine/ui/rect_transform.h"
#include "game/boot/app_main.h"
#include "game/boot/game_startup.h"
#include "game/boot/loading_ui_component.h"
#include "game/boot/root_ui_component.h"
#include "game/debug/test_code.h"
#include "game/progress/data_manager.h"

namespace vela::app {

GameSession::GameSession(AppOptions options, std::function<void(std::string_view)> errorSink)
    : m_options(std::move(options)) {
    if (!errorSink) {
        errorSink = [](std::string_view m) { std::fprintf(stderr, "vela: %.*s\n", static_cast<int>(m.size()), m.data()); };
    }
    m_world.SetErrorSink(std::move(errorSink));
}

GameSession::~GameSession() = default;

bool GameSession::Boot(std::string& error) {
    m_world.MakeCurrent();
    orin::platform::FolderOptions folders;
    folders.saveDir = m_options.saveDir;
    folders.dataDir = m_options.dataDir;
    folders.resourcesDir = m_options.resourcesDir;
    const orin::platform::DataFolders resolved = orin::platform::DataFolders::Resolve(folders);
    if (!resolved.EnsureSaveDir(&error)) return false;
    GameStartup::Configure(m_world, resolved, m_options.configFile);
    if (!m_options.lang.empty()) {
        // The language only stands in for the device's: a saved choice still wins.
        m_lang = m_options.lang;
        orin::platform::Platform::Current().SetEnvironment([lang = m_lang](const char* name) -> const char* {
            const std::string_view n(name);
            if (n == "LANG" || n == "LC_ALL" || n == "LC_MESSAGES" || n == "LANGUAGE") return lang.c_str();
            return nullptr;
        });
    }
    std::unique_ptr<orin::audio::IAudioBackend> backend;
    if (m_options.sound) backend = orin::audio::OpenAudioBackend();
    if (!backend) backend = std::make_unique<orin::audio::NullAudioBackend>();
    orin::audio::SoundLibrary::Install(m_world, std::move(backend), resolved.resourcesDir());
    GameStartup::LoadMainScene();
    if (m_options.testBench && !TestCode::Open()) {
        error = "the test bench cannot be opened";
        return false;
    }
    return true;
}

void GameSession::Step(double dt) {
    m_world.MakeCurrent();
    m_world.Step(dt);
    for (const orin::AppEvent& e : m_world.input().AppEvents()) {
        if (e.kind == orin::AppEvent::Kind::Quit) m_quit = true;
    }
    ApplySpeedOnceReady();
    RecordChatRows();
}

void GameSession::Frames(int n) {
    for (int i = 0; i < n && !m_quit; ++i) Step(kFrame);
}

void GameSession::ApplySpeedOnceReady() {
    if (m_speedApplied || !m_options.speed) return;
    // The options are read from the preferences during the boot; the speed
    // is set once the title can be tapped, so the boot does not overwrite it.
    AppMain* app = AppMain::Ins();
    RootUIComponent* root = app ? app->rootUIComponent() : nullptr;
    LoadingUIComponent* title = root ? root->GetLoadingUIComponent() : nullptr;
    if (!title || !title->interactable()) return;
    DataManager::ChatAppearingSpeed(*m_options.speed);
    m_speedApplied = true;
}

void GameSession::RecordChatRows() {
    for (auto& [index, line] : UiSnapshot::ChatRows(m_world)) m_chatLog[index] = std::move(line);
}

std::vector<std::string> GameSession::ChatLines() const {
    std::vector<std::string> out;
    out.reserve(m_chatLog.size());
    for (const auto& [index, line] : m_chatLog) out.push_back(line);
    return out;
}

void GameSession::TapAt(orin::Vec2 canvasPoint) {
    m_world.input().PushPointerDown(canvasPoint);
    m_world.input().PushPointerUp(canvasPoint);
}

bool GameSession::TapObject(const orin::GameObject& object) {
    auto* rect = object.GetComponent<orin::ui::RectTransform>();
    if (!rect) return false;
    const auto corners = rect->GetWorldCorners();
    orin::Vec2 mid{0.0f, 0.0f};
    for (const orin::Vec2& c : corners) mid = mid + c;
    TapAt(orin::Vec2{mid.x / 4.0f, mid.y / 4.0f});
    return true;
}

void GameSession::BackKey() {
    // Down in one frame and up in the next, as a key press arrives.
    m_world.input().PushBackKey(true);
    Step(kFrame);
    m_world.input().PushBackKey(false);
}

void GameSession::DeveloperKey() {
    m_world.input().PushDeveloperKey(true);
    Step(kFrame);
    m_world.input().PushDeveloperKey(false);
}

void GameSession::Focus(bool hasFocus) { m_world.input().PushFocus(hasFocus); }

void GameSession::RequestQuit() { m_world.input().PushQuit(); }

}  // namespace vela::app
