/*
 * Gives timeline tests a world in which prefabs can be built, tapped and inspected without the
 * application. The constructor loads the tables that stay the same; a test then has to call Boot,
 * which adds the Timeline and Route tables, reads the auto save and creates the canvas, the popup
 * root and the recorder. Build puts its objects under that canvas, and Boot hands the recorder to
 * the shared StoryHost, through which components reach the game screen and the chapter change.
 * What they ask for ends up in the recorder's call list, which tests compare as a whole.
 */
#pragma once
// A headless route map: the sample resources and content tables (compiled
// from their sources, or from a test's own CSV), the progress store in a
// scratch folder, a popup root for the questions and a recorder standing in
// for the application (chapter change, the game screen's input flag).
// Frames are stepped at 60 per second; taps go through the event system.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/content/table_kind.h"
#include "game/content/table_parser.h"
#include "game/localisation/string_table.h"
#include "game/progress/data_manager.h"
#include "game/story/story_host.h"
#include "game/timeline/timeline_components.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"
#include "tests/support/game_world_fixture.h"
#include "tools/vela-content/table_compiler.h"

namespace vela::timeline_test {

using test_support::kFrame;
using Steps = std::vector<std::string>;

// One component plays both roles, so calls through either interface land in one list and their
// order relative to each other can be checked.
class AppRecorder : public orin::Component, public IGameScreen, public IChapterChange {
public:
    bool interactable() const override { return m_interactable; }
    void SetInteractable(bool value) override {
        m_interactable = value;
        calls.push_back(value ? "Interactable" : "NotInteractable");
    }
    // Left out of the list on purpose to keep exact comparisons of `calls` free of it.
    void SetPlayPauseBtnEnable(bool) override {}
    // Recorded with its argument, for example "ResetChatDataPoc 40000340"; nothing is reset here.
    void ResetChatDataPoc(int nextId) override { calls.push_back("ResetChatDataPoc " + std::to_string(nextId)); }

    std::vector<std::string> calls;

private:
    bool m_interactable = true;
};

class TimelineFixture : public test_support::GameWorldFixture {
protected:
    // A failed ASSERT inside LoadSampleTable ends that call alone, so the loop still goes on to
    // the remaining tables.
    TimelineFixture() : GameWorldFixture({"vela_timeline_", "timeline-tests", RegisterTimelineComponents}) {
        for (const char* table : {"Character", "History", "Checkpoint", "SourceList", "LanguageKOR"}) {
            LoadSampleTable(table);
        }
    }

    // The remaining tables, from the samples unless the test wrote its own.
    void Boot(std::string_view timelineCsv = {}, std::string_view routeCsv = {}) {
        // Empty text stands for the sample, so a test that wants a table without rows must still
        // pass a header.
        if (timelineCsv.empty()) {
            LoadSampleTable("Timeline");
        } else {
            LoadCsv("Timeline", timelineCsv);
        }
        if (routeCsv.empty()) {
            LoadSampleTable("Route");
        } else {
            LoadCsv("Route", routeCsv);
        }
        DataManager::LoadGameDataFromAutoSavedGameData();

        canvasObject = world.CreateObject("MainCanvas");
        auto* canvasRect = canvasObject->AddComponent<orin::ui::RectTransform>();
        canvasRect->SetSizeDelta({1080.0f, 1920.0f});
        canvasObject->AddComponent<orin::ui::Canvas>();
        canvasObject->SetTag("MainCanvas");
        auto* popupRect = orin::ui::RectTransform::Create("PopUpRoot", canvasObject);
        // Anchors at opposite corners with no extra size stretch the popup root over the whole
        // canvas.
        popupRect->SetAnchors({0, 0}, {1, 1});
        popupRect->SetSizeDelta({0, 0});
        popupRect->gameObject()->SetTag("PopUpRoot");
        hostObject = world.CreateObject("App");
        app = hostObject->AddComponent<AppRecorder>();
        popups = hostObject->AddComponent<PopupMessageUtility>();
        popups->oneButtonMessage =
            orin::Resources::Get().Load<orin::Template>(PopupMessageUtility::ONE_BUTTON_MESSAGE_PATH);
        popups->twoButtonMessage =
            orin::Resources::Get().Load<orin::Template>(PopupMessageUtility::TWO_BUTTON_MESSAGE_PATH);
        StoryHost& host = StoryHost::Get();
        // Both references point to the same recorder, and a later Boot replaces them with its own.
        host.gameScreen = orin::InterfaceRef<IGameScreen>(app);
        host.chapterChange = orin::InterfaceRef<IChapterChange>(app);
        // The lambda captures nothing, so it does not depend on this fixture being alive.
        host.getSprite = [](std::string_view raw) {
            return SpriteFromAtlases(raw, {"Timeline", "Icon", "UI", "ImagesAlpha", "ImagesNotAlpha"});
        };
    }

    void LoadSampleTable(const std::string& name) {
        // Opened in binary mode so that the compiler gets the bytes as they are in the file, line
        // endings included.
        std::ifstream in(SourceDir() + "/assets/content/" + name + ".csv", std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::stringstream csv;
        csv << in.rdbuf();
        LoadCsv(name, csv.str());
    }

    // Takes the same path as real content: CSV to compiled bytes to the parser. An unknown table
    // name ends the call before the kind is dereferenced; each compile error becomes a test
    // failure with its own text.
    void LoadCsv(const std::string& name, std::string_view csv) {
        const std::optional<TableKind> kind = KindOfTableFile(name);
        ASSERT_TRUE(kind) << name;
        const tool::CompileResult compiled = tool::CompileTable(*kind, csv, name + ".csv");
        for (const tool::Diagnostic& d : compiled.errors) ADD_FAILURE() << d.ToString();
        ParseTable(*kind, TableBuffer::Own(compiled.bytes), name + ".bytes");
    }

    // A template of the resources, built under the canvas.
    template <class T>
    T* Build(const std::string& path) {
        // Needs Boot first, since canvasObject is null until then. A missing template and a
        // missing component are both reported here and both give nullptr, so callers only have to
        // stop.
        const orin::TemplateRef t = orin::Resources::Get().Load<orin::Template>(path);
        if (!t) {
            ADD_FAILURE() << path << " did not load: " << JoinedErrors();
            return nullptr;
        }
        orin::GameObject* object = t->Instantiate(canvasObject);
        T* component = object ? object->GetComponent<T>() : nullptr;
        if (!component) ADD_FAILURE() << path << " has no component";
        return component;
    }

    static std::string Lang(int code) { return std::string(StringTable::Get().Lang(code).content); }

    void Tap(const orin::Component* c) {
        // Presses and releases at the centre of the component's rectangle before a single step, so
        // one frame sees the whole tap. The object must have a RectTransform.
        const orin::Vec2 p = c->gameObject()->GetComponent<orin::ui::RectTransform>()->worldCenter();
        world.input().PushPointerDown(p);
        world.input().PushPointerUp(p);
        Step();
    }

    // The message box shown on top, nullptr when none is.
    PopupMessage* ShownMessage() const {
        PopupMessage* shown = nullptr;
        // Keeps the last box found and takes it for the top one.
        for (PopupMessage* box : world.FindObjectsOfType<PopupMessage>(false)) shown = box;
        return shown;
    }

    // These four stay null until Boot has run.
    orin::GameObject* canvasObject = nullptr;
    orin::GameObject* hostObject = nullptr;
    AppRecorder* app = nullptr;
    PopupMessageUtility* popups = nullptr;
};

}  // namespace vela::timeline_test
