#pragma once
// A headless game screen around the real chat tab: the sample resources
// (templates, atlases, fonts), the fixture content tables read from the
// built files, the progress store in a scratch folder, and the screens the
// story player hands over to as small recorders. Frames are stepped by hand
// at 60 per second; taps go through the event system like a finger.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "game/content/content_records.h"
#include "game/content/table.h"
#include "game/content/table_kind.h"
#include "game/content/table_parser.h"
#include "game/progress/data_manager.h"
#include "game/story/chat_ui_component.h"
#include "game/story/story_host.h"
#include "tests/support/game_world_fixture.h"
#include "tools/vela-content/table_compiler.h"

namespace vela::story_test {

using test_support::kFrame;

// The game screen as the story player sees it.
class ScreenRecorder : public orin::Component, public IGameScreen {
public:
    bool interactable() const override { return m_interactable; }
    void SetInteractable(bool value) override {
        m_interactable = value;
        interactableChanges.push_back(value);
    }
    void SetPlayPauseBtnEnable(bool flag) override { playPauseEnabled.push_back(flag); }

    std::vector<bool> interactableChanges;
    std::vector<bool> playPauseEnabled;

private:
    bool m_interactable = true;
};

// The outcome screens and the chapter change: what they were handed and the
// progress store's state at that moment.
class HandOverRecorder : public orin::Component, public IStoryOutcomes, public IChapterChange {
public:
    struct Call {
        std::string what;  // "End", "Dream2", "Death", "Chapter"
        int id = 0;
        int type = 0;
        int storyId = 0;  // DataManager::Id() when called
    };
    void ShowEnd(int endId, int type) override { Record({"End", endId, type, DataManager::Id()}); }
    void ShowDream2(int endId, int type) override { Record({"Dream2", endId, type, DataManager::Id()}); }
    void MoveToDeathScene(int endId) override { Record({"Death", endId, 0, DataManager::Id()}); }
    void ResetChatDataPoc(int nextId) override { Record({"Chapter", nextId, 0, DataManager::Id()}); }

    std::vector<Call> calls;
    // Runs at each call, to look at other state at that moment.
    std::function<void()> onCall;

private:
    void Record(Call call) {
        calls.push_back(std::move(call));
        if (onCall) onCall();
    }
};

class ChatFixture : public test_support::GameWorldFixture {
protected:
    static std::string FixtureTables() { return std::string(VELA_BINARY_DIR) + "/fixtures/content"; }

    ChatFixture() : GameWorldFixture({"vela_story_", "story-tests"}) {
        for (const char* table : {"Character", "End", "SourceList", "LanguageKOR", "Achievement", "History", "Route",
                                  "ChatData2", "Chat2KOR", "ChatData4", "Chat4KOR"}) {
            LoadTable(table);
        }
        // The speakers of the fixture chapter.
        LoadCsv(TableKind::Language,
                "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n"
                "400,,주노,Juno,Juno,Juno,Juno,Juno,Juno,Juno,Juno,Juno,Juno,Juno,Juno,Juno\n"
                "403,,미나,Mina,Mina,Mina,Mina,Mina,Mina,Mina,Mina,Mina,Mina,Mina,Mina,Mina\n"
                "406,,길,Gil,Gil,Gil,Gil,Gil,Gil,Gil,Gil,Gil,Gil,Gil,Gil,Gil\n");
        DataManager::LoadGameDataFromAutoSavedGameData();
        DataManager::ChatAppearingSpeed(1.0f);

        canvasObject = world.CreateObject("Canvas");
        canvasObject->AddComponent<orin::ui::RectTransform>();
        canvasObject->AddComponent<orin::ui::Canvas>();
        hostObject = world.CreateObject("Host");
        screen = hostObject->AddComponent<ScreenRecorder>();
        handOver = hostObject->AddComponent<HandOverRecorder>();
        StoryHost& host = StoryHost::Get();
        host.gameScreen = orin::InterfaceRef<IGameScreen>(screen);
        host.outcomes = orin::InterfaceRef<IStoryOutcomes>(handOver);
        host.chapterChange = orin::InterfaceRef<IChapterChange>(handOver);
        host.getSprite = [](std::string_view raw) { return SampleSprite(raw); };

        const orin::TemplateRef tab = orin::Resources::Get().Load<orin::Template>("Prefabs/GameUI/ChatTab");
        if (!tab) {
            ADD_FAILURE() << "the chat tab template did not load: " << JoinedErrors();
            return;
        }
        chatObject = tab->Instantiate(canvasObject);
        chat = chatObject ? chatObject->GetComponent<ChatUIComponent>() : nullptr;
        if (!chat) {
            ADD_FAILURE() << "no chat tab";
            return;
        }
        chat->Initialize();
    }

    // The game's sprite lookup over the sample atlases, by the short name.
    static orin::SpriteRef SampleSprite(std::string_view raw) {
        return SpriteFromAtlases(raw, {"Achievement", "ImagesAlpha", "ImagesNotAlpha", "Profile", "Thumbnail",
                                       "ChatViewBg", "Timeline", "Icon"});
    }

    void LoadTable(const std::string& name) {
        const std::string path = FixtureTables() + "/" + name + ".bytes";
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::optional<TableKind> kind = KindOfTableFile(name);
        ASSERT_TRUE(kind) << name;
        const ParseSummary summary = ParseTable(*kind, TableBuffer::Own(std::move(bytes)), name + ".bytes");
        ASSERT_FALSE(summary.failed) << name;
    }

    void LoadCsv(TableKind kind, std::string_view csv) {
        const tool::CompileResult compiled = tool::CompileTable(kind, csv, "test.csv");
        for (const tool::Diagnostic& d : compiled.errors) ADD_FAILURE() << d.ToString();
        ParseTable(kind, TableBuffer::Own(compiled.bytes), "test.bytes");
    }

    // Steps until `done` holds; the frames it took, or -1 after `maxFrames`.
    int StepUntil(const std::function<bool()>& done, int maxFrames = 60 * 60) {
        for (int n = 0; n < maxFrames; ++n) {
            if (done()) return n;
            world.Step(kFrame);
        }
        return done() ? maxFrames : -1;
    }

    // Starts the walk on `nodeId` the way the game screen does.
    void StartAt(int nodeId) {
        DataManager::Id(nodeId);
        chat->StartCoroutine(chat->ProcessChatData(false));
    }

    // A tap on an empty part of the chat (above the top padding, on the background).
    void Tap() {
        const orin::Vec2 p{540.0f, 1900.0f};
        world.input().PushPointerDown(p);
        world.input().PushPointerUp(p);
        Step();
    }

    orin::ui::ListView& list() { return *chat->GetScroller(); }
    const std::vector<SavedChatData>& log() const { return chat->m_SaveChatDataList; }
    std::vector<int> LoggedIds() const {
        std::vector<int> ids;
        for (const SavedChatData& e : log()) ids.push_back(e.isNameCell ? -e.id : e.id);
        return ids;
    }
    bool LoggedNode(int id) const {
        for (const SavedChatData& e : log()) {
            if (e.id == id && !e.isNameCell) return true;
        }
        return false;
    }

    orin::GameObject* canvasObject = nullptr;
    orin::GameObject* hostObject = nullptr;
    orin::GameObject* chatObject = nullptr;
    ScreenRecorder* screen = nullptr;
    HandOverRecorder* handOver = nullptr;
    ChatUIComponent* chat = nullptr;
};

}  // namespace vela::story_test
