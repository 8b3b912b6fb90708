#pragma once
// A character's profile panel: wallpaper, portrait, name, the profile text,
// the affinity (only once the game was finished) and a column of the
// character's notes, revealed ones with their text and locked ones with a
// lock, in a scroll view that slides in from the right over the tabs. The
// content is as tall as the profile text's laid-out height for its width
// plus the notes, so a long profile neither overlaps the notes nor cuts the
// column short. Note rows come from a pool and live from Show to Close; a
// second Show recycles the rows of the first. Built hidden from its template
// under the game screen.

#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/resources/template.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/collections/character_list_ui_component.h"
#include "game/collections/collection_panel.h"

namespace orin {
class FieldMap;
}

namespace vela {

class CharacterInfoAddItem;
struct Information;

class CharacterInfoUIComponent : public CollectionPanel {
public:
    // The text code of the notes' heading.
    static constexpr int NOTES_TITLE_CODE = 9103;

    orin::Ref<orin::ui::ScrollRect> m_ScrollRect;
    orin::Ref<orin::ui::Text> titleText;
    orin::Ref<orin::ui::Image> backgroundImage;
    orin::Ref<orin::ui::Image> thumbnailImage;
    orin::Ref<orin::ui::Slider> statSlider;
    orin::Ref<orin::ui::Text> statText;
    orin::Ref<orin::ui::Text> maxText;
    orin::Ref<orin::ui::Text> informationText;
    orin::Ref<orin::ui::RectTransform> m_contentRect;
    orin::Ref<orin::ui::RectTransform> m_addInfoItemRootRect;
    orin::Ref<orin::ui::Text> notesTitleText;
    orin::Ref<orin::ui::Button> closeButton;
    orin::TemplateRef addInfoItemPrefab;
    // Between the profile text and the notes' heading, the heading's own
    // height, and the room under the last note.
    float notesGap = 60.0f;
    float notesHeaderHeight = 100.0f;
    float contentBottomPadding = 120.0f;

    std::vector<orin::Ref<CharacterInfoAddItem>> m_addInfoItemList;

    void Initialize(GameUIComponent& gameUI) override;
    using CollectionPanel::Show;
    void Show(const CharacterListUIComponent::CharacterInfo& entry);
    void Close() override;

    // The content height and the notes' place from the profile text's
    // laid-out height (ResizeContentByText), then the rows below it.
    void ResizeContentByText();
    void AddComponentAndResizeContent(const Information* note, const std::vector<int>& revealed);

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "CharacterInfoUIComponent"; }

protected:
    void Awake() override;

private:
    void RecycleNotes();
    float m_notesHeight = 0.0f;
};

}  // namespace vela
