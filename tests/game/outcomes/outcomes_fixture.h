/*
 * Puts outcome panels on a canvas where a test can tap them and see what they ask of the
 * application. The fixture's constructor compiles the CSV tables and hands them to the parser,
 * loads the saved progress, installs the launcher, then builds the canvas, the popup root and a
 * host object. The recorder on that host is linked into StoryHost and OutcomeFlowLink, so calls
 * made through those links end up in its list. A test then uses Build for a panel and Tap for
 * input, and reads app->calls and launched for the result.
 */
#pragma once
// A headless game screen for the outcome screens: the sample resources and
// content tables (compiled from the sources), the progress store in a scratch
// folder, a popup root for the review questions, a recording URL launcher and
// a recorder standing in for the application (chapter change, next chapter,
// way back from death, the game screen's input flag). Frames are stepped at
// 60 per second; taps go through the event system like a finger.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/content/table_kind.h"
#include "game/content/table_parser.h"
#include "game/localisation/string_table.h"
#include "game/progress/data_manager.h"
#include "game/outcomes/i_outcome_flow.h"
#include "game/outcomes/outcome_components.h"
#include "game/story/story_host.h"
#include "game/ui/popup_message_utility.h"
#include "tests/support/game_world_fixture.h"
#include "tests/support/recording_launcher.h"
#include "tools/vela-content/table_compiler.h"

namespace vela::outcomes_test {

using test_support::kFrame;

// One component implements the three interfaces, so calls arriving through different links share a
// single list and their relative order can be checked.
class AppRecorder : public orin::Component, public IGameScreen, public IChapterChange, public IOutcomeFlow {
public:
    bool interactable() const override { return m_interactable; }
    // Records every call, even one that leaves the value as it was: setting true twice adds two
    // "Interactable" entries.
    void SetInteractable(bool value) override {
        m_interactable = value;
        calls.push_back(value ? "Interactable" : "NotInteractable");
    }
    // Leaves no entry, so a test cannot see this call in the list.
    void SetPlayPauseBtnEnable(bool) override {}
    // The id is part of the entry: 30000100 is recorded as "ResetChatDataPoc 30000100".
    void ResetChatDataPoc(int nextId) override { calls.push_back("ResetChatDataPoc " + std::to_string(nextId)); }
    void NextChapterStart() override { calls.push_back("NextChapterStart"); }
    void MoveDeathToGameScene() override { calls.push_back("MoveDeathToGameScene"); }

    // Nothing here empties the list; a test that runs several cases on one fixture has to clear it
    // between them.
    std::vector<std::string> calls;

private:
    bool m_interactable = true;
};

using test_support::RecordingLauncher;

class OutcomesFixture : public test_support::GameWorldFixture {
protected:
    OutcomesFixture() : GameWorldFixture({"vela_outcomes_", "outcomes-tests", RegisterOutcomeComponents}) {
        // Each name serves twice: as the file name of the CSV and as the key from which the table
        // kind is found.
        for (const char* table : {"Character", "Achievement", "End", "Checkpoint", "Prologue", "Credit", "SourceList",
                                  "LanguageKOR"}) {
            LoadSampleTable(table);
        }
        // Comes after the tables, because the load fills the character list up to the size of the
        // character table.
        DataManager::LoadGameDataFromAutoSavedGameData();

        orin::platform::Platform::Current().SetLauncher(std::make_unique<RecordingLauncher>(launched));

        canvasObject = world.CreateObject("MainCanvas");
        auto* canvasRect = canvasObject->AddComponent<orin::ui::RectTransform>();
        canvasRect->SetSizeDelta({1080.0f, 1920.0f});
        canvasObject->AddComponent<orin::ui::Canvas>();
        canvasObject->SetTag("MainCanvas");
        // Anchored from corner to corner with no extra size, the root covers the whole canvas.
        auto* popupRect = orin::ui::RectTransform::Create("PopUpRoot", canvasObject);
        popupRect->SetAnchors({0, 0}, {1, 1});
        popupRect->SetSizeDelta({0, 0});
        popupRect->gameObject()->SetTag("PopUpRoot");
        hostObject = world.CreateObject("App");
        app = hostObject->AddComponent<AppRecorder>();
        auto* popups = hostObject->AddComponent<PopupMessageUtility>();
        popups->twoButtonMessage =
            orin::Resources::Get().Load<orin::Template>(PopupMessageUtility::TWO_BUTTON_MESSAGE_PATH);
        // These links are reached through global accessors, so each new fixture points them at its
        // own recorder and replaces whatever an earlier test left there.
        StoryHost& host = StoryHost::Get();
        host.gameScreen = orin::InterfaceRef<IGameScreen>(app);
        host.chapterChange = orin::InterfaceRef<IChapterChange>(app);
        host.getSprite = [](std::string_view raw) { return SampleSprite(raw); };
        OutcomeFlowLink::Get().flow = orin::InterfaceRef<IOutcomeFlow>(app);
    }

