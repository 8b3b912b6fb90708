/*
 * Shows a chapter's conversation as rows of a list on a sliding panel. Show requests the chapter's
 * tables and returns; the load's callback runs OnLoaded, which builds the rows with EntriesOf,
 * reloads the list and starts the slide. The list asks this object, as its delegate, for the row
 * count, heights and cells, which are answered from `data`. GetCellView writes heights back into
 * those entries, so drawing a row can change its later size. Initialize has to come before Show,
 * because it sets the delegate.
 */
#include "game/timeline/play_history_ui_component.h"

#include <string>
#include <unordered_set>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/content/data_base_manager.h"
#include "game/content/table.h"
#include "game/content/tag_vocabulary.h"
#include "game/core/define.h"
#include "game/localisation/font_manager.h"
#include "game/localisation/languages.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/progress/data_manager.h"
#include "game/story/chat_cell_view.h"
#include "game/story/chat_ui_component.h"
#include "game/story/story_host.h"
#include "game/timeline/checkpoint_restart.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"

namespace vela {

// The game screen's own panel is preferred; the world is searched when there is no screen or its
// slot holds no panel of this type.
PlayHistoryUIComponent* PlayHistoryUIComponent::Find() {
    if (GameUIComponent* game = GameUIComponent::Get()) {
        if (auto* panel = dynamic_cast<PlayHistoryUIComponent*>(game->playHistoryUIComponent.Get())) return panel;
    }
    return orin::World::Get().FindObjectOfType<PlayHistoryUIComponent>(true);
}

void PlayHistoryUIComponent::Fields(orin::FieldMap& f) {
    f("scroller", scroller);
    f("titleText", titleText);
    f("closeButton", closeButton);
}

void PlayHistoryUIComponent::Initialize() {
    m_slide.Stop();
    data.clear();
    m_shown = false;
    if (orin::ui::ListView* list = scroller.Get()) list->SetDelegate(this);
    if (UIExtension::Button* close = closeButton.Get()) {
        // Cleared first, so that a repeated Initialize still leaves one listener and a tap closes
        // the panel once.
        close->onClick.RemoveAllListeners();
        close->onClick.AddListener([self = orin::Ref<PlayHistoryUIComponent>(this)] {
            SoundManager::Click();
            if (PlayHistoryUIComponent* panel = self.Get()) panel->Close();
        });
    }
    rectTransform()->SetAnchoredPosition({0.0f, 0.0f});
    gameObject()->SetActive(false);
}

// A true result means that the load was accepted, not that the panel is visible: that happens in
// OnLoaded. On false after a refused load the panel stays as it was and a message box is
// requested.
bool PlayHistoryUIComponent::Show(int /*routeId*/, int chapterId) {
    // The load's callback belongs to the first request; a second one would
    // take it over and leave the first chapter's notice up.
    if (m_loading) return false;
    m_chapter = chapterId;
    if (orin::ui::Text* title = titleText.Get()) {
        // Chapter 3, for example, reads text 3 × 10 + 8490 = 8520.
        title->SetText(std::string(StringTable::Get().Lang(chapterId * 10 + TITLE_BASE).content));
    }
    if (PopupMessage* notice = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::NoButton)) {
        notice->SetupElement(StringTable::Get().Lang(Define::TXT_DATA_LODING).content);
        m_notice = notice;
    }
    // Set before the request, because a callback run inside ChapterDataLoad would clear it;
    // setting it afterwards would then leave the panel refusing every later request.
    m_loading = true;
    orin::Ref<PlayHistoryUIComponent> self(this);
    // A chapter whose files are not installed never calls back: refused here.
    const bool started =
        CheckpointRestart::CanLoadChapterOf(chapterId * Define::CHAPTER_DIGIT_VAR + 100) &&
        DataBaseManager::Ins()->ChapterDataLoad(
        chapterId, LanguageCode(DataManager::LanguageSetting()), [self, chapterId] {
            if (PlayHistoryUIComponent* panel = self.Get()) panel->OnLoaded(chapterId);
        });
    if (!started) {
        // No tables for the chapter: the notice goes and the player is told.
        m_loading = false;
        CloseNotice();
        if (PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::OneButton)) {
            orin::Ref<PopupMessage> boxRef(box);
            box->SetupElement(StringTable::Get().Lang(UNAVAILABLE).content,
                              StringTable::Get().Lang(Define::BTN_TXT_YES).content, [boxRef] {
                                  if (PopupMessage* b = boxRef.Get()) b->Dispose();
                              });
        }
    }
    return started;
}

