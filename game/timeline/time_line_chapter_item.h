#pragma once
// One chapter of the route map's chapter list: its title, its picture (the
// lock picture until one of its routes is reached), the route buttons of its
// template and the connector to the item above. Built by the chapter-list
// tab from one of its three templates and kept for the whole run; a tap on
// the chapter opens its checkpoint page, a tap on a reached route its page.

#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/content/content_records.h"
#include "game/ui/button.h"

namespace orin {
class FieldMap;
}

namespace vela {

class TimeLineChapterItem : public orin::ui::UIElement {
public:
    // Space below an item for the connector to the next one.
    static constexpr float BOTTOM_CONNECT_HEIGHT = 150.0f;
    // The answer to a tap on a closed chapter.
    static constexpr int LOCK_MESSAGE = 9060;
    // Room beside the text of the read-share badge (both sides together).
    static constexpr float READ_SHARE_PADDING = 36.0f;

    orin::Ref<orin::ui::Text> m_Header_Text;
    orin::Ref<orin::ui::Image> m_ThumImg;
    orin::Ref<UIExtension::Button> m_ChapterBtn;
    std::vector<orin::Ref<UIExtension::Button>> m_RoutesBtns;
    orin::Ref<orin::GameObject> m_ConnectSameSObj;
    orin::Ref<orin::GameObject> m_ConnectOtherSObj;
    // The share of the chapter read, on its picture once the chapter is open.
    orin::Ref<orin::GameObject> m_ReadShare;
    orin::Ref<orin::ui::Text> m_ReadShareText;
    // When above 0, the shown route buttons are centred in their row this far
    // apart (a chapter with one route shows it in the middle).
    float routeSpacing = 0.0f;

    void Initialize(float posY, const Timeline& record);
    // Refreshes the title, the lock state and the route pictures.
    void SetData();
    // The connector to the item above, whose record type was `previousType`.
    void SetConnect(int previousType);
    float GetHeight() const;
    void OnChapterBtnClick();
    void OnRouteBtnClick(int index);

    bool isUnLock() const { return m_isUnLock; }
    const Timeline* data() const { return m_hasData ? &m_data : nullptr; }
    const std::vector<const Route*>& routes() const { return m_routes; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "TimeLineChapterItem"; }

protected:
    void Methods(orin::MethodMap& m) override;

private:
    void SetLockState();
    void SetReadShare();
    // Shows the buttons of the routes; false (reported) when the template has too few.
    bool SetRoutes(bool keepUnreachedPictures);

    Timeline m_data;
    bool m_hasData = false;
    std::vector<const Route*> m_routes;
    bool m_isUnLock = false;
};

// A chapter is open once any of its routes is reached.
bool IsChapterOpen(int chapter);

}  // namespace vela
