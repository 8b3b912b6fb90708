#pragma once
// The route map tab: the chapters of the timeline table as a scrolling
// column of chapter items, alternating between a left and a right template
// (or one template for every chapter), joined by connectors. Built once when
// the game screen initialises its tabs and refreshed each time it comes to
// the front, so a route reached in the middle of a chapter shows at once.

#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/resources/template.h"
#include "engine/ui/scroll_rect.h"
#include "game/story/tab_ui_component.h"
#include "game/ui/button.h"

namespace orin {
class FieldMap;
}

namespace vela {

class TimeLineChapterItem;

class TimelineUIComponent2 : public TabUIComponent {
public:
    enum class TYPE : int { TYPE1 = 0, TYPE2 = 1 };
    // The switch's labels.
    static constexpr int LIST_LABEL = 9066;
    static constexpr int MAP_LABEL = 9067;
    // The timeline record's type takes LEFT, RIGHT and END.
    enum class TimeLine_Type : int { LEFT = 0, RIGHT = 1, END = 2, NONE = 3 };

    TYPE m_TYPE = TYPE::TYPE1;
    orin::Ref<orin::ui::ScrollRect> scrollRect;
    orin::TemplateRef m_SingleTypeItemPrefab;
    orin::TemplateRef m_LeftItemPrefab;
    orin::TemplateRef m_RightItemPrefab;
    float INI_POS_Y = -320.0f;
    // The tab holds the story map as well: a two-way switch at its top shows
    // the chapter list (`m_listRoot`) or the map (`m_mapRoot`).
    orin::Ref<orin::GameObject> m_listRoot;
    orin::Ref<orin::GameObject> m_mapRoot;
    orin::Ref<UIExtension::Button> m_listButton;
    orin::Ref<UIExtension::Button> m_mapButton;

    void Initialize() override;
    void OnComponentAppears() override;
    void SetData();
    void ShowStoryMap(bool map);
    bool storyMapShown() const { return m_mapShown; }

    const std::vector<orin::Ref<TimeLineChapterItem>>& items() const { return m_ItemPrefabList; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "TimelineUIComponent2"; }

private:
    std::vector<orin::Ref<TimeLineChapterItem>> m_ItemPrefabList;
    float TEMP_POS_Y = 0.0f;
    bool m_mapShown = false;
};

}  // namespace vela
