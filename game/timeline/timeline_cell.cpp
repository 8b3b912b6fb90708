/*
 * Fills the story map's cells from their TimelineData entry. Initialize copies the entry into
 * m_info, places the cell and hooks up its button; SetData then reads m_info and the player's
 * route progress to choose texts, pictures and whether the button works, so it has to run after
 * Initialize and again when progress changes. Button presses end either in OpenPlayHistory or in a
 * CheckpointRestart question, and both check the progress again first.
 */
#include "game/timeline/timeline_cell.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/story/story_host.h"
#include "game/timeline/checkpoint_restart.h"
#include "game/timeline/play_history_ui_component.h"
#include "game/util/format.h"

namespace vela {

namespace {

// Code 0 stands for no text, so it gives an empty string without asking the string table.
std::string Text(int code) { return code == 0 ? std::string() : std::string(StringTable::Get().Lang(code).content); }

}  // namespace

void TimelineCell::Fields(orin::FieldMap& /*f*/) {}

void TimelineCell::Initialize(const TimelineData::CellInfo& cell) {
    m_info = cell;
    rectTransform()->SetAnchoredPosition(cell.position);
}

void TitleCell::Fields(orin::FieldMap& f) {
    TimelineCell::Fields(f);
    f("text", text);
}

void TitleCell::SetData() {
    orin::ui::Text* t = text.Get();
    if (!t) return;
    if (m_info.cellType == TimelineData::CellType::EndTitle) {
        // The number goes straight in front of the title with no space: chapterId 3 and the title
        // "Dawn" give "3Dawn".
        t->SetText(util::Format("{0}{1}", m_info.chapterId, Text(m_info.titleCode)));
    } else {
        t->SetText(Text(m_info.titleCode));
    }
}

void ChapterTitleCell::Fields(orin::FieldMap& f) {
    TitleCell::Fields(f);
    f("showHistoryButton", showHistoryButton);
}

void ChapterTitleCell::Methods(orin::MethodMap& m) { m("ShowHistory", &ChapterTitleCell::ShowHistory); }

void ChapterTitleCell::Initialize(const TimelineData::CellInfo& cell) {
    TitleCell::Initialize(cell);
    if (UIExtension::Button* b = showHistoryButton.Get()) {
        if (orin::ui::Text* label = b->text.Get()) label->SetText(Text(Define::PRE_HISTORY));
        // Initialize can run again on the same cell; without this, each further run would add
        // another listener and one press would open the history several times.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self = orin::Ref<ChapterTitleCell>(this)] {
            if (ChapterTitleCell* c = self.Get()) c->ShowHistory();
        });
    }
}

void ChapterTitleCell::SetData() {
    const bool cleared = m_info.IsRouteCleared();
    if (UIExtension::Button* b = showHistoryButton.Get()) {
        b->SetInteractable(cleared);
        // Hidden until one of the cell's routes is reached, and hidden for good on
        // NO_HISTORY_CHAPTER whatever the progress.
        b->gameObject()->SetActive(cleared && m_info.chapterId != NO_HISTORY_CHAPTER);
    }
    // The chapter's name shows from the start; until a route is reached, a second line of question
    // marks stands under it.
    if (orin::ui::Text* t = text.Get()) t->SetText(cleared ? Text(m_info.chapterCode) : Text(m_info.chapterCode) + "\n???");
}

void ChapterTitleCell::ShowHistory() {
    // Methods also offers this by name, so a call can come from elsewhere than the button and the
    // button's state alone wouldn't hold it back.
    if (!m_info.IsRouteCleared()) return;
    SoundManager::Click();
    OpenPlayHistory(m_info.routeId.empty() ? 0 : m_info.routeId.front(), m_info.chapterId);
}

void HistoryCell::Fields(orin::FieldMap& f) {
    ChapterTitleCell::Fields(f);
    f("defaultSprite", defaultSprite);
}

// Unlike the chapter title, the button stays visible before the route is reached and shows
// defaultSprite instead. Without a button the method returns early and leaves the text as it was.
void HistoryCell::SetData() {
    const bool cleared = m_info.IsRouteCleared();
    UIExtension::Button* b = showHistoryButton.Get();
    if (!b) return;
    b->SetInteractable(cleared);
    if (auto* picture = b->gameObject()->GetComponent<orin::ui::Image>()) {
        picture->SetSprite(StoryHost::Get().GetSprite(cleared ? m_info.sprite : defaultSprite));
    }
    if (orin::ui::Text* t = text.Get()) t->SetText(cleared ? Text(m_info.titleCode) : std::string("????"));
}

void CheckpointCell::Fields(orin::FieldMap& f) {
    TimelineCell::Fields(f);
    f("button", button);
    f("label", label);
}

void CheckpointCell::Methods(orin::MethodMap& m) { m("TransitToCheckpoint", &CheckpointCell::TransitToCheckpoint); }

void CheckpointCell::Initialize(const TimelineData::CellInfo& cell) {
    TimelineCell::Initialize(cell);
    if (UIExtension::Button* b = button.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self = orin::Ref<CheckpointCell>(this)] {
            if (CheckpointCell* c = self.Get()) c->TransitToCheckpoint();
        });
    }
}

void CheckpointCell::SetData() {
    const bool cleared = m_info.IsRouteCleared();
    if (UIExtension::Button* b = button.Get()) {
        b->SetInteractable(cleared);
        if (auto* picture = b->gameObject()->GetComponent<orin::ui::Image>()) {
            picture->SetSprite(cleared ? StoryHost::Get().GetSprite(m_info.sprite) : nullptr);
            // No picture at all (the button's backdrop shows), not a blank rectangle.
            picture->SetEnabled(cleared);
        }
    }
    if (orin::ui::Text* t = label.Get()) t->SetText(cleared ? Text(m_info.titleCode) : std::string("????"));
}

void CheckpointCell::TransitToCheckpoint() {
    // Guards calls that arrive by the name given in Methods, as ShowHistory does.
    if (!m_info.IsRouteCleared()) return;
    // The question is the string table's, in the player's language.
    CheckpointRestart::Confirm(StringTable::Get().Lang(Define::GOTO_CHECK_POINT).content,
                               CheckpointRestart::ToNode(m_info.chapterId));
}

void OpenPlayHistory(int routeId, int chapterId) {
    if (PlayHistoryUIComponent* panel = PlayHistoryUIComponent::Find()) panel->Show(routeId, chapterId);
}

}  // namespace vela
