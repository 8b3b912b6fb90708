#pragma once
// The information panel of an earned achievement: its picture (when it has
// one), name and description on a sheet that slides in from the right over
// the tabs. The close button and the back key slide it out; a tap anywhere
// else on it does nothing. Built hidden from its template under the game
// screen, which initialises it at each chat start.

#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/collections/collection_panel.h"

namespace orin {
class FieldMap;
}

namespace vela {

struct Achievement;

class AchievementInfoUI : public CollectionPanel {
public:
    orin::Ref<orin::ui::Button> m_closeBtn;
    orin::Ref<orin::ui::Text> m_text;
    orin::Ref<orin::ui::Image> m_Image;
    orin::Ref<orin::ui::Text> m_description;

    using CollectionPanel::Show;
    void Show(const Achievement& ach);
    void Close() override;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "AchievementInfoUI"; }

protected:
    void Awake() override;
};

}  // namespace vela
