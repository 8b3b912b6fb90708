#pragma once
// A choice among options (the settings screen's language list). A tap opens
// the option list over the screen, below the control (above it when there is
// no room), with a full-screen blocker behind it; a tap on an option chooses
// it and closes the list, a tap outside closes it without a change. The
// caption shows the chosen option. Option rows are built from itemTemplate,
// whose root carries a DropdownItem. onValueChanged runs on a change, not for
// SetValueWithoutNotify.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/resources/interface_ref.h"
#include "engine/resources/sprite.h"
#include "engine/resources/template.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text_element.h"

namespace orin::ui {

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        SpriteRef image;
        void Fields(FieldMap& f);
    };

    Event<int> onValueChanged;

    InterfaceRef<ITextElement> captionText;
    Ref<Image> captionImage;
    // The row template of the open list; its root carries a DropdownItem.
    TemplateRef itemTemplate;
    float itemHeight = 80.0f;
    int maxVisibleItems = 6;

    const std::vector<OptionData>& options() const { return m_options; }
    void SetOptions(std::vector<OptionData> options);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();

    int value() const { return m_value; }
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    // Shows the chosen option in the caption.
    void RefreshShownValue();

    bool IsExpanded() const { return m_list.Get() != nullptr; }
    void Show();
    void Hide();
    // The open list's row objects, in option order (empty when closed).
    std::vector<GameObject*> itemObjects() const;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnItemChosen(int index);

    void Fields(FieldMap& f);
    std::string_view TypeName() const override { return "Dropdown"; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(int v, bool notify);

    std::vector<OptionData> m_options;
    int m_value = 0;
    Ref<GameObject> m_blocker;
    Ref<GameObject> m_list;
    std::vector<Ref<GameObject>> m_items;
};

// One row of an open dropdown list: a tap chooses its option.
class DropdownItem : public UIElement, public IPointerClickHandler {
public:
    InterfaceRef<ITextElement> text;
    Ref<Image> image;
    // Shown on the row of the chosen option.
    Ref<GameObject> checkmark;

    int index = -1;
    Ref<Dropdown> owner;

    void OnPointerClick(PointerEventData& eventData) override;
    void Fields(FieldMap& f);
    std::string_view TypeName() const override { return "DropdownItem"; }
};

// The full-screen layer behind an open list: a tap on it closes the list.
class DropdownBlocker : public UIElement, public IPointerClickHandler {
public:
    Ref<Dropdown> owner;
    void OnPointerClick(PointerEventData& eventData) override;
    std::string_view TypeName() const override { return "DropdownBlocker"; }
};

}  // namespace orin::ui
