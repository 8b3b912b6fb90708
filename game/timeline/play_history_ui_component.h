#pragma once
// The play history: a chapter's conversation as a read-only list drawn with
// the chat cells, opened from the story map's history buttons. Opening it
// loads the chapter's tables behind a waiting notice (the chapters already
// loaded stay), then slides the panel in. The current chapter shows the
// saved chat log; an earlier chapter shows its opening, from its first line
// along the first way on to its first choice. A panel of the game screen,
// created hidden; the back key closes it.

#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/resources/template.h"
#include "engine/ui/list_view.h"
#include "engine/ui/list_view_delegate.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/content/content_records.h"
#include "game/progress/saved_chat_data.h"
#include "game/story/chat_cell_view_prefab.h"
#include "game/story/game_ui_component.h"
#include "game/ui/button.h"
#include "game/ui/popup_message.h"
#include "game/ui/panel_slide.h"

namespace orin {
class FieldMap;
}

namespace vela {

class PlayHistoryUIComponent : public orin::ui::UIElement,
                               public GameUIComponent::IPanel,
                               public orin::ui::IListViewDelegate {
public:
    static constexpr float SLIDE_TIME = 0.3f;
    // The chapter's title: chapter × 10 + 8490.
    static constexpr int TITLE_BASE = 8490;
    // Said when the chapter's tables cannot be read.
    static constexpr int UNAVAILABLE = 9068;
    // The longest opening an earlier chapter shows.
    static constexpr int MAX_OPENING_ROWS = 400;

    orin::Ref<orin::ui::ListView> scroller;
    orin::Ref<orin::ui::Text> titleText;
    orin::Ref<UIExtension::Button> closeButton;
    std::vector<SavedChatData> data;

    static PlayHistoryUIComponent* Find();

    void Initialize(GameUIComponent& /*gameUI*/) override { Initialize(); }
    void Initialize();
    void Show() override {}
    // False (nothing done) while another chapter is still loading.
    bool Show(int routeId, int chapterId);
    void Close() override;
    bool OnEscClick() override;
    bool IsShown() const override { return m_shown; }
    bool loading() const { return m_loading; }
    int chapter() const { return m_chapter; }

    // The rows of chapter `chapterId` as the panel shows them.
    static std::vector<SavedChatData> EntriesOf(int chapterId);
    // The chat-cell template of an entry (the table of kinds by node type).
    static eChatCellViewPrefab TemplateOf(const ChatData& node, bool isNameCell);

    int GetNumberOfCells(orin::ui::ListView& view) override;
    float GetCellViewSize(orin::ui::ListView& view, int dataIndex) override;
    orin::ui::ListCellView* GetCellView(orin::ui::ListView& view, int dataIndex, int cellIndex) override;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "PlayHistoryUIComponent"; }

private:
    void OnLoaded(int chapterId);
    void CloseNotice();

    bool m_shown = false;
    bool m_loading = false;
    int m_chapter = 0;
    orin::Ref<PopupMessage> m_notice;
    std::vector<orin::TemplateRef> m_templates = std::vector<orin::TemplateRef>(kChatCellViewPrefabCount);
    PanelSlide m_slide;
};

}  // namespace vela
