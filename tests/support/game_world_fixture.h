#pragma once
// The world under a headless game screen, shared by the fixtures of the
// screen tests: reports kept in `errors`, the sample resources and fonts, the
// UI, UI kit and story components (and any more the fixture names), and the
// progress store in a save folder of the test's own, as the boot leaves it.
// The deriving fixture then loads its tables and builds its screen; frames
// are stepped by hand at 60 per second.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/text/text_engine.h"
#include "engine/ui/ui_components.h"
#include "game/progress/data_manager.h"
#include "game/progress/opiton_setting_with_playing.h"
#include "game/progress/option_setting.h"
#include "game/progress/progress_storage.h"
#include "game/story/story_components.h"
#include "game/ui/ui_kit_components.h"

namespace vela::test_support {

inline constexpr double kFrame = 1.0 / 60.0;

class GameWorldFixture : public ::testing::Test {
protected:
    struct Setup {
        // The save folder is <prefix><pid>_<suite>_<test> in the temporary
        // folder, so parallel runs and cases never share one.
        std::string_view folderPrefix;
        std::string_view prefsSalt;
        // Components beyond the UI, UI kit and story ones, registered after them.
        void (*registerComponents)(orin::ComponentRegistry&) = nullptr;
    };

    static std::string SourceDir() { return VELA_SOURCE_DIR; }

    explicit GameWorldFixture(const Setup& setup) {
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        orin::Resources::Get().SetRoot(SourceDir() + "/assets/resources");
        orin::text::TextEngine::Current().fonts().LoadManifest(SourceDir() + "/assets/resources/Fonts/fonts.json");
        orin::ComponentRegistry& registry = orin::ComponentRegistry::Of(world);
        orin::ui::RegisterComponents(registry);
        RegisterUIKitComponents(registry);
        RegisterStoryComponents(registry);
        if (setup.registerComponents) setup.registerComponents(registry);

        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        saveFolder = std::filesystem::temp_directory_path() /
                     (std::string(setup.folderPrefix) + std::to_string(::getpid()) + "_" + info->test_suite_name() +
                      "_" + info->name());
        std::filesystem::remove_all(saveFolder);
        std::filesystem::create_directories(saveFolder);
        ProgressStorageSettings settings;
        settings.folder = saveFolder.string();
        settings.prefsSalt = std::string(setup.prefsSalt);
        // The progress store as the boot leaves it: options and play flags
        // moved to the preferences, save files checked and migrated.
        DataManager::InitDefaultSaveFileSetting(settings);
        OptionSetting::Get().Init();
        OpitonSettingWithPlaying::Get().Init();
        DataManager::InitPlayerData();
    }

    ~GameWorldFixture() override { std::filesystem::remove_all(saveFolder); }

    // The game's sprite lookup by the short name (what follows the last '/'),
    // over the listed sample atlases in order.
    static orin::SpriteRef SpriteFromAtlases(std::string_view raw, std::initializer_list<const char*> atlases) {
        const std::size_t slash = raw.rfind('/');
        const std::string_view name = slash == std::string_view::npos ? raw : raw.substr(slash + 1);
        for (const char* atlas : atlases) {
            std::string error;
            auto loaded = orin::Resources::Get().LoadAtlas(std::string("Atlas/") + atlas, error);
            if (!loaded) continue;
            if (orin::SpriteRef sprite = loaded->GetSprite(name)) return sprite;
        }
        return nullptr;
    }

    std::string JoinedErrors() const {
        std::string all;
        for (const std::string& e : errors) all += e + "\n";
        return all;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kFrame);
    }
    void Seconds(double s) { Step(static_cast<int>(s * 60.0 + 0.5)); }

    std::filesystem::path saveFolder;
    std::vector<std::string> errors;  // before the world: reports may come while it ends
    orin::World world;
};

}  // namespace vela::test_support
