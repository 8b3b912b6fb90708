/*
 * Runs the option choice and the pop-up list that goes with it. The value, clicks and loaded data
 * meet in RefreshShownValue, which redraws the caption, while Set is the one place that clamps the
 * index and raises onValueChanged. Show builds a blocker and a list under the root canvas, not
 * under the control, and fills the list with rows that carry their index and owner. A tap on a row
 * comes back through OnItemChosen, a tap on the blocker through Hide, and both tear the two
 * objects down.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "engine/ui/canvas.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"

namespace orin::ui {

void Dropdown::OptionData::Fields(FieldMap& f) {
    f("text", text);
    f("image", image);
}

// The chosen index is kept and only clamped into the new list, without an event: with value 5 and
// three new options it becomes 2.
void Dropdown::SetOptions(std::vector<OptionData> options) {
    m_options = std::move(options);
    Set(m_value, false);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) m_options.push_back({t, nullptr});
    RefreshShownValue();
}

// Resets the value without raising onValueChanged, even if it was not 0.
void Dropdown::ClearOptions() {
    m_options.clear();
    m_value = 0;
    RefreshShownValue();
}

// Clamps before comparing, so with three options a request for 7 selects 2, and raises no event
// when 2 was already chosen. An empty list gives 0.
void Dropdown::Set(int v, bool notify) {
    const int last = static_cast<int>(m_options.size()) - 1;
    const int next = last < 0 ? 0 : std::clamp(v, 0, last);
    if (next == m_value) {
        // The index can stay the same while the option behind it has changed, so the caption is
        // still redrawn.
        RefreshShownValue();
        return;
    }
    m_value = next;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(m_value);
}

void Dropdown::RefreshShownValue() {
    // Checked here as well because Fields hands m_value to the field map directly, past the clamp
    // in Set, and because an empty list keeps the value 0.
    const bool has = m_value >= 0 && m_value < static_cast<int>(m_options.size());
    if (ITextElement* caption = captionText.Get()) caption->SetText(has ? m_options[static_cast<std::size_t>(m_value)].text : "");
    if (Image* image = captionImage.Get()) {
        image->SetSprite(has ? m_options[static_cast<std::size_t>(m_value)].image : nullptr);
        // Without a sprite the image is switched off, so no blank quad shows in the caption.
        image->SetEnabled(image->sprite() != nullptr);
    }
}

void Dropdown::OnPointerClick(PointerEventData& /*eventData*/) {
    if (!IsInteractable()) return;
    Show();
}

std::vector<GameObject*> Dropdown::itemObjects() const {
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& r : m_items) {
        if (GameObject* go = r.Get()) out.push_back(go);
    }
    return out;
}

