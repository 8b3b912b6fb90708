/*
 * Ties each toolkit component class to the string that templates use for it, in one flat run of
 * registrations on the registry it is given.
 */
#include "engine/ui/ui_components.h"

#include "engine/resources/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/list_cell_view.h"
#include "engine/ui/list_view.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace orin::ui {

// The strings are independent of the C++ class names, so renaming a class leaves templates working
// as long as its string stays. A new component needs its header included above and a line here
// before a template can name it.
void RegisterComponents(ComponentRegistry& registry) {
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Canvas>("Canvas");
    registry.Register<Image>("Image");
    registry.Register<Text>("Text");
    registry.Register<Mask>("Mask");
    registry.Register<CanvasGroup>("CanvasGroup");
    registry.Register<GraphicRaycaster>("GraphicRaycaster");
    // Registered in its own right as well as being the base of Slider.
    registry.Register<Selectable>("Selectable");
    registry.Register<Button>("Button");
    registry.Register<Slider>("Slider");
    registry.Register<Dropdown>("Dropdown");
    registry.Register<DropdownItem>("DropdownItem");
    registry.Register<InputField>("InputField");
    registry.Register<ScrollRect>("ScrollRect");
    registry.Register<GridLayout>("GridLayout");
    registry.Register<ListView>("ListView");
    registry.Register<ListCellView>("ListCellView");
}

}  // namespace orin::ui
