#pragma once
// The chat cells, choices and overlays on the real chat tab: the chat
// fixture's world (sample templates, atlases, fonts, fixture tables, the
// progress store in a scratch folder) plus a chapter of nodes written for
// these tests, two pictures of exact sizes for the layout rules, the game
// screen's store and ticket counter as a recorder, and helpers that take a
// cell or an overlay from its shipped template.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "chat_test_fixture.h"
#include "engine/core/game_object.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/table_kind.h"
#include "game/progress/data_manager.h"
#include "game/progress/opiton_setting_with_playing.h"
#include "game/story/choice_screen.h"
#include "game/story/popover_ui_component.h"
#include "game/story/story_host.h"

namespace vela::cells_test {

using story_test::kFrame;

// The game screen as the cells see it: the story's links and the store and
// ticket counter a choice uses.
class ChoiceScreenRecorder : public orin::Component, public IGameScreen, public IChoiceScreen {
public:
    bool interactable() const override { return true; }
    void SetInteractable(bool /*value*/) override {}
    void SetPlayPauseBtnEnable(bool /*flag*/) override {}
    void ShowStoreWindow() override { ++storeShown; }
    void UpdateTicketCounter(bool animate) override {
        counterUpdates.push_back(animate);
        counterBalance.push_back(DataManager::GetTicketAmount());
    }

    int storeShown = 0;
    std::vector<bool> counterUpdates;
    std::vector<int> counterBalance;  // the balance each update showed
};

// One story line in every language column.
inline std::string LineRow(int id, std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    std::string row = std::to_string(id) + ",";
    for (int i = 0; i < 14; ++i) row += "," + quoted;
    return row + "\n";
}

inline constexpr std::string_view kTextHeader = "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n";
inline constexpr std::string_view kNodeHeader =
    "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,param2,"
    "value2,command3,param3,value3,command4,param4,value4,delay\n";

// Picture codes of the test chapter.
inline constexpr int kFace = 901;       // Thumbnail/face_juno
inline constexpr int kProfile = 902;    // Profile/prof_juno, square
inline constexpr int kNoPicture = 903;  // an empty picture name
inline constexpr int kWideCode = 904;   // Images/wide, 400 x 200
inline constexpr int kJuno = 400;       // the fixture's name code of Juno
inline constexpr int kNoName = 999;     // no such text

class CellsFixture : public story_test::ChatFixture {
protected:
    CellsFixture() {
        // The play flags (the clear count) move to the preferences at boot.
        OpitonSettingWithPlaying::Get().Init();
        LoadCsv(TableKind::SourceList,
                "Num,Image\n901,Thumbnail/face_juno\n902,Profile/prof_juno\n903,\n904,Images/wide\n");
        LoadCsv(TableKind::Language, std::string(kTextHeader) + LineRow(60, "Not enough tickets.") +
                                         LineRow(61, "Store") + LineRow(62, "Close"));
        recorder = hostObject->AddComponent<ChoiceScreenRecorder>();
        StoryHost& host = StoryHost::Get();
        host.gameScreen = orin::InterfaceRef<IGameScreen>(recorder);
        host.getSprite = [this](std::string_view raw) { return Sprite(raw); };
    }

    // The game's lookup over the sample atlases, plus two pictures of exact
    // sizes ("wide" 400 x 200, "tall" 200 x 400); every name asked is noted.
    orin::SpriteRef Sprite(std::string_view raw) {
        asked.emplace_back(raw);
        const std::size_t slash = raw.rfind('/');
        const std::string_view name = slash == std::string_view::npos ? raw : raw.substr(slash + 1);
        if (hidden.count(std::string(name))) return nullptr;
        if (name == "wide" || name == "tall") {
            auto sprite = std::make_shared<orin::Sprite>();
            sprite->name = std::string(name);
            sprite->rect = name == "wide" ? orin::Rect{0, 0, 400, 200} : orin::Rect{0, 0, 200, 400};
            return sprite;
        }
        return SampleSprite(raw);
    }

    // Nodes and their lines, in one go.
    struct Node {
        int id;
        std::string row;   // the node's CSV row after its id
        std::string line;  // its story line
    };
    void AddNodes(const std::vector<Node>& nodes) {
        std::string data(kNodeHeader);
        std::string lines(kTextHeader);
        for (const Node& n : nodes) {
            data += std::to_string(n.id) + "," + n.row + "\n";
            lines += LineRow(n.id, n.line);
        }
        LoadCsv(TableKind::ChatData, data);
        LoadCsv(TableKind::ChatLanguage, lines);
    }

    // A fresh instance of a shipped template under the chat tab's content.
    template <class T>
    T* Instantiate(std::string_view name) {
        const orin::TemplateRef tpl =
            orin::Resources::Get().Load<orin::Template>("Prefabs/ChatCellPrefabs/" + std::string(name));
        if (!tpl) {
            ADD_FAILURE() << name << ": " << JoinedErrors();
            return nullptr;
        }
        orin::GameObject* object = tpl->Instantiate(list().content()->gameObject());
        T* found = object ? object->GetComponent<T>() : nullptr;
        if (!found) ADD_FAILURE() << name << " has no component of the expected type";
        return found;
    }

    // The overlay of that template, made the chat tab's own and initialised.
    template <class T>
    T* Overlay(std::string_view name, orin::Ref<T>& slot) {
        if (T* existing = slot.Get()) return existing;
        const orin::TemplateRef tpl =
            orin::Resources::Get().Load<orin::Template>("Prefabs/ChatCellPrefabs/" + std::string(name));
        if (!tpl) {
            ADD_FAILURE() << name << ": " << JoinedErrors();
            return nullptr;
        }
        orin::GameObject* object = tpl->Instantiate(chatObject);
        T* overlay = object ? object->GetComponent<T>() : nullptr;
        if (!overlay) {
            ADD_FAILURE() << name << " has no overlay component";
            return nullptr;
        }
        slot = overlay;
        overlay->Initialize(chat);
        return overlay;
    }

    void SetTickets(int amount) { DataManager::AdjustTicketAmount(amount - DataManager::GetTicketAmount()); }

    // Errors reported since the mark.
    std::size_t Mark() const { return errors.size(); }
    std::vector<std::string> ErrorsSince(std::size_t mark) const {
        return {errors.begin() + static_cast<std::ptrdiff_t>(mark), errors.end()};
    }

    static float LineHeight(orin::ui::Text& text) { return text.font().LineHeight(text.fontSize()); }

    ChoiceScreenRecorder* recorder = nullptr;
    std::vector<std::string> asked;
    std::set<std::string> hidden;  // sprite names the lookup pretends not to have
};

}  // namespace vela::cells_test
