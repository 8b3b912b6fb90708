#pragma once
// The sample game booted headless for the front-end tests: its data built
// with the program, the repository's resources, English as the device's
// language, a quick chat, and a save folder per test.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/vela/game_session.h"
#include "app/vela/script_runner.h"
#include "engine/render/sdl_renderer.h"

namespace vela::app::test {

inline std::string SampleData() { return std::string(VELA_BINARY_DIR) + "/data"; }
inline std::string Resources() { return std::string(VELA_SOURCE_DIR) + "/assets/resources"; }

// A fresh folder under the temporary directory, removed with the object.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& tag) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("vela_app_" + std::to_string(::getpid()) + "_" + tag + "_" + info->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

inline AppOptions SampleOptions(const std::filesystem::path& saveDir) {
    AppOptions o;
    o.dataDir = SampleData();
    o.resourcesDir = Resources();
    o.saveDir = saveDir.string();
    o.lang = "en_US.UTF-8";
    o.speed = 4.0f;
    return o;
}

class ScriptTest : public ::testing::Test {
protected:
    TempDir dir{"script"};
    std::string errors;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<orin::render::SdlRenderer> renderer;
    std::ostringstream out;
    std::unique_ptr<ScriptRunner> runner;

    void SetUp() override {
        session = std::make_unique<GameSession>(SampleOptions(dir.path / "save"),
                                                [this](std::string_view m) { errors += std::string(m) + "\n"; });
        std::string error;
        ASSERT_TRUE(session->Boot(error)) << error;
        renderer = orin::render::SdlRenderer::CreateOffscreen({540, 960}, error);
        ASSERT_TRUE(renderer) << error;
        runner = std::make_unique<ScriptRunner>(*session, renderer.get(), out);
    }

    ScriptRunner::Result Run(const std::string& script) {
        std::istringstream in(script);
        return runner->Run(in, "test.script");
    }
};

}  // namespace vela::app::test
