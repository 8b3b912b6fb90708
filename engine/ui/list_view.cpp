/*
 * Shows a long list through views for just the rows in and near the viewport. ReloadData() asks
 * the delegate for the row count and sizes and turns them into running offsets; RefreshVisible()
 * then finds the visible rows by binary search, recycles views that left the range and asks the
 * delegate for the missing ones. The delegate is expected to get its views from GetCellView(),
 * which draws on the free lists that Recycle() fills. Scrolling, jumps and viewport changes go
 * through RefreshVisible() alone, so changed data or spacing needs a ReloadData().
 */
#include "engine/ui/list_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"

namespace orin::ui {

void ListView::SetDelegate(IListViewDelegate* d) {
    m_delegate = d;
    // A delegate that is a component is also held through a reference, so delegate() can return
    // null once it is gone. For another kind of delegate only the raw pointer is kept, and its
    // owner must reset it here before destroying the object.
    auto* component = dynamic_cast<Component*>(d);
    m_delegateIsComponent = component != nullptr;
    m_delegateOwner = component;
}

IListViewDelegate* ListView::delegate() const {
    if (m_delegateIsComponent && !m_delegateOwner.Get()) return nullptr;
    return m_delegate;
}

RectTransform* ListView::content() const {
    ScrollRect* sr = m_scrollRect.Get();
    return sr ? sr->content() : nullptr;
}

void ListView::Awake() { EnsureScrollRect(); }

// Uses the assigned scroll rect, else the one on this object, else adds a vertical one, and
// creates the content if there is none. It can run again: the listener id, 0 while unregistered,
// keeps the scroll handler from being added twice.
void ListView::EnsureScrollRect() {
    ScrollRect* sr = m_scrollRect.Get();
    if (!sr) sr = GetComponent<ScrollRect>();
    if (!sr) {
        sr = gameObject()->AddComponent<ScrollRect>();
        sr->SetHorizontal(false);
    }
    m_scrollRect = sr;
    RectTransform* c = sr->content();
    if (!c) {
        c = RectTransform::Create("Content", sr->viewport()->gameObject());
        sr->SetContent(c);
    }
    // Rows hang from the content's top edge; the content grows downwards.
    c->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    c->SetPivot({0.5f, 1.0f});
    c->SetSizeDelta({0.0f, m_contentSize});
    if (m_scrollListener == 0) {
        m_scrollListener = sr->onValueChanged.AddListener([this](Vec2 v) { OnScrollRectChanged(v); });
    }
}

void ListView::OnDestroy() {
    // The listener captures this, so it must not outlive the list view.
    if (ScrollRect* sr = m_scrollRect.Get(); sr && m_scrollListener != 0) sr->onValueChanged.RemoveListener(m_scrollListener);
    m_scrollListener = 0;
}

float ListView::viewportSize() const {
    ScrollRect* sr = m_scrollRect.Get();
    return sr ? sr->viewport()->rect().height : rectTransform()->rect().height;
}

float ListView::ScrollSize() const { return std::max(0.0f, m_contentSize - viewportSize()); }

float ListView::ScrollPosition() const {
    const RectTransform* c = content();
    // The content is anchored and pivoted at its top edge, so its y is the distance scrolled down
    // from the start of the list.
    return c ? c->anchoredPosition().y : 0.0f;
}

float ListView::NormalizedScrollPosition() const {
    const float size = ScrollSize();
    return size > 0.0f ? std::clamp(ScrollPosition() / size, 0.0f, 1.0f) : 0.0f;
}

void ListView::SetScrollPosition(float position) {
    RectTransform* c = content();
    if (!c) return;
    const float p = std::clamp(position, 0.0f, ScrollSize());
    if (ScrollRect* sr = m_scrollRect.Get()) {
        // Movement is stopped first so that leftover scrolling does not carry the content away
        // from the requested position.
        sr->StopMovement();
        sr->SetContentPosition({c->anchoredPosition().x, p});
    } else {
        c->SetAnchoredPositionY(p);
    }
    RefreshVisible(false);
}

void ListView::JumpToDataIndex(int dataIndex, float viewportOffset, float cellOffset) {
    if (dataIndex < 0 || dataIndex >= NumberOfCells()) return;
    const auto i = static_cast<std::size_t>(dataIndex);
    // viewportOffset picks a point in the view and cellOffset a point in the row, both as
    // fractions, and the two are brought together. For a row at 500 of height 40 in a view of 300,
    // 0.5 and 0.5 give 500 - 150 + 20 = 370, which centres the row. SetScrollPosition() clamps the
    // result at the ends of the list.
    SetScrollPosition(static_cast<float>(m_offsets[i]) - viewportOffset * viewportSize() + cellOffset * m_sizes[i]);
}

float ListView::GetRowOffset(int dataIndex) const {
    ORIN_ASSERT(dataIndex >= 0 && dataIndex < NumberOfCells(), "ListView::GetRowOffset(): row out of range");
    return static_cast<float>(m_offsets[static_cast<std::size_t>(dataIndex)]);
}

float ListView::GetRowSize(int dataIndex) const {
    ORIN_ASSERT(dataIndex >= 0 && dataIndex < NumberOfCells(), "ListView::GetRowSize(): row out of range");
    return m_sizes[static_cast<std::size_t>(dataIndex)];
}

// ---- layout -------------------------------------------------------------------

namespace {

// The first index where two size lists differ (or the shorter one's length),
// a block of rows at a time with memcmp. A size that compares equal but
// differs in its bytes (0 and -0) only counts as a change, which is safe.
std::size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    constexpr std::size_t kBlock = 256;
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i + kBlock <= common && std::memcmp(a.data() + i, b.data() + i, kBlock * sizeof(float)) == 0) i += kBlock;
    while (i < common && std::memcmp(a.data() + i, b.data() + i, sizeof(float)) == 0) ++i;
    return i;
}

}  // namespace