void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable() || m_options.empty()) return;
    if (!itemTemplate) {
        ReportError("Dropdown on \"" + gameObject()->GetPath() + "\" has no item template to open its list with");
        return;
    }
    Canvas* canvas = nullptr;
    for (GameObject* o = gameObject(); o; o = o->parent()) {
        // There is no break, so the outermost root canvas found on the way up wins.
        if (auto* c = o->GetComponent<Canvas>(); c && c->isRootCanvas()) canvas = c;
    }
    if (!canvas) return;
    RectTransform* canvasRect = canvas->rectTransform();

    // Made before the list so that the list, as the later sibling, is drawn above it and hit
    // first.
    RectTransform* blocker = RectTransform::Create("Blocker", canvas->gameObject());
    blocker->SetAnchors({0, 0}, {1, 1});
    blocker->SetSizeDelta({0, 0});
    // The hit test finds only objects with a graphic, so the blocker needs an Image even though it
    // is invisible.
    blocker->gameObject()->AddComponent<Image>()->SetColor(Color::Clear());
    blocker->gameObject()->AddComponent<DropdownBlocker>()->owner = this;
    m_blocker = blocker->gameObject();

    const int count = static_cast<int>(m_options.size());
    // Ten options with a maximum of 6 and 80-unit rows give a 480-unit window; a maximum of 0 or
    // less still shows one row.
    const int shown = std::max(1, std::min(count, maxVisibleItems));
    const float listHeight = static_cast<float>(shown) * itemHeight;
    const float width = rectTransform()->rect().width;
    // Canvas-local corners of the control: the list hangs below it, or
    // stands on it when it would leave the canvas.
    const auto corners = rectTransform()->GetWorldCorners();
    const Vec2 bottomLeft = canvasRect->InverseTransformPoint(corners[0]);
    const Vec2 topLeft = canvasRect->InverseTransformPoint(corners[1]);
    const Rect canvasLocal = canvasRect->rect();
    // With y pointing up, a control bottom at -100 and a 480-unit list would reach -580; on a
    // canvas ending at -540 the list goes above instead.
    const bool below = bottomLeft.y - listHeight >= canvasLocal.yMin();

    RectTransform* list = RectTransform::Create("Dropdown List", canvas->gameObject());
    list->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // The pivot is the list corner that touches the control: its top-left when hanging below, its
    // bottom-left when standing above.
    list->SetPivot({0.0f, below ? 1.0f : 0.0f});
    list->SetSizeDelta({width, listHeight});
    list->SetAnchoredPosition(below ? bottomLeft : topLeft);
    list->gameObject()->AddComponent<Image>();
    // The mask also limits hit testing, so rows scrolled out of the window take no taps.
    list->gameObject()->AddComponent<Mask>();
    auto* scroll = list->gameObject()->AddComponent<ScrollRect>();
    scroll->SetHorizontal(false);
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    RectTransform* content = RectTransform::Create("Content", list->gameObject());
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1.0f});
    content->SetSizeDelta({0, static_cast<float>(count) * itemHeight});
    scroll->SetContent(content);
    m_list = list->gameObject();

    m_items.clear();
    for (int i = 0; i < count; ++i) {
        GameObject* row = itemTemplate->Instantiate(content->gameObject());
        if (!row) break;
        auto* item = row->GetComponent<DropdownItem>();
        if (!item) {
            ReportError(itemTemplate->file() + ": the root of a dropdown item template needs a DropdownItem component");
            world().Destroy(row);
            // All rows come from the same template, so stopping here reports the problem once
            // instead of once per option.
            break;
        }
        RectTransform* rt = RectTransform::Of(row);
        rt->SetAnchors({0, 1}, {1, 1});
        rt->SetPivot({0.5f, 1.0f});
        rt->SetSizeDelta({0, itemHeight});
        // Rows hang from the content's top edge: with 80-unit rows, row 2 sits at -160.
        rt->SetAnchoredPosition({0, -static_cast<float>(i) * itemHeight});
        const OptionData& option = m_options[static_cast<std::size_t>(i)];
        item->index = i;
        item->owner = this;
        if (ITextElement* t = item->text.Get()) t->SetText(option.text);
        if (Image* img = item->image.Get()) {
            img->SetSprite(option.image);
            img->SetEnabled(option.image != nullptr);
        }
        if (GameObject* mark = item->checkmark.Get()) mark->SetActive(i == m_value);
        m_items.emplace_back(row);
    }
    // The chosen option in view.
    if (count > shown) {
        // Scrolls the chosen row to the top, but not past the end: with ten options, six shown and
        // 80-unit rows, value 2 gives 160 and value 8 gives 320, not 640.
        const float top = std::clamp(static_cast<float>(m_value) * itemHeight, 0.0f,
                                     static_cast<float>(count - shown) * itemHeight);
        content->SetAnchoredPosition({0, top});
    }
}

void Dropdown::Hide() {
    if (GameObject* list = m_list.Get()) world().Destroy(list);
    if (GameObject* blocker = m_blocker.Get()) world().Destroy(blocker);
    // Clearing the references makes IsExpanded false at once, without relying on when Destroy
    // takes effect.
    m_list = nullptr;
    m_blocker = nullptr;
    m_items.clear();
}

void Dropdown::OnItemChosen(int index) {
    // Closed first, so onValueChanged listeners see a closed list and may open it again. The index
    // is a copy, so it outlives the row it came from.
    Hide();
    SetValue(index);
}

void Dropdown::OnEnable() {
    Selectable::OnEnable();
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The list and blocker live under the root canvas and would otherwise stay on screen after the
    // control is gone.
    Hide();
}

void Dropdown::Fields(FieldMap& f) {
    Selectable::Fields(f);
    f("options", m_options);
    f("value", m_value);
    f("captionText", captionText);
    f("captionImage", captionImage);
    f("itemTemplate", itemTemplate);
    f("itemHeight", itemHeight);
    f("maxVisibleItems", maxVisibleItems);
    f("onValueChanged", onValueChanged);
}

void DropdownItem::OnPointerClick(PointerEventData& /*eventData*/) {
    if (Dropdown* d = owner.Get()) d->OnItemChosen(index);
}

// The index and owner are not listed because Show assigns them to each row it builds.
void DropdownItem::Fields(FieldMap& f) {
    f("text", text);
    f("image", image);
    f("checkmark", checkmark);
}

void DropdownBlocker::OnPointerClick(PointerEventData& /*eventData*/) {
    if (Dropdown* d = owner.Get()) d->Hide();
}

}  // namespace orin::ui
