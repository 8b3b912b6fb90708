/*
 * Fills and drives the developer panel: Awake connects the buttons, Refresh copies the stored
 * progress into the widgets, and the handlers write changes back through DataManager or ask for a
 * jump. The affinity rows are built by the first refresh that finds the list empty and only
 * updated after that; a row's index in statViewers ties an edit to its character. Jumps and resets
 * go through TestChapterSession first, so they act on the player's own save and not on the scratch
 * copy. Widgets are looked up through their refs at each use, and a missing one is skipped.
 */
#include "game/debug/game_helper_ui.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/tween/tween.h"
#include "engine/tween/ui_shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/content/table.h"
#include "game/core/define.h"
#include "game/debug/debug_jump.h"
#include "game/debug/stat_viewer.h"
#include "game/debug/test_chapter_session.h"
#include "game/debug/test_data_set.h"
#include "game/localisation/string_table.h"
#include "game/progress/data_manager.h"
#include "game/story/game_ui_component.h"
#include "game/story/story_host.h"
#include "game/util/format.h"
#include "game/util/orin_util.h"

namespace vela::Tools::GameHelper {
namespace {

constexpr float kPulseSeconds = 0.6f;
// Two columns share the width with one gap between them: (900 - 20) / 2 = 440.
constexpr float kRowWidth = (GameHelperUI::STAT_CONTENT_WIDTH - GameHelperUI::STAT_ROW_GAP) / 2.0f;
// The pitch runs from the top of one line to the top of the next, so a row is 100 - 20 = 80 high.
constexpr float kRowHeight = GameHelperUI::STAT_ROW_PITCH - GameHelperUI::STAT_ROW_GAP;

}  // namespace

void GameHelperUI::Fields(orin::FieldMap& f) {
    f("canvas", canvas);
    f("graphicRaycaster", graphicRaycaster);
    f("closeButton", closeButton);
    f("m_EventsText", m_EventsText);
    f("gameIdInputField", gameIdInputField);
    f("gameIdAdoptionButton", gameIdAdoptionButton);
    f("resetSaveDataButton", resetSaveDataButton);
    f("m_MessageText", m_MessageText);
    f("statViewer", statViewer);
    f("statViewerTemplate", statViewerTemplate);
}

void GameHelperUI::Awake() {
    // A second pass would add every listener again, and one press would then act twice.
    if (m_wired) return;
    m_wired = true;
    // The listeners hold a ref instead of `this` and resolve it at the press, so a press that
    // finds no panel does nothing.
    orin::Ref<GameHelperUI> self(this);
    if (UIExtension::Button* close = closeButton.Get()) {
        close->onClick.AddListener([self] {
            if (GameHelperUI* ui = self.Get()) ui->SetShown(false, false);
        });
    }
    if (UIExtension::Button* adopt = gameIdAdoptionButton.Get()) {
        adopt->onClick.AddListener([self] {
            if (GameHelperUI* ui = self.Get()) ui->OnAdopt();
        });
    }
    if (UIExtension::Button* reset = resetSaveDataButton.Get()) {
        reset->onClick.AddListener([self] {
            if (GameHelperUI* ui = self.Get()) ui->OnResetSaveData();
        });
    }
}

// The pulse loops without end, so it has to be stopped before the image it tints goes away.
void GameHelperUI::OnDestroy() { m_pulse->Kill(); }

// A panel without a canvas counts as hidden.
bool GameHelperUI::shown() const {
    const orin::ui::Canvas* c = canvas.Get();
    return c && c->enabled();
}

bool GameHelperUI::takesInput() const {
    const orin::ui::GraphicRaycaster* r = graphicRaycaster.Get();
    return r && r->enabled();
}

void GameHelperUI::SetShown(bool drawn, bool input) {
    if (orin::ui::Canvas* c = canvas.Get()) c->SetEnabled(drawn);
    if (orin::ui::GraphicRaycaster* r = graphicRaycaster.Get()) r->SetEnabled(input);
    // A field left editing would keep the keyboard while the panel is away.
    if (!drawn) {
        if (orin::ui::InputField* field = gameIdInputField.Get()) field->DeactivateInputField();
        for (const orin::Ref<StatViewer>& row : statViewers) {
            if (StatViewer* viewer = row.Get(); viewer && viewer->inputField) viewer->inputField->DeactivateInputField();
        }
        // Hiding stops the pulse, but showing does not start it: that is left to Refresh.
        m_pulse->Kill();
    }
}

// RefreshStats has to come before LayOutStats, which takes the list's height from the number of
// rows made.
void GameHelperUI::Refresh() {
    StartPulse();
    RefreshEvents();
    RefreshNodeField();
    RefreshStats();
    LayOutStats();
}

// Step 1: the close button pulses between white and black tints, for as
// long as the panel is up.
void GameHelperUI::StartPulse() {
    // The old sequence is stopped before its handle is replaced; otherwise it would go on tinting
    // the same image with nothing left to stop it.
    m_pulse->Kill();
    UIExtension::Button* close = closeButton.Get();
    orin::ui::Image* image = close ? close->gameObject()->GetComponent<orin::ui::Image>() : nullptr;
    if (!image) return;
    // A pulse killed halfway leaves its tint behind, so each new one starts from white. One loop
    // then takes 0.6 s to black and 0.6 s back.
    image->SetColor(orin::Color::White());
    m_pulse = orin::tween::NewSequence();
    m_pulse->Append(orin::tween::DOColor(image, orin::Color::Black(), kPulseSeconds))
        ->Append(orin::tween::DOColor(image, orin::Color::White(), kPulseSeconds))
        ->SetLoops(-1);
}

std::string GameHelperUI::EventsText() {
    std::string out;
    for (const Events& e : Table::Get().Events) {
        out += util::Format("{0}:{1}, ", e.num, DataManager::GetEventContains(e.num) ? "True" : "False");
    }
    return out;
}

void GameHelperUI::RefreshEvents() {
    if (orin::ui::Text* text = m_EventsText.Get()) text->SetText(EventsText());
}

void GameHelperUI::RefreshNodeField() {
    if (orin::ui::InputField* field = gameIdInputField.Get()) field->SetTextWithoutNotify(std::to_string(DataManager::Id()));
}

// A missing field and a text that does not parse both give nullopt, so callers need only one
// check.
std::optional<int> GameHelperUI::FieldNumber() const {
    const orin::ui::InputField* field = gameIdInputField.Get();
    if (!field) return std::nullopt;
    return orin::util::OrinUtil::TryParseInt(field->text());
}

void GameHelperUI::ShowMessage(std::string_view text) {
    if (orin::ui::Text* line = m_MessageText.Get()) line->SetText(text);
}

void GameHelperUI::OnAdopt() {
    const std::optional<int> id = FieldNumber();
    // Returning before the message is cleared keeps the last refusal readable while the field
    // holds no number.
    if (!id) return;
    ShowMessage("");
    if (*id == TestDataSet::TEST_CHAPTER) {
        StartTestChapter();
        return;
    }
    Jump(*id);
}

void GameHelperUI::Jump(int id) {
    // Leaving the test chapter: the player's own save comes back first, so the
    // jump goes on from their progress.
    if (TestChapterSession* session = TestChapterSession::Active()) session->Leave();
    // Looked up only after the session has been left, so the player's save is back even when no
    // jump is linked.
    IDebugJump* jump = DebugJumpLink::Get().jump.Get();
    if (!jump) {
        ShowMessage("no chapter change is linked");
        return;
    }
    orin::Ref<GameHelperUI> self(this);
    // The callback resolves the panel again, since it may run after this method has returned. It
    // shows the reason and puts the stored node id back in the field in place of the number typed.
    jump->JumpToNode(id, [self](const std::string& why) {
        if (GameHelperUI* ui = self.Get()) {
            ui->ShowMessage(why);
            ui->RefreshNodeField();
        }
    });
}

void GameHelperUI::StartTestChapter() {
    // Checked before Enter, so that the store is not moved to a scratch folder for a chapter that
    // cannot start.
    IChapterChange* change = StoryHost::Get().chapterChange.Get();
    if (!change) {
        ShowMessage("no chapter change is linked");
        return;
    }
    std::string error;
    // The store must be on the scratch folder before the chapter data changes, because whatever
    // the chapter saves goes to the folder open at that time. If the session is active already,
    // Enter returns true and the chapter simply starts over.
    if (!TestChapterSession::Get().Enter(error)) {
        ShowMessage(error);
        return;
    }
    // The walk must not read the nodes the test chapter replaces.
    if (GameUIComponent* game = GameUIComponent::Get()) game->StopChat();
    TestDataSet::SetTestData();
    // Starts the chapter only now, when its nodes are in the table.
    change->ResetChatDataPoc(TestDataSet::TEST_CHAPTER);
    RefreshNodeField();
}

void GameHelperUI::OnResetSaveData() {
    // The number itself is not used; it only gates the button, as a text that is not a number
    // makes both buttons do nothing.
    if (!FieldNumber()) return;
    ShowMessage("");
    // The session is left before the reset, so the reset applies to the player's folder. Done the
    // other way round, Leave would reload the old progress over it. The Leave inside Jump then
    // finds no active session.
    if (TestChapterSession* session = TestChapterSession::Active()) session->Leave();
    DataManager::ResetSaveData();
    Jump(Define::DefaultChatDataID);
}

// Step 4: one row per character record, made once; each refresh shows the
// stored affinities.
void GameHelperUI::RefreshStats() {
    orin::ui::ScrollRect* scroll = statViewer.Get();
    orin::ui::RectTransform* content = scroll ? scroll->content() : nullptr;
    // Rows are made only while the list is empty, so later refreshes keep the same objects and
    // their listeners.
    if (statViewers.empty() && content && statViewerTemplate) {
        orin::Ref<GameHelperUI> self(this);
        int row = 0;
        for (const Character& character : Table::Get().Character) {
            StatViewer* viewer = statViewerTemplate->InstantiateAs<StatViewer>(content->gameObject());
            if (!viewer) break;
            viewer->character = character.num;
            if (orin::ui::InputField* field = viewer->inputField.Get()) {
                // The row number is captured by value and matches the viewer's place in
                // statViewers, since the push and the increment below always go together.
                field->onEndEdit.AddListener([self, row](std::string text) {
                    if (GameHelperUI* ui = self.Get()) ui->OnStatEdited(row, text);
                });
            }
            statViewers.emplace_back(viewer);
            ++row;
        }
    }
    const StringTable& strings = StringTable::Get();
    for (const orin::Ref<StatViewer>& ref : statViewers) {
        StatViewer* viewer = ref.Get();
        if (!viewer) continue;
        const Character* character = Table::Get().Character.Find(viewer->character);
        if (orin::ui::Text* label = viewer->text.Get()) {
            // A character whose record is no longer found is labelled with its bare id.
            label->SetText(character ? std::string(strings.Lang(character->nameCode).content)
                                     : std::to_string(viewer->character));
        }
        if (orin::ui::InputField* field = viewer->inputField.Get()) {
            // Set without notifying, so that showing a stored value is not taken for an edit.
            field->SetTextWithoutNotify(std::to_string(DataManager::GetCharacterStat(viewer->character)));
        }
    }
}

void GameHelperUI::OnStatEdited(int row, const std::string& text) {
    // The index comes from a listener, so it is checked against the list before use; an index out
    // of range is ignored.
    if (row < 0 || static_cast<std::size_t>(row) >= statViewers.size()) return;
    StatViewer* viewer = statViewers[static_cast<std::size_t>(row)].Get();
    if (!viewer) return;
    // A number is stored under the viewer's character id, not under the row number, which is only
    // a position in the list.
    if (const std::optional<int> value = orin::util::OrinUtil::TryParseInt(text)) {
        DataManager::SetCharacterStat(viewer->character, *value);
        return;
    }
    // Text that is not a number is replaced by the stored affinity, so the field does not keep
    // showing a value that was not saved.
    if (orin::ui::InputField* field = viewer->inputField.Get()) {
        field->SetTextWithoutNotify(std::to_string(DataManager::GetCharacterStat(viewer->character)));
    }
}

float GameHelperUI::ContentHeight(int rows) {
    if (rows <= 0) return 0.0f;
    // Adding rows % 2 rounds an odd count up to a full line, and the last line has no gap below
    // it. Five rows make 2 + 1 = 3 lines, so 3 * 100 - 20 = 280.
    return static_cast<float>(rows / 2 + rows % 2) * STAT_ROW_PITCH - STAT_ROW_GAP;
}

// Step 5: the rows two to a line in a content 900 wide; from 1600 on the
// list stops growing and scrolls, below that it shows every row unscrolled.
void GameHelperUI::LayOutStats() {
    orin::ui::ScrollRect* scroll = statViewer.Get();
    orin::ui::RectTransform* content = scroll ? scroll->content() : nullptr;
    if (!content) return;
    const float height = ContentHeight(static_cast<int>(statViewers.size()));
    // With two rows to a line, 32 rows are 16 * 100 - 20 = 1580 high and fit, while 33 rows need
    // 1680 and scroll inside a view of 1600.
    const bool scrolls = height >= STAT_MAX_HEIGHT;
    content->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    content->SetPivot({0.0f, 1.0f});
    content->SetSizeDelta({STAT_CONTENT_WIDTH, height});
    if (auto* view = scroll->gameObject()->GetComponent<orin::ui::RectTransform>()) {
        view->SetSizeDelta({STAT_CONTENT_WIDTH, std::min(height, STAT_MAX_HEIGHT)});
    }
    scroll->SetVertical(scrolls);
    // A list that fits goes back to the top, as an offset left from scrolling could not be
    // scrolled away. A scrolling list keeps its place across refreshes.
    if (!scrolls) content->SetAnchoredPosition({0.0f, 0.0f});
    for (std::size_t i = 0; i < statViewers.size(); ++i) {
        StatViewer* viewer = statViewers[i].Get();
        auto* rect = viewer ? viewer->gameObject()->GetComponent<orin::ui::RectTransform>() : nullptr;
        if (!rect) continue;
        rect->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        rect->SetPivot({0.0f, 1.0f});
        rect->SetSizeDelta({kRowWidth, kRowHeight});
        // Even indexes go left and odd ones right, and y falls with each line: row 3 lies at x =
        // 440 + 20 = 460 and y = -100. The place depends on the index alone, so a skipped row
        // leaves its slot empty.
        rect->SetAnchoredPosition({static_cast<float>(i % 2) * (kRowWidth + STAT_ROW_GAP),
                                   -static_cast<float>(i / 2) * STAT_ROW_PITCH});
    }
}

}  // namespace vela::Tools::GameHelper
