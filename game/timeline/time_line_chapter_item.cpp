/*
 * Presents one chapter of the list and answers taps on it and on its route buttons. Initialize
 * stores the record, wires the buttons and draws the first state; SetData redraws after progress
 * has changed. Both call SetLockState before SetRoutes, which reads the `m_isUnLock` flag set
 * there. Route k belongs to button k throughout, so the index a button passes to OnRouteBtnClick
 * is also the index into `m_routes`.
 */
#include "game/timeline/time_line_chapter_item.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/progress/data_manager.h"
#include "game/story/game_ui_component.h"
#include "game/story/story_host.h"
#include "game/timeline/chapter_read_share.h"
#include "game/timeline/time_line_route_info_ui.h"
#include "game/timeline/time_line_route_pop_ui.h"
#include "game/timeline/timeline_ui_component2.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"
#include "game/util/format.h"

namespace vela {

// Stops at the first reached route; a chapter with no routes counts as closed.
bool IsChapterOpen(int chapter) {
    for (const Route* route : DataBaseManager::Ins()->GetRoutes(chapter)) {
        if (DataManager::GetRouteState(route->num)) return true;
    }
    return false;
}

void TimeLineChapterItem::Fields(orin::FieldMap& f) {
    f("m_Header_Text", m_Header_Text);
    f("m_ThumImg", m_ThumImg);
    f("m_ChapterBtn", m_ChapterBtn);
    f("m_RoutesBtns", m_RoutesBtns);
    f("m_ConnectSameSObj", m_ConnectSameSObj);
    f("m_ConnectOtherSObj", m_ConnectOtherSObj);
    f("routeSpacing", routeSpacing);
    f("m_ReadShare", m_ReadShare);
    f("m_ReadShareText", m_ReadShareText);
}

void TimeLineChapterItem::Methods(orin::MethodMap& m) {
    m("OnChapterBtnClick", &TimeLineChapterItem::OnChapterBtnClick);
    m("OnRouteBtnClick", &TimeLineChapterItem::OnRouteBtnClick);
}

void TimeLineChapterItem::Initialize(float posY, const Timeline& record) {
    rectTransform()->SetAnchoredPosition({0.0f, posY});
    // The record is copied, so SetData and the tap handlers do not depend on the caller's
    // reference.
    m_data = record;
    m_hasData = true;
    SetLockState();
    if (UIExtension::Button* chapter = m_ChapterBtn.Get()) {
        chapter->onClick.RemoveAllListeners();
        chapter->onClick.AddListener([self = orin::Ref<TimeLineChapterItem>(this)] {
            if (TimeLineChapterItem* item = self.Get()) item->OnChapterBtnClick();
        });
    }
    for (std::size_t k = 0; k < m_RoutesBtns.size(); ++k) {
        UIExtension::Button* button = m_RoutesBtns[k].Get();
        if (!button) continue;
        button->onClick.RemoveAllListeners();
        // `k` is captured by value, so the button keeps its own index after the loop has moved on.
        button->onClick.AddListener([self = orin::Ref<TimeLineChapterItem>(this), k] {
            if (TimeLineChapterItem* item = self.Get()) item->OnRouteBtnClick(static_cast<int>(k));
        });
    }
    // False gives unreached routes the lock picture at the start. SetData passes true, which
    // leaves the picture they already have.
    SetRoutes(false);
}

void TimeLineChapterItem::SetData() {
    // Before Initialize there is no record to draw from, so the call does nothing.
    if (!m_hasData) return;
    SetLockState();
    SetRoutes(true);
}

void TimeLineChapterItem::SetLockState() {
    if (orin::ui::Text* header = m_Header_Text.Get()) {
        header->SetText(std::string(StringTable::Get().Lang(m_data.titleID).content));
    }
    // Worked out anew at each refresh and then kept; a chapter opened later is treated as closed
    // by this item until SetData runs.
    m_isUnLock = IsChapterOpen(m_data.chapter);
    // A closed chapter still takes the tap: it answers with the lock message.
    if (UIExtension::Button* chapter = m_ChapterBtn.Get()) chapter->SetInteractable(true);
    if (orin::ui::Image* thumb = m_ThumImg.Get()) {
        const std::string name = m_isUnLock ? std::string(DataBaseManager::Ins()->GetSourceList(m_data.imageID).Image)
                                            : std::string(Define::DEFAULT_LOCK_IMG);
        thumb->SetSprite(StoryHost::Get().GetSprite(name));
    }
    SetReadShare();
}

void TimeLineChapterItem::SetReadShare() {
    orin::GameObject* badge = m_ReadShare.Get();
    if (!badge) return;
    badge->SetActive(m_isUnLock);
    orin::ui::Text* text = m_ReadShareText.Get();
    if (!m_isUnLock || !text) return;
    text->SetText(ChapterReadShare::Get().PercentText(m_data.chapter));
    // The badge hugs its text, whatever the language makes of it.
    auto* rect = badge->GetComponent<orin::ui::RectTransform>();
    const orin::Vec2 size = rect->sizeDelta();
    // The width is rounded up before the padding is added: a text 121.3 wide gives 122 + 36 = 158.
    // The height stays as it was.
    rect->SetSizeDelta({std::ceil(text->preferredWidth()) + READ_SHARE_PADDING, size.y});
}

bool TimeLineChapterItem::SetRoutes(bool keepUnreachedPictures) {
    m_routes = DataBaseManager::Ins()->GetRoutes(m_data.chapter);
    // All buttons are hidden first, so those beyond the route count stay hidden, and a chapter
    // with too many routes shows none at all.
    for (const auto& button : m_RoutesBtns) {
        if (UIExtension::Button* b = button.Get()) b->gameObject()->SetActive(false);
    }
    if (m_routes.size() > m_RoutesBtns.size()) {
        orin::ReportError(util::Format("Route data수가 {0} 보다 큽니다.", m_RoutesBtns.size()));
        return false;
    }
    for (std::size_t k = 0; k < m_routes.size(); ++k) {
        UIExtension::Button* button = m_RoutesBtns[k].Get();
        if (!button) continue;
        button->gameObject()->SetActive(true);
        if (routeSpacing > 0.0f) {
            // The middle index may be a half, which keeps even counts centred. At a spacing of
            // 200, three routes stand at -200, 0 and 200, two at -100 and 100, and one at 0. With
            // no routes the loop does not run, so the unsigned subtraction cannot wrap.
            const float middle = static_cast<float>(m_routes.size() - 1) / 2.0f;
            button->rectTransform()->SetAnchoredPositionX((static_cast<float>(k) - middle) * routeSpacing);
        }
        const bool reached = DataManager::GetRouteState(m_routes[k]->num);
        // A route button's picture is the Image on the button object.
        auto* picture = button->gameObject()->GetComponent<orin::ui::Image>();
        if (!picture) continue;
        if (m_isUnLock && reached) {
            picture->SetSprite(
                StoryHost::Get().GetSprite(DataBaseManager::Ins()->GetSourceList(m_routes[k]->imageID).Image));
        } else if (!keepUnreachedPictures) {
            picture->SetSprite(StoryHost::Get().GetSprite(Define::DEFAULT_LOCK_IMG));
        }
        button->SetInteractable(m_isUnLock && reached);
    }
    return true;
}

void TimeLineChapterItem::SetConnect(int previousType) {
    orin::GameObject* same = m_ConnectSameSObj.Get();
    orin::GameObject* other = m_ConnectOtherSObj.Get();
    // Both connectors go off first, so a repeated call cannot leave two showing, and a previous
    // type other than LEFT or RIGHT leaves none.
    if (same) same->SetActive(false);
    if (other) other->SetActive(false);
    const auto previous = static_cast<TimelineUIComponent2::TimeLine_Type>(previousType);
    if (previous != TimelineUIComponent2::TimeLine_Type::LEFT && previous != TimelineUIComponent2::TimeLine_Type::RIGHT) {
        return;
    }
    // A LEFT item below a LEFT one shows the "same" connector; a RIGHT item below a LEFT one shows
    // the other.
    if (previousType == m_data.type) {
        if (same) same->SetActive(true);
    } else if (other) {
        other->SetActive(true);
    }
}

// Includes the connector's space below the item: a rect 400 high reports 550.
float TimeLineChapterItem::GetHeight() const { return rectTransform()->size().y + BOTTOM_CONNECT_HEIGHT; }

void TimeLineChapterItem::OnChapterBtnClick() {
    SoundManager::Click();
    // Uses the flag from the last refresh, whereas a route tap asks the progress data directly.
    if (m_isUnLock) {
        if (TimeLineRoutePopUI* pop = TimeLineRoutePopUI::Find()) pop->Show(m_data.chapter);
        return;
    }
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::OneButton);
    if (!box) return;
    const StringTable& strings = StringTable::Get();
    // The button's callback holds a handle and checks it when pressed, instead of keeping the raw
    // pointer.
    orin::Ref<PopupMessage> boxRef(box);
    box->SetupElement(strings.Lang(LOCK_MESSAGE).content, strings.Lang(Define::BTN_TXT_YES).content, [boxRef] {
        if (PopupMessage* b = boxRef.Get()) b->Dispose();
    });
}

void TimeLineChapterItem::OnRouteBtnClick(int index) {
    // `m_routes` can be longer than the button list when SetRoutes has failed, so the index is
    // checked against the routes themselves.
    if (index < 0 || static_cast<std::size_t>(index) >= m_routes.size()) return;
    const Route* route = m_routes[static_cast<std::size_t>(index)];
    // Asked again here because the method is public and can be called for a route whose button is
    // disabled.
    if (!DataManager::GetRouteState(route->num)) return;
    SoundManager::Click();
    if (TimeLineRouteInfoUI* info = TimeLineRouteInfoUI::Find()) info->Show(*route);
}

}  // namespace vela
