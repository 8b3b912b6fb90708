#pragma once
// The base of the collection tabs' row views (achievement cells, history
// rows, character cells): a recycled row of a list view that takes the
// current font when it is made and after a language change, never on a
// plain refill.

#include <string_view>

#include "engine/ui/list_cell_view.h"
#include "game/collections/collection_fill.h"

namespace vela {

class CollectionCellView : public orin::ui::ListCellView {
public:
    // The current font, when the view does not have it yet.
    void FollowFont() { m_font.Follow(gameObject()); }

    std::string_view TypeName() const override { return "CollectionCellView"; }

private:
    CollectionFont m_font;
};

}  // namespace vela
