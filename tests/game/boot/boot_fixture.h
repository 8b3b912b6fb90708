#pragma once
// The game booted headless in a fresh world: the real resources of the
// repository, a content set compiled at build time (the fixture set unless a
// test asks for the sample game's), a save folder of its own per test, a
// silent sound library, and the device language the test chooses. Tests
// step fixed frames and act like a player: taps at canvas points, the back
// key, focus loss.

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/platform.h"
#include "engine/resources/resources.h"
#include "engine/transition/transition_kit.h"
#include "engine/ui/rect_transform.h"
#include "game/boot/app_main.h"
#include "game/boot/game_startup.h"
#include "game/boot/loading_ui_component.h"
#include "game/boot/root_ui_component.h"
#include "game/boot/scene.h"
#include "game/progress/data_manager.h"
#include "game/story/chat_ui_component.h"
#include "game/story/game_ui_component.h"

namespace vela::boot_test {

inline std::string FixtureData() { return std::string(VELA_BINARY_DIR) + "/fixtures/content"; }
inline std::string SampleData() { return std::string(VELA_BINARY_DIR) + "/data"; }
inline std::string Resources() { return std::string(VELA_SOURCE_DIR) + "/assets/resources"; }

struct BootOptions {
    std::string dataDir = FixtureData();
    // The device's locale, as LANG would give it.
    std::string deviceLanguage = "ja_JP.UTF-8";
    // The cross-promotion notice counts as closed for today, so a chapter
    // load does not pause the story for it.
    bool noticeClosedToday = true;
};

class BootTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    orin::World world;
    std::vector<std::string> errors;
    std::filesystem::path saveDir;
    orin::audio::NullAudioBackend* audio = nullptr;

    BootTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        saveDir = std::filesystem::temp_directory_path() /
                  ("vela_boot_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(saveDir);
        std::filesystem::create_directories(saveDir);
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
    }
    ~BootTest() override { std::filesystem::remove_all(saveDir); }

    // Prepares the world and builds the main scene; nothing has stepped yet.
    void LoadScene(const BootOptions& options = {}) {
        world.MakeCurrent();
        orin::platform::FolderOptions folders;
        folders.saveDir = saveDir.string();
        folders.dataDir = options.dataDir;
        folders.resourcesDir = Resources();
        GameStartup::Configure(world, orin::platform::DataFolders::Resolve(folders));
        const std::string lang = options.deviceLanguage;
        orin::platform::Platform::Current().SetEnvironment([lang](const char* name) -> const char* {
            return std::string_view(name) == "LANG" ? lang.c_str() : nullptr;
        });
        auto backend = std::make_unique<orin::audio::NullAudioBackend>();
        audio = backend.get();
        orin::audio::SoundLibrary::Install(world, std::move(backend), Resources());
        GameStartup::LoadMainScene();
        if (options.noticeClosedToday) DataManager::SetNoticeForceCloseCheckDAY();
    }

    // Boots to the tappable title; false when it does not get there in time.
    bool BootToTitle(const BootOptions& options = {}) {
        LoadScene(options);
        return StepUntil([this] { return Title() && Title()->interactable(); }, 10.0);
    }

    // Boots, taps the title and waits until the chat runs uncovered.
    bool BootToGame(const BootOptions& options = {}) {
        if (!BootToTitle(options)) return false;
        TapTitle();
        return StepUntil([this] { return InGame(); }, 10.0);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
    bool StepUntil(const std::function<bool()>& done, double maxSeconds) {
        const int maxFrames = static_cast<int>(maxSeconds / kFrame);
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            world.Step(kFrame);
        }
        return done();
    }

    // A tap at a canvas point (down and up in one frame).
    void Tap(orin::Vec2 at) {
        world.input().PushPointerDown(at);
        world.input().PushPointerUp(at);
        Frames(1);
    }
    void TapTitle() { Tap({540.0f, 960.0f}); }
    void PressBack() {
        world.input().PushBackKey(true);
        Frames(1);
        world.input().PushBackKey(false);
        Frames(1);
    }

    AppMain* App() const { return AppMain::Ins(); }
    LoadingUIComponent* Title() const {
        RootUIComponent* root = App() ? App()->rootUIComponent() : nullptr;
        return root ? root->GetLoadingUIComponent() : nullptr;
    }
    GameUIComponent* Game() const { return GameUIComponent::Get(); }
    ChatUIComponent* Chat() const { return Game() ? Game()->chatUIComponent.Get() : nullptr; }
    bool Covered() const {
        auto* kit = orin::transition::TransitionKit::Find();
        return kit && kit->IsVisible();
    }
    bool FadeIdle() const {
        auto* kit = orin::transition::TransitionKit::Find();
        return !kit || kit->state() == orin::transition::TransitionState::Idle;
    }
    bool InGame() const {
        return Game() && Game()->gameObject()->activeInHierarchy() && !Covered() && FadeIdle();
    }
    bool HasError(std::string_view part) const {
        for (const std::string& e : errors) {
            if (e.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::string Errors() const {
        std::string all;
        for (const std::string& e : errors) all += "  " + e + "\n";
        return all;
    }
};

}  // namespace vela::boot_test
