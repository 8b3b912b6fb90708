#pragma once
// A row view of a ListView: the component on the root of a row template. The
// list view sets which row it shows (dataIndex) and its place among the
// active views (cellIndex); the delegate fills it. When a row scrolls out of
// the view it is recycled: OnRecycled runs, the object is deactivated and
// kept in its template's free list for the next row of that template.

#include <string_view>

#include "engine/ui/ui_element.h"

namespace orin {
class Template;
}

namespace orin::ui {

class ListView;

class ListCellView : public UIElement {
public:
    int dataIndex = -1;
    int cellIndex = -1;
    // True while the view shows a row; false in the free list.
    bool active = false;

    // Called by ListView::RefreshActiveCellViews(); refill from the data.
    virtual void RefreshCellView() {}
    // Called just before the view goes back to the free list.
    virtual void OnRecycled() {}

    const Template* sourceTemplate() const { return m_template; }
    std::string_view TypeName() const override { return "ListCellView"; }

private:
    friend class ListView;
    const Template* m_template = nullptr;
};

}  // namespace orin::ui
