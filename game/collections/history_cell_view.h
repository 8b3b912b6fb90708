#pragma once
// One row of the encyclopedia grid, recycled by the list view and filled by
// its tab: each slot shows a discovered entry's picture (covering the
// square slot, its aspect kept) and title and opens the description panel,
// marks an entry a restart disabled with an overlay, and shows an
// undiscovered one locked with its hint or "???". Slots beyond the table's
// ids are hidden.

#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/collections/collection_cell_view.h"
#include "game/collections/history_ui_component.h"
#include "game/ui/button.h"

namespace orin {
class FieldMap;
}

namespace vela {

class HistoryUIComponent;

class HistoryCellView : public CollectionCellView {
public:
    static constexpr std::string_view UNKNOWN_TITLE = "???";

    struct ContentInfo {
        // The slot's button; its text element is the caption.
        orin::Ref<UIExtension::Button> button;
        orin::Ref<orin::ui::Image> image;
        orin::Ref<orin::ui::Image> empty_Image;
        orin::Ref<orin::ui::Text> index_text;
        // Filled per slot, not serialised.
        CollectionFill::NumberBuffer number{};

        void Fields(orin::FieldMap& f);
    };

    // The history id of the row's first slot.
    int id = 0;
    std::vector<ContentInfo> contents;
    orin::Color captionColor = orin::Color::White();
    orin::Color lockedCaptionColor{0.6f, 0.66f, 0.75f, 1.0f};

    void Initialize(HistoryUIComponent* owner);
    // Fills the row whose first slot is grid entry `index`.
    void SetData(int index);
    // A slot's tap: the click sound and the description panel of id + index.
    void ShowContent(int index);

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "HistoryCellView"; }

protected:
    void Awake() override;

private:
    void FillSlot(ContentInfo& slot, int historyId);

    orin::Ref<HistoryUIComponent> m_owner;
    // The pictures' tint as authored, shown by locked slots.
    std::vector<orin::Color> m_lockedImageColors;
};

}  // namespace vela
