#pragma once
// One cell of the achievements list, recycled by the list view and filled
// by its tab for a row: an earned achievement shows its picture (in white)
// and name and opens the information panel on a tap; one not earned shows
// the lock picture in the template's tint and its hint, or "??" while the
// hint is hidden, and takes no tap.

#include <string_view>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/collections/achievement_ui_component.h"
#include "game/collections/collection_cell_view.h"

namespace orin {
class FieldMap;
}

namespace vela {

struct Achievement;
class AchievementUIComponent;

class AchievementCellView : public CollectionCellView {
public:
    static constexpr std::string_view UNKNOWN_TITLE = "??";

    int id = 0;
    orin::Ref<orin::ui::Image> image;
    orin::Ref<orin::ui::Text> index_text;
    orin::Ref<orin::ui::Text> title;
    orin::Ref<orin::ui::Button> button;
    // Title colours of an earned and a locked achievement.
    orin::Color titleColor = orin::Color::White();
    orin::Color lockedTitleColor{0.6f, 0.66f, 0.75f, 1.0f};
    // The record shown; nullptr for a row without one.
    const Achievement* m_ach = nullptr;

    // The current font; the tab whose state the cell reads (may be null:
    // the cell then reads the progress store itself).
    void Initialize(AchievementUIComponent* owner);
    // Fills the cell for row `index` of the list.
    void SetData(int index);
    // The click sound and the information panel with this achievement
    // (earned ones only: others have their button off).
    void OnClick();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "AchievementCellView"; }

protected:
    void Awake() override;

private:
    orin::Ref<AchievementUIComponent> m_owner;
    // The picture's tint as authored: a locked cell shows it, also after the
    // cell was recycled from an earned row that turned the picture white.
    orin::Color m_lockedImageColor = orin::Color::White();
    CollectionFill::NumberBuffer m_number{};
};

}  // namespace vela