    // Static, so the callback kept in StoryHost holds no pointer to a fixture.
    static orin::SpriteRef SampleSprite(std::string_view raw) {
        return SpriteFromAtlases(raw, {"Achievement", "ImagesAlpha", "ImagesNotAlpha", "Profile", "Thumbnail",
                                       "ChatViewBg", "Timeline", "Icon", "UI"});
    }

    // A fatal gtest assertion returns from a void function and so cannot stand in the constructor
    // itself. A missing file ends this call, and the constructor goes on with the next table.
    void LoadSampleTable(const std::string& name) {
        std::ifstream in(SourceDir() + "/assets/content/" + name + ".csv", std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::stringstream csv;
        csv << in.rdbuf();
        LoadCsv(name, csv.str());
    }

    // Takes the text directly, so a test can supply a table of its own. Compile errors are
    // reported one by one without stopping, and the parser still gets the resulting bytes.
    void LoadCsv(const std::string& name, std::string_view csv) {
        const std::optional<TableKind> kind = KindOfTableFile(name);
        ASSERT_TRUE(kind) << name;
        const tool::CompileResult compiled = tool::CompileTable(*kind, csv, name + ".csv");
        for (const tool::Diagnostic& d : compiled.errors) ADD_FAILURE() << d.ToString();
        ParseTable(*kind, TableBuffer::Own(compiled.bytes), name + ".bytes");
    }

    // A panel template of the outcome folder, built under the canvas.
    template <class T>
    T* Build(const std::string& name) {
        // The name is completed to a path under Prefabs/Outcomes. Every null result comes with a
        // recorded failure, but the test keeps running, so the caller must check the pointer
        // before using it.
        const orin::TemplateRef t = orin::Resources::Get().Load<orin::Template>("Prefabs/Outcomes/" + name);
        if (!t) {
            ADD_FAILURE() << name << " did not load: " << JoinedErrors();
            return nullptr;
        }
        orin::GameObject* object = t->Instantiate(canvasObject);
        T* component = object ? object->GetComponent<T>() : nullptr;
        // A failed instantiation and a missing component both end here with the same message.
        if (!component) ADD_FAILURE() << name << " has no component";
        return component;
    }

    // Copies the text, so the result does not depend on the table's storage.
    static std::string Lang(int code) { return std::string(StringTable::Get().Lang(code).content); }

    // The component's object must have a RectTransform, whose centre is the point touched. Press
    // and release are both queued before the one step.
    void Tap(const orin::Component* c) {
        const orin::Vec2 p = c->gameObject()->GetComponent<orin::ui::RectTransform>()->worldCenter();
        world.input().PushPointerDown(p);
        world.input().PushPointerUp(p);
        Step();
    }

    std::vector<std::string> launched;
    orin::GameObject* canvasObject = nullptr;
    orin::GameObject* hostObject = nullptr;
    AppRecorder* app = nullptr;
};

}  // namespace vela::outcomes_test
