#pragma once
// The sample game booted headless with the developer switch on, so the boot
// places the developer panel and the time-scale strip; helpers to reach and
// press what a developer would.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game/core/game_setting.h"
#include "game/debug/game_helper.h"
#include "game/debug/game_helper_ui.h"
#include "game/debug/stat_viewer.h"
#include "game/debug/test_chapter_session.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"
#include "tests/game/boot/boot_fixture.h"

namespace vela::debug_test {

using boot_test::BootOptions;
using Tools::GameHelper::GameHelper;
using Tools::GameHelper::GameHelperUI;

// Every file of a folder (not below it) with its bytes.
inline std::map<std::string, std::string> FolderBytes(const std::filesystem::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        out[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

class DebugTest : public boot_test::BootTest {
protected:
    // Boots into the sample game's chat with the developer switch set as asked.
    bool BootDeveloperGame(bool cheat = true, bool developerKey = true) {
        BootOptions options;
        options.dataDir = boot_test::SampleData();
        options.deviceLanguage = "en_US.UTF-8";
        LoadScene(options);
        GameSetting::Instance().Cheat_DebugLog_Mode = cheat;
        world.input().SetHasDeveloperKey(developerKey);
        if (!StepUntil([this] { return Title() && Title()->interactable(); }, 10.0)) return false;
        DataManager::ChatAppearingSpeed(10.0f);
        TapTitle();
        return StepUntil([this] { return InGame(); }, 10.0);
    }

    GameHelper* Helper() const { return world.FindObjectOfType<GameHelper>(true); }
    GameHelperUI* Panel() const {
        GameHelper* helper = Helper();
        return helper ? helper->ui.Get() : nullptr;
    }
    bool PanelUp() const { return Panel() && Panel()->shown() && Panel()->takesInput(); }

    void PressDeveloperKey() {
        world.input().PushDeveloperKey(true);
        Frames(1);
        world.input().PushDeveloperKey(false);
        Frames(1);
    }
    void ShowPanel() {
        if (!PanelUp()) PressDeveloperKey();
    }
    void TypeNode(const std::string& text) {
        Panel()->gameIdInputField->SetTextWithoutNotify(text);
    }
    void Press(UIExtension::Button* button) {
        ASSERT_NE(button, nullptr);
        button->Press();
        Frames(1);
    }
    std::string Message() const { return Panel()->m_MessageText ? Panel()->m_MessageText->text() : std::string(); }
    // The quit question the back key opens over the chat.
    bool QuitAsked() const {
        PopupMessage* box = PopupMessageUtility::Get().currentPopup();
        return box && box->gameObject()->activeInHierarchy();
    }
    int Count(std::string_view step) const {
        const auto& steps = App()->bootSteps();
        return static_cast<int>(std::count(steps.begin(), steps.end(), step));
    }
    bool ChapterShown(int loadsBefore) {
        return StepUntil([this, loadsBefore] { return Count("ChapterLoaded") > loadsBefore && InGame(); }, 10.0);
    }
};

}  // namespace vela::debug_test
