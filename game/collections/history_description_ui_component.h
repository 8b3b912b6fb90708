#pragma once
// The description panel of a discovered encyclopedia entry: its title,
// picture and a description that starts folded away. A tap on the picture
// area unfolds it over a dimming layer, the next folds it again; a tap
// during a switch reverses it from where it is. The panel slides in from
// the right over the tabs and out again on the close button or the back
// key. Built hidden from its template under the game screen.

#include <string_view>

#include "engine/core/ref.h"
#include "engine/tween/tween_handle.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/collections/collection_panel.h"

namespace orin {
class FieldMap;
}

namespace vela {

class HistoryDescriptionUIComponent : public CollectionPanel {
public:
    static constexpr float SWITCH_TIME = 0.3f;
    // The dimming layer's alpha while the description is unfolded.
    static constexpr float DIM_ALPHA = 0.8f;
    // The text code of the line under the picture.
    static constexpr int TAP_HINT_CODE = 9105;

    orin::Ref<orin::ui::Text> titleText;
    orin::Ref<orin::ui::Image> image;
    orin::Ref<orin::ui::Image> popoverImage;
    orin::Ref<orin::ui::Text> descriptionText;
    // Shown while the description is folded away (its text is left empty:
    // the element's own icon invites the tap).
    orin::Ref<orin::ui::Text> tap2descriptionText;
    orin::Ref<orin::ui::Button> closeButton;
    // The line under the picture that invites the tap; optional.
    orin::Ref<orin::ui::Text> tapHintText;
    // The picture area whose tap calls SwitchContent.
    orin::Ref<orin::ui::Button> switchButton;

    using CollectionPanel::Show;
    // Opens the panel for history id `index`, folded.
    void Show(int index);
    void SwitchContent();
    void Close() override;

    // The state the last switch turned to (true: description shown).
    bool IsUnfolded() const { return m_unfolded; }
    bool IsSwitching() const { return m_switch.IsActive(); }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "HistoryDescriptionUIComponent"; }

protected:
    void Awake() override;

private:
    orin::tween::Sequence m_switch;
    bool m_unfolded = false;
};

}  // namespace vela