// Rebuilds the layout from the delegate and scrolls to a fraction of the scroll range, 0 being the
// top and 1 the end. The order matters: offsets need the sizes, the scroll range needs the new
// content size, and the visible rows need the final position.
void ListView::ReloadData(float scrollPositionFactor) {
    if (!m_scrollRect) EnsureScrollRect();
    // Every view goes back first: a reload may change any row.
    for (Ref<ListCellView>& ref : m_active) {
        if (ListCellView* cell = ref.Get()) Recycle(cell);
        ref = nullptr;
    }
    m_active.clear();
    m_activeStart = m_activeEnd = -1;

    IListViewDelegate* d = delegate();
    const int n = d ? std::max(0, d->GetNumberOfCells(*this)) : 0;
    // The sizes are asked into a scratch array and compared with the last
    // layout's: rows up to the first change keep their offsets, so a long
    // list that only grew at the end (the chat) re-adds just its new rows.
    const auto count = static_cast<std::size_t>(n);
    m_freshSizes.resize(count);
    // Without a delegate n is 0, so the short circuit and the empty loop keep d from being used.
    // When the delegate does not fill the whole array at once, each row is asked for singly.
    if (n == 0 || !d->GetCellViewSizes(*this, std::span<float>(m_freshSizes))) {
        for (std::size_t k = 0; k < count; ++k) m_freshSizes[k] = d->GetCellViewSize(*this, static_cast<int>(k));
    }
    const std::size_t previous = m_sizes.size();
    std::size_t start = 0;
    if (previous > 0 && m_laidOutPaddingTop == m_paddingTop && m_laidOutSpacing == m_spacing) {
        // Offsets up to the first changed row hold; the end is always redone,
        // as it has no spacing after the last row, whichever that now is.
        start = std::min(FirstDifference(m_sizes, m_freshSizes), previous - 1);
        // Keeps start a valid row of the new list when it got shorter. Growing from 100 to 103
        // equal rows gives a first difference of 100, lowered to 99 above: row 99 keeps its
        // offset, but the spacing after it has to be added now.
        if (count > 0) start = std::min(start, count - 1);
    }
    // No NaN, infinite or negative sizes (written without branches, so a
    // long list is checked at vector speed). The rows before `start` equal
    // the last layout's, which were checked then.
    for (std::size_t k = start; k < count; ++k) {
        const float size = m_freshSizes[k];
        // NaN fails the first comparison and infinity the second, so both become 0, as negative
        // sizes do.
        m_freshSizes[k] = size >= 0.0f && size <= std::numeric_limits<float>::max() ? size : 0.0f;
    }
    // The old sizes become the scratch array of the next reload, which reuses their memory.
    m_sizes.swap(m_freshSizes);
    m_offsets.resize(count + 1);
    m_laidOutPaddingTop = m_paddingTop;
    m_laidOutSpacing = m_spacing;
    // The offset at start is still the old one, as start lies inside both the old and the new
    // list. The sum runs in double so that rounding errors stay small over a long list.
    double offset = start > 0 ? m_offsets[start] : m_paddingTop;
    for (std::size_t k = start; k < count; ++k) {
        m_offsets[k] = offset;
        offset += m_sizes[k];
        if (k + 1 < count) offset += m_spacing;
    }
    // One entry past the last row holds the end of the rows. With a top padding of 10, two rows of
    // 40 and a spacing of 5, the offsets are 10, 55 and 95; a bottom padding of 10 makes the
    // content 105 high.
    m_offsets[count] = offset;
    m_contentSize = static_cast<float>(offset + m_paddingBottom);
    if (RectTransform* c = content()) {
        c->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        c->SetPivot({0.5f, 1.0f});
        c->SetSizeDelta({c->sizeDelta().x, m_contentSize});
    }
    const float factor = std::isfinite(scrollPositionFactor) ? std::clamp(scrollPositionFactor, 0.0f, 1.0f) : 0.0f;
    if (RectTransform* c = content()) {
        const float p = factor * ScrollSize();
        if (ScrollRect* sr = m_scrollRect.Get()) {
            sr->StopMovement();
            sr->SetContentPosition({c->anchoredPosition().x, p});
        } else {
            c->SetAnchoredPositionY(p);
        }
    }
    m_lastViewport = viewportSize();
    RefreshVisible(true);
}

