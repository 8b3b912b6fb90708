#pragma once
// What a ListView asks its data source: how many rows, how tall each row is,
// and the view of a row (usually taken from ListView::GetCellView(template)
// and filled). Rows may differ in size; a row's size is read again at each
// reload, so a delegate may store a height measured while building the view.

#include <span>

namespace orin::ui {

class ListView;
class ListCellView;

class IListViewDelegate {
public:
    virtual ~IListViewDelegate() = default;
    virtual int GetNumberOfCells(ListView& view) = 0;
    virtual float GetCellViewSize(ListView& view, int dataIndex) = 0;
    // Optional: every row's size at once (sizes has one slot per row). A long
    // list reloads often (the chat reloads for each new row), and one call
    // instead of one per row keeps a reload at memory speed. Answer false to
    // be asked row by row.
    virtual bool GetCellViewSizes(ListView& /*view*/, std::span<float> /*sizes*/) { return false; }
    // May return nullptr: the row then has no view.
    virtual ListCellView* GetCellView(ListView& view, int dataIndex, int cellIndex) = 0;
};

}  // namespace orin::ui
