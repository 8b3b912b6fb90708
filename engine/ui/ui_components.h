#pragma once
// Registers the toolkit's components under their type names, so templates can
// name them: RectTransform, Canvas, Image, Text, Mask, GraphicRaycaster,
// Selectable, Button, Slider, Dropdown, DropdownItem, ScrollRect, GridLayout,
// ListView, ListCellView. Front ends and tests call it once per world before
// loading templates.

namespace orin {
class ComponentRegistry;
}

namespace orin::ui {

void RegisterComponents(ComponentRegistry& registry);

}  // namespace orin::ui