void PlayHistoryUIComponent::CloseNotice() {
    // A notice that is already inactive is not disposed again; the handle is emptied either way,
    // so the next Show starts without one.
    if (PopupMessage* notice = m_notice.Get(); notice && notice->gameObject()->activeSelf()) notice->Dispose();
    m_notice = {};
}

void PlayHistoryUIComponent::OnLoaded(int chapterId) {
    m_loading = false;
    CloseNotice();
    // The rows must be in place before the reloads below, since the list gets its count and cells
    // from `data`.
    data = EntriesOf(chapterId);
    m_shown = true;
    gameObject()->SetActive(true);
    if (orin::ui::ListView* list = scroller.Get()) {
        // The first reload lets the list make cells for a very tall view.
        rectTransform()->SetSizeDelta({0.0f, 99999.0f});
        list->ReloadData();
        rectTransform()->SetSizeDelta({0.0f, 0.0f});
        // This reload follows the return to the normal size and can use the heights that
        // GetCellView stored during the first one.
        list->ReloadData();
    }
    orin::Ref<orin::ui::RectTransform> rect(rectTransform());
    // The goal is x = 0, and the last callback places the panel one width to the right: x = 1080
    // for a panel 1080 wide. The width is read when that callback runs, not here.
    m_slide.ToX(rectTransform(), 0.0f, SLIDE_TIME, {}, [rect] {
        if (orin::ui::RectTransform* r = rect.Get()) r->SetAnchoredPosition({r->rect().width, 0.0f});
    });
}

void PlayHistoryUIComponent::Close() {
    // Cleared at once, so a back key pressed during the slide out is no longer taken by this
    // panel. The object is switched off in the callback instead, as doing it here would hide the
    // slide.
    m_shown = false;
    m_slide.ToX(rectTransform(), rectTransform()->rect().width, SLIDE_TIME,
                [self = orin::Ref<PlayHistoryUIComponent>(this)] {
                    if (PlayHistoryUIComponent* panel = self.Get()) panel->gameObject()->SetActive(false);
                });
}

bool PlayHistoryUIComponent::OnEscClick() {
    if (!m_shown) return false;
    Close();
    return true;
}

std::vector<SavedChatData> PlayHistoryUIComponent::EntriesOf(int chapterId) {
    std::vector<SavedChatData> rows;
    if (chapterId == DataManager::Chapter()) {
        // The chat log as the player sees it now; the one on disk when the
        // chat is not there (it is written only at save points).
        GameUIComponent* game = GameUIComponent::Get();
        if (ChatUIComponent* chat = game ? game->chatUIComponent.Get() : nullptr) {
            for (const SavedChatData& entry : chat->m_SaveChatDataList) {
                // The id divided by the constant, rounded down, is the chapter, so rows of other
                // chapters drop out. With a constant of 1000, id 3120 would belong to chapter 3.
                if (entry.id / Define::CHAPTER_DIGIT_VAR == chapterId) rows.push_back(entry);
            }
            return rows;
        }
        DataManager::LoadChatData(rows);
        return rows;
    }
    // An earlier chapter: its opening, node by node along the first way on,
    // up to its first choice or its end (a loop ends it too).
    const Table& table = Table::Get();
    std::unordered_set<int> seen;
    int id = chapterId * Define::CHAPTER_DIGIT_VAR + 100;
    int lastName = 0;
    int lastFace = 0;
    // The walk ends when the next id lies in another chapter, when the row limit is reached or
    // when an id comes round again; without `seen`, a loop would repeat its rows up to the limit.
    while (id / Define::CHAPTER_DIGIT_VAR == chapterId && static_cast<int>(rows.size()) < MAX_OPENING_ROWS &&
           seen.insert(id).second) {
        const ChatData* node = table.ChatData.Find(id);
        if (!node) break;
        const auto type = static_cast<NodeType>(node->type);
        // Checked before anything is added, so the choice itself gets no row.
        if (type == NodeType::Select || type == NodeType::Select3 || type == NodeType::Select4) break;
        const bool speaks = node->thumbnail != 0 && node->nameCode != 0 &&
                            (type == NodeType::NormalDialog || type == NodeType::NormalDialog_Focused);
        // A name row goes in where the speaker or face changes: lines by A, A, B give name, line,
        // line, name, line. A node that does not speak resets the pair, so A is named again after
        // a monolog. A line at position 0 gets no name row but still counts as the last speaker.
        if (speaks && node->position != 0 && (node->nameCode != lastName || node->thumbnail != lastFace)) {
            rows.emplace_back(id, true);
        }
        lastName = speaks ? node->nameCode : 0;
        lastFace = speaks ? node->thumbnail : 0;
        rows.emplace_back(id, false);
        if (node->nextIndices.empty()) break;
        id = static_cast<int>(node->nextIndices[0]);
    }
    return rows;
}