// Gives the first and last row that touch the view, without look-ahead, or -1 for both when there
// is none, as when the view lies wholly within a gap between rows.
void ListView::VisibleRange(int& first, int& last) const {
    first = last = -1;
    const int n = NumberOfCells();
    if (n == 0) return;
    const double top = ScrollPosition();
    const double bottom = top + viewportSize();
    // A row is above the view when it ends at or above its top; a row of
    // no height counts as visible on the top line itself, so rows not yet
    // measured (height 0) get built and can measure themselves. Both edges
    // are monotonic in the row index: binary searches.
    auto above = [&](int i) {
        const auto k = static_cast<std::size_t>(i);
        return m_sizes[k] > 0.0f ? m_offsets[k] + m_sizes[k] <= top : m_offsets[k] < top;
    };
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (above(mid)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    const int f = lo;
    // Finds the first row that starts at or below the bottom edge; the one before it is the last
    // visible. With rows of 50 and no spacing, a top of 60 and a view of 100, row 0 ends at 50 and
    // is above, so first is 1; the bottom is 160, row 4 at 200 is the first beyond it, so last is
    // 3.
    const auto it = std::lower_bound(m_offsets.begin(), m_offsets.begin() + n, bottom);
    const int l = static_cast<int>(it - m_offsets.begin()) - 1;
    if (f >= n || l < 0 || f > l) return;
    first = f;
    last = l;
}

int ListView::FirstVisibleRowIndex() const {
    int f = -1, l = -1;
    VisibleRange(f, l);
    return f;
}

int ListView::LastVisibleRowIndex() const {
    int f = -1, l = -1;
    VisibleRange(f, l);
    return l;
}

void ListView::Place(ListCellView* cell, int dataIndex) const {
    const auto k = static_cast<std::size_t>(dataIndex);
    RectTransform* rt = cell->rectTransform();
    rt->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rt->SetPivot({0.5f, 1.0f});
    rt->SetSizeDelta({0.0f, m_sizes[k]});
    // Offsets grow downwards while y grows upwards, hence the minus sign.
    rt->SetAnchoredPosition({0.0f, -static_cast<float>(m_offsets[k])});
}

// Brings the active views in line with the scroll position. With rebuild false, views whose rows
// stay in range are kept untouched, which is sound because offsets change only in ReloadData(),
// and that recycles every view first.
void ListView::RefreshVisible(bool rebuild) {
    if (m_refreshing) return;  // a delegate scrolling while it builds a row
    m_refreshing = true;
    int first = -1, last = -1;
    VisibleRange(first, last);
    const int n = NumberOfCells();
    int a = -1, b = -1;
    if (first >= 0) {
        a = std::max(0, first - m_lookAhead);
        b = std::min(n - 1, last + m_lookAhead);
    }
    // After ClearAll the views come back only once the view moves.
    const bool stillCleared = m_cleared && ScrollPosition() == m_clearedAt && viewportSize() == m_clearedViewport;
    // An unchanged range costs no more than the search. This exit must clear m_refreshing too, or
    // later refreshes would all return at the top.
    if (!rebuild && ((a == m_activeStart && b == m_activeEnd) || stillCleared)) {
        m_refreshing = false;
        return;
    }
    m_cleared = false;
    const int oldStart = m_activeStart;
    const int oldEnd = m_activeEnd;
    // Leaving rows are recycled before new ones are built, so their views can be reused in the
    // same pass. Going from rows 3 to 7 to rows 5 to 9 frees 3 and 4, keeps 5 to 7 and builds 8
    // and 9. A start of -1 skips the loop.
    for (int i = oldStart; i >= 0 && i <= oldEnd; ++i) {
        Ref<ListCellView>& slot = m_active[static_cast<std::size_t>(i - oldStart)];
        ListCellView* cell = slot.Get();
        if (cell && (rebuild || i < a || i > b)) {
            Recycle(cell);
            slot = nullptr;
        }
    }
    m_scratch.clear();
    IListViewDelegate* d = delegate();
    for (int i = a; i >= 0 && i <= b; ++i) {
        ListCellView* cell = nullptr;
        if (i >= oldStart && i <= oldEnd && oldStart >= 0) cell = m_active[static_cast<std::size_t>(i - oldStart)].Get();
        if (!cell && d) {
            cell = d->GetCellView(*this, i, i);
            if (cell) {
                // The indices are set only after the delegate has returned, so it must go by the
                // row number it is passed. Both fields receive the row's index in the data.
                cell->dataIndex = i;
                cell->cellIndex = i;
                cell->active = true;
                Place(cell, i);
                cellViewVisibilityChanged.Invoke(*cell);
            }
        }
        // An empty slot is stored when there is no view, so that slot k always belongs to row
        // m_activeStart + k. The row is asked for again when the range next changes.
        m_scratch.emplace_back(cell);
    }
    m_active.swap(m_scratch);
    m_scratch.clear();
    m_activeStart = a;
    m_activeEnd = b;
    m_refreshing = false;
}

void ListView::Recycle(ListCellView* cell) {
    // The order is part of the contract with listeners: OnRecycled and cellViewWillRecycle see the
    // view still marked active, and the visibility event sees it inactive but with its dataIndex.
    // Only then is the object deactivated and the index reset.
    cell->OnRecycled();
    cellViewWillRecycle.Invoke(*cell);
    cell->active = false;
    cellViewVisibilityChanged.Invoke(*cell);
    cell->gameObject()->SetActive(false);
    cell->dataIndex = -1;
    FreeList* list = FindFreeList(cell->m_template);
    // A view is destroyed when its template already has enough waiting, or when it has no free
    // list because it did not come from GetCellView().
    if (list && list->cells.size() < kMaxWaitingPerTemplate) {
        list->cells.emplace_back(cell);
    } else {
        world().Destroy(cell->gameObject());
    }
}

ListView::FreeList* ListView::FindFreeList(const Template* tpl) {
    for (FreeList& f : m_free) {
        if (f.tpl.get() == tpl) return &f;
    }
    return nullptr;
}

ListCellView* ListView::GetCellView(const TemplateRef& tpl) {
    ORIN_ASSERT(tpl != nullptr, "ListView::GetCellView(): null template");
    FreeList* list = FindFreeList(tpl.get());
    if (list) {
        while (!list->cells.empty()) {
            ListCellView* cell = list->cells.back().Get();
            list->cells.pop_back();
            // A waiting view may have been destroyed from elsewhere; such entries are dropped and
            // the search goes on.
            if (!cell || cell->IsDestroyed()) continue;
            cell->gameObject()->SetActive(true);
            return cell;
        }
    }
    if (!m_scrollRect) EnsureScrollRect();
    RectTransform* c = content();
    GameObject* go = tpl->Instantiate(c->gameObject());
    if (!go) return nullptr;
    auto* cell = go->GetComponent<ListCellView>();
    if (!cell) {
        ReportError(tpl->file() + ": the root of a list row template needs a ListCellView component");
        world().Destroy(go);
        return nullptr;
    }
    cell->m_template = tpl.get();
    // The first view of a template creates its free list, which Recycle() later finds through
    // m_template.
    if (!list) m_free.push_back({tpl, {}});
    return cell;
}

void ListView::RefreshActiveCellViews() {
    for (const Ref<ListCellView>& ref : m_active) {
        if (ListCellView* cell = ref.Get()) cell->RefreshCellView();
    }
}

void ListView::ClearAll() {
    m_cleared = true;
    // The position and view height are remembered so that RefreshVisible() does not bring the rows
    // straight back; a change in either, or a rebuild, ends the cleared state.
    m_clearedAt = ScrollPosition();
    m_clearedViewport = viewportSize();
    for (Ref<ListCellView>& ref : m_active) {
        if (ListCellView* cell = ref.Get()) Recycle(cell);
        ref = nullptr;
    }
    m_active.clear();
    m_activeStart = m_activeEnd = -1;
    // This runs after the active views were recycled, since Recycle() may just have put them into
    // these lists.
    for (FreeList& list : m_free) {
        for (const Ref<ListCellView>& ref : list.cells) {
            if (ListCellView* cell = ref.Get()) world().Destroy(cell->gameObject());
        }
        list.cells.clear();
    }
}

// Look-ahead rows are found too, so a result does not mean the row is on screen. Null means the
// row is out of range or has no view.
ListCellView* ListView::GetCellViewAtDataIndex(int dataIndex) const {
    if (m_activeStart < 0 || dataIndex < m_activeStart || dataIndex > m_activeEnd) return nullptr;
    return m_active[static_cast<std::size_t>(dataIndex - m_activeStart)].Get();
}

std::size_t ListView::ActiveCount() const {
    std::size_t n = 0;
    // Empty slots are not counted, so this can be less than the number of rows in the range.
    for (const Ref<ListCellView>& ref : m_active) n += ref.Get() ? 1 : 0;
    return n;
}

std::size_t ListView::RecycledCount() const {
    std::size_t n = 0;
    for (const FreeList& list : m_free) {
        for (const Ref<ListCellView>& ref : list.cells) n += ref.Get() ? 1 : 0;
    }
    return n;
}

void ListView::OnScrollRectChanged(Vec2 normalized) {
    // Views are updated before the event, so its listeners find the rows of the new position.
    RefreshVisible(false);
    scrollerScrolled.Invoke(*this, normalized, ScrollPosition());
}

void ListView::LateUpdate() {
    // A view that grew or shrank (a screen resized the panel) shows other rows.
    const float view = viewportSize();
    // Only the height is watched; ReloadData() stores it as well, which avoids a second refresh
    // after a reload.
    if (view != m_lastViewport) {
        m_lastViewport = view;
        RefreshVisible(false);
    }
}

// Padding and spacing set here reach the offsets at the next ReloadData(), which compares the top
// padding and spacing with those of the last layout and redoes all offsets if either differs.
void ListView::Fields(FieldMap& f) {
    f("scrollRect", m_scrollRect);
    f("paddingTop", m_paddingTop);
    f("paddingBottom", m_paddingBottom);
    f("spacing", m_spacing);
    f("lookAhead", m_lookAhead);
}

}  // namespace orin::ui
