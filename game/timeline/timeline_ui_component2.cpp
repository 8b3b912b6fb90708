/*
 * Builds the column of chapter items from the timeline table and switches the tab between that
 * list and the story map. Initialize wires the two buttons, shows the list, builds the items and
 * leaves the tab inactive. SetData has two paths: with no items yet it builds them, and afterwards
 * it only passes the refresh on to the items it has. OnComponentAppears calls it on every showing
 * and so normally takes the second path.
 */
#include "game/timeline/timeline_ui_component2.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/content/table.h"
#include "game/localisation/font_manager.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/progress/data_manager.h"
#include "game/timeline/time_line_chapter_item.h"

namespace vela {

void TimelineUIComponent2::Fields(orin::FieldMap& f) {
    f("m_TYPE", m_TYPE);
    f("scrollRect", scrollRect);
    f("m_SingleTypeItemPrefab", m_SingleTypeItemPrefab);
    f("m_LeftItemPrefab", m_LeftItemPrefab);
    f("m_RightItemPrefab", m_RightItemPrefab);
    f("INI_POS_Y", INI_POS_Y);
    f("m_listRoot", m_listRoot);
    f("m_mapRoot", m_mapRoot);
    f("m_listButton", m_listButton);
    f("m_mapButton", m_mapButton);
}

void TimelineUIComponent2::ShowStoryMap(bool map) {
    m_mapShown = map;
    if (orin::GameObject* list = m_listRoot.Get()) list->SetActive(!map);
    if (orin::GameObject* mapRoot = m_mapRoot.Get()) mapRoot->SetActive(map);
    // The chosen side is pressed in (not pressable), the other one offered.
    if (UIExtension::Button* b = m_listButton.Get()) b->SetInteractable(map);
    if (UIExtension::Button* b = m_mapButton.Get()) b->SetInteractable(!map);
}

void TimelineUIComponent2::Initialize() {
    // One lambda serves both buttons: map false gives the list button label 9066, map true gives
    // the map button label 9067. A button that is not set is skipped.
    auto bind = [this](UIExtension::Button* b, bool map) {
        if (!b) return;
        if (orin::ui::Text* label = b->text.Get()) {
            label->SetText(std::string(StringTable::Get().Lang(map ? MAP_LABEL : LIST_LABEL).content));
        }
        b->onClick.RemoveAllListeners();
        // The handler holds the tab through a Ref instead of a raw this, so after the tab is gone
        // a click only makes its sound.
        b->onClick.AddListener([self = orin::Ref<TimelineUIComponent2>(this), map] {
            SoundManager::Click();
            if (TimelineUIComponent2* tab = self.Get()) tab->ShowStoryMap(map);
        });
    };
    bind(m_listButton.Get(), false);
    bind(m_mapButton.Get(), true);
    m_mapShown = true;
    ShowStoryMap(false);
    // Every item gets the current font, whichever template it came from.
    for (const auto& item : m_ItemPrefabList) {
        if (TimeLineChapterItem* i = item.Get()) FontManager::Get().ChangeFont(i->gameObject());
    }
    SetData();
    gameObject()->SetActive(false);
}

void TimelineUIComponent2::OnComponentAppears() {
    TabUIComponent::OnComponentAppears();
    // Routes are also reached in the middle of a chapter (the Route command),
    // so the list is brought up to date on every showing, not only after a
    // dream raised the route flag.
    DataManager::RouteUpdated(false);
    SetData();
}

void TimelineUIComponent2::SetData() {
    if (!m_ItemPrefabList.empty()) {
        for (const auto& item : m_ItemPrefabList) {
            if (TimeLineChapterItem* i = item.Get()) i->SetData();
        }
        return;
    }
    // If there is no scroll content the item list stays empty, so the next call tries to build
    // again.
    orin::ui::ScrollRect* scroll = scrollRect.Get();
    orin::ui::RectTransform* content = scroll ? scroll->content() : nullptr;
    if (!content) return;
    TEMP_POS_Y = 0.0f;
    content->SetSizeDelta({0.0f, 0.0f});
    // NONE tells the first item that no chapter stands before it.
    int previous = static_cast<int>(TimeLine_Type::NONE);
    for (const Timeline& entry : Table::Get().Timeline) {
        const Timeline* record = &entry;
        const orin::TemplateRef* tpl = &m_LeftItemPrefab;
        if (record->type == static_cast<int>(TimeLine_Type::RIGHT)) {
            tpl = &m_RightItemPrefab;
        } else if (m_TYPE == TYPE::TYPE2) {
            tpl = &m_SingleTypeItemPrefab;
        }
        // An entry skipped here or below leaves no gap: position, content height and previous stay
        // as they were, so the next item connects to the last one made.
        if (!*tpl) continue;
        orin::GameObject* go = (*tpl)->Instantiate(content->gameObject());
        TimeLineChapterItem* item = go ? go->GetComponent<TimeLineChapterItem>() : nullptr;
        if (!item) continue;
        FontManager::Get().ChangeFont(go);
        // Items run downward from INI_POS_Y: with three heights of 400 they stand at -320, -720
        // and -1120, and the content ends 1200 high.
        item->Initialize(INI_POS_Y + TEMP_POS_Y, *record);
        item->SetConnect(previous);
        TEMP_POS_Y -= item->GetHeight();
        content->SetSizeDelta({0.0f, content->sizeDelta().y + item->GetHeight()});
        m_ItemPrefabList.emplace_back(item);
        previous = record->type;
    }
}

}  // namespace vela
