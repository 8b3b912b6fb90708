#pragma once
// A world as the game scene has it for the UI kit: the game's resources and
// fonts, the toolkit's and the kit's components, a main canvas with the popup
// root, and the sound library on a recording backend with the game's audio
// controller, so click sounds can be counted. Gestures are queued input
// followed by fixed frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/core/world.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_components.h"
#include "game/localisation/font_manager.h"
#include "game/ui/ui_kit_components.h"

namespace vela::testing {

constexpr double kFrame = 1.0 / 60.0;
inline constexpr const char* kResources = VELA_SOURCE_DIR "/assets/resources";

class UIKitFixture : public ::testing::Test {
protected:
    UIKitFixture() {
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        orin::Resources::Of(world).SetRoot(kResources);
        orin::ui::RegisterComponents(orin::ComponentRegistry::Of(world));
        RegisterUIKitComponents(orin::ComponentRegistry::Of(world));
        FontManager::Get().GetFont(FontManager::DefaultFont);

        auto backend = std::make_unique<orin::audio::NullAudioBackend>(orin::audio::SoundLibrary::kMusicChannels + 4);
        audio = backend.get();
        sounds = &orin::audio::SoundLibrary::Install(world, std::move(backend), kResources);
        bool loaded = false;
        sounds->LoadControllerAsync("Audio/AudioController", [&](bool ok) { loaded = ok; });
        for (int i = 0; i < 5 && !loaded; ++i) Step();
        EXPECT_TRUE(loaded) << "the game's audio controller";

        auto* canvasRect = orin::ui::RectTransform::Create("MainCanvas", nullptr);
        canvasObject = canvasRect->gameObject();
        canvasObject->SetTag("MainCanvas");
        canvasObject->AddComponent<orin::ui::Canvas>();
        auto* root = orin::ui::RectTransform::Create("PopUpRoot", canvasObject);
        root->SetAnchors({0, 0}, {1, 1});
        root->SetSizeDelta({0, 0});
        root->gameObject()->SetTag("PopUpRoot");
        popupRoot = root->gameObject();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kFrame);
    }
    void Seconds(double s) { Step(static_cast<int>(s * 60.0 + 0.5)); }

    static orin::Vec2 CenterOf(const orin::GameObject* go) {
        return go->GetComponent<orin::ui::RectTransform>()->worldCenter();
    }
    void Tap(orin::Vec2 p) {
        world.input().PushPointerDown(p);
        world.input().PushPointerUp(p);
        Step();
    }
    void Tap(const orin::GameObject* go) { Tap(CenterOf(go)); }
    void Down(orin::Vec2 p) {
        world.input().PushPointerDown(p);
        Step();
    }
    void Up(orin::Vec2 p) {
        world.input().PushPointerUp(p);
        Step();
    }

    // Click sounds played so far (each plays once its clip has loaded, a few
    // frames later).
    int ClickSounds() {
        Step(3);
        int n = 0;
        for (const auto& e : audio->events()) {
            if (e.kind == orin::audio::NullAudioBackend::EventKind::Play &&
                e.file.find("efm_menu_click") != std::string::npos) {
                ++n;
            }
        }
        return n;
    }

    std::string Errors() const {
        std::string all;
        for (const std::string& e : errors) all += e + "\n";
        return all;
    }

    orin::World world;
    std::vector<std::string> errors;
    orin::audio::NullAudioBackend* audio = nullptr;
    orin::audio::SoundLibrary* sounds = nullptr;
    orin::GameObject* canvasObject = nullptr;
    orin::GameObject* popupRoot = nullptr;
};

}  // namespace vela::testing
