#pragma once
// The recycling list view: a vertical scroll view whose rows come from a
// delegate (row count, row size, row view). It keeps n + 1 cumulative row
// offsets (top padding, the rows with spacing between them, bottom padding)
// and finds the visible rows by binary search, so scrolling costs the same
// for ten rows or a hundred thousand. Only the views of the visible rows
// (plus lookAhead rows each side) exist; a row that scrolls out goes back to
// its template's free list and is handed out again by GetCellView(template).
// Sizes are read at ReloadData, so a delegate that measures a row while
// building its view gets the new size laid out at the next reload.
//
// The object carries a ScrollRect (added in Awake when missing) whose content
// holds the row views; the scroll position is the distance of the view's top
// below the content's top (0 at the top, ScrollSize() at the bottom).

#include <span>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/resources/template.h"
#include "engine/ui/list_cell_view.h"
#include "engine/ui/list_view_delegate.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_element.h"

namespace orin {
class FieldMap;
}

namespace orin::ui {

class ListView : public UIElement {
public:
    // After the view scrolled (once per frame): normalized scroll-rect
    // position, scroll position.
    Event<ListView&, Vec2, float> scrollerScrolled;
    // A row view became visible (its `active` is true) or was hidden.
    Event<ListCellView&> cellViewVisibilityChanged;
    Event<ListCellView&> cellViewWillRecycle;

    // A delegate that is a component is held weakly; any other must outlive
    // the list view or be reset.
    void SetDelegate(IListViewDelegate* d);
    IListViewDelegate* delegate() const;
    ScrollRect* scrollRect() const { return m_scrollRect.Get(); }
    RectTransform* content() const;

    // Layout settings, applied at the next ReloadData.
    float paddingTop() const { return m_paddingTop; }
    float paddingBottom() const { return m_paddingBottom; }
    float spacing() const { return m_spacing; }
    void SetPaddingTop(float p) { m_paddingTop = p; }
    void SetPaddingBottom(float p) { m_paddingBottom = p; }
    void SetSpacing(float s) { m_spacing = s; }
    int lookAhead() const { return m_lookAhead; }
    void SetLookAhead(int rows) { m_lookAhead = rows < 0 ? 0 : rows; }

    // Reads the row count and sizes again, lays the rows out and scrolls to
    // `scrollPositionFactor` of the scroll size (0 top, 1 bottom).
    void ReloadData(float scrollPositionFactor = 0.0f);
    // Asks every visible row view to refill itself (RefreshCellView).
    void RefreshActiveCellViews();
    // Recycles the visible views and destroys every view; the data and the
    // layout stay, and scrolling builds views again.
    void ClearAll();

    // A view of the template: a recycled one, or a new instance under the
    // content. nullptr (reported) when the template's root has no ListCellView.
    ListCellView* GetCellView(const TemplateRef& tpl);
    template <class T>
    T* GetCellView(const TemplateRef& tpl) {
        return dynamic_cast<T*>(GetCellView(tpl));
    }

    int NumberOfCells() const { return static_cast<int>(m_sizes.size()); }
    float contentSize() const { return m_contentSize; }
    float viewportSize() const;
    float ScrollSize() const;
    float ScrollPosition() const;
    // Clamped to 0..ScrollSize(); the views follow at once.
    void SetScrollPosition(float position);
    // 0 at the top, 1 at the bottom.
    float NormalizedScrollPosition() const;
    // Scrolls so that the row's top sits `viewportOffset` (share of the view
    // height) below the view's top, moved by `cellOffset` of the row's size.
    void JumpToDataIndex(int dataIndex, float viewportOffset = 0.0f, float cellOffset = 0.0f);

    // The rows that overlap the view now; -1 when none does.
    int FirstVisibleRowIndex() const;
    int LastVisibleRowIndex() const;
    // The rows that have views (visible plus look-ahead); -1 when none.
    int ActiveStartIndex() const { return m_activeStart; }
    int ActiveEndIndex() const { return m_activeEnd; }
    ListCellView* GetCellViewAtDataIndex(int dataIndex) const;
    std::size_t ActiveCount() const;
    std::size_t RecycledCount() const;
    // Views waiting for reuse are kept up to this many per template; more
    // are destroyed. A reload that showed thousands of rows at once (a long
    // log measured in one pass) leaves no thousands of idle views that
    // every later frame walks past and memory keeps.
    static constexpr std::size_t kMaxWaitingPerTemplate = 64;

    // The row's top below the content's top, and its size, as laid out at the
    // last reload.
    float GetRowOffset(int dataIndex) const;
    float GetRowSize(int dataIndex) const;

    void Fields(FieldMap& f);
    std::string_view TypeName() const override { return "ListView"; }

protected:
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    struct FreeList {
        TemplateRef tpl;
        std::vector<Ref<ListCellView>> cells;
    };

    void EnsureScrollRect();
    void VisibleRange(int& first, int& last) const;
    void RefreshVisible(bool rebuild);
    void Recycle(ListCellView* cell);
    void Place(ListCellView* cell, int dataIndex) const;
    FreeList* FindFreeList(const Template* tpl);
    void OnScrollRectChanged(Vec2 normalized);

    Ref<ScrollRect> m_scrollRect;
    IListViewDelegate* m_delegate = nullptr;
    Ref<Component> m_delegateOwner;
    bool m_delegateIsComponent = false;
    Event<Vec2>::Id m_scrollListener = 0;

    float m_paddingTop = 0.0f;
    float m_paddingBottom = 0.0f;
    float m_spacing = 0.0f;
    int m_lookAhead = 1;

    std::vector<float> m_sizes;
    std::vector<double> m_offsets;  // n + 1: the top of each row, then the end of the last
    std::vector<float> m_freshSizes;  // a reload's sizes before they replace m_sizes
    float m_laidOutPaddingTop = 0.0f;  // the padding and spacing m_offsets were built with
    float m_laidOutSpacing = 0.0f;
    float m_contentSize = 0.0f;
    float m_lastViewport = -1.0f;

    int m_activeStart = -1;
    int m_activeEnd = -1;
    std::vector<Ref<ListCellView>> m_active;  // rows m_activeStart..m_activeEnd
    std::vector<Ref<ListCellView>> m_scratch;
    std::vector<FreeList> m_free;
    bool m_refreshing = false;
    bool m_cleared = false;
    float m_clearedAt = 0.0f;
    float m_clearedViewport = 0.0f;
};

}  // namespace orin::ui
