#pragma once
// One checkpoint on a chapter's checkpoint page: its title once its route is
// reached ("????" and not choosable before), and a tap that asks whether to
// restart the story there. Made by the page on every showing, destroyed
// when it closes.

#include <string_view>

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

class TimeLineRouteItem : public orin::ui::UIElement {
public:
    orin::Ref<orin::ui::Image> m_bgImg;
    orin::Ref<UIExtension::Button> m_btn;
    orin::Ref<orin::ui::Text> m_text;
    orin::Ref<orin::GameObject> m_checkIco;
    orin::Ref<orin::GameObject> m_xIco;
    orin::Ref<orin::GameObject> m_moreIco;

    void Initialize(float posY, const Checkpoint& checkpoint);
    float GetHeight() const;
    void OnBtnClick();

    const Checkpoint& data() const { return m_data; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "TimeLineRouteItem"; }

private:
    Checkpoint m_data;
};

}  // namespace vela