eChatCellViewPrefab PlayHistoryUIComponent::TemplateOf(const ChatData& node, bool isNameCell) {
    using P = eChatCellViewPrefab;
    // The centre template is the base from which the node's position picks the variant; a position
    // without one falls back to the blank cell.
    auto at = [&](P base) { return ChatCellViewPrefabAt(base, node.position).value_or(P::ChatCell_Blank); };
    if (isNameCell) return at(P::ChatCell_Thumbnail_Center);
    switch (static_cast<NodeType>(node.type)) {
        case NodeType::NormalDialog:
        case NodeType::NormalDialog_Focused: return at(P::ChatCell_NormalDialog_Center);
        case NodeType::Monolog: return at(P::ChatCell_MonologDialog_Center);
        case NodeType::Animation: return at(P::ChatCell_Animation_Center);
        case NodeType::SystemMessage: return P::ChatCell_SystemMessage_1;
        case NodeType::Image:
        case NodeType::Image_ForcePopup: return at(P::ChatCell_Image_Center);
        case NodeType::Artifact: return at(P::ChatCell_Artifact_Center);
        case NodeType::SystemMessage2: return P::ChatCell_SystemMessage_2;
        default: return P::ChatCell_Blank;
    }
}

int PlayHistoryUIComponent::GetNumberOfCells(orin::ui::ListView&) { return static_cast<int>(data.size()); }

float PlayHistoryUIComponent::GetCellViewSize(orin::ui::ListView&, int dataIndex) {
    if (dataIndex < 0 || dataIndex >= static_cast<int>(data.size())) return 0.0f;
    // The stored height, which GetCellView may replace once the row's cell has been filled.
    return data[static_cast<std::size_t>(dataIndex)].height;
}

orin::ui::ListCellView* PlayHistoryUIComponent::GetCellView(orin::ui::ListView& view, int dataIndex, int) {
    if (dataIndex < 0 || dataIndex >= static_cast<int>(data.size())) return nullptr;
    SavedChatData& entry = data[static_cast<std::size_t>(dataIndex)];
    const ChatData* node = Table::Get().ChatData.Find(entry.id);
    const eChatCellViewPrefab prefab = node ? TemplateOf(*node, entry.isNameCell) : eChatCellViewPrefab::ChatCell_Blank;
    const auto index = static_cast<std::size_t>(prefab);
    // Looked up at the first use of each kind and kept. A failed lookup leaves the slot empty, so
    // the next row of that kind tries again.
    if (!m_templates[index]) m_templates[index] = StoryHost::Get().GetChatCellTemplate(ChatCellViewPrefabName(prefab));
    if (!m_templates[index]) return nullptr;
    orin::ui::ListCellView* row = view.GetCellView(m_templates[index]);
    if (!row) return nullptr;
    if (auto* cell = dynamic_cast<ChatCellView*>(row)) {
        cell->Initialize(nullptr);
        // A blank keeps the height stored with the entry.
        float height = entry.height;
        cell->SetData(entry.id, height);
        if (prefab != eChatCellViewPrefab::ChatCell_Blank) entry.height = height;
    }
    // Applied to the row whatever its type, after the cell's content has been set.
    FontManager::Get().ChangeFont(row->gameObject());
    return row;
}

}  // namespace vela
