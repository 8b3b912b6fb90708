#pragma once
// The UI root of the scene, on the canvas tagged "MainCanvas": it holds the
// two screens (the title screen and the game screen) as sub-canvases by kind.
// Its template lists the screens' templates, which are built under it when
// the scene is loaded; the boot registers them (Init) once the scene is up.

#include <map>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/resources/template.h"
#include "engine/ui/ui_element.h"
#include "game/core/define.h"
#include "game/core/sub_canvas_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

class GameUIComponent;
class LoadingUIComponent;

class RootUIComponent : public orin::ui::UIElement {
public:
    // The scene's instance, searched once and then held. A scene without one
    // reports "Cannot find RootUIComponent from the scene." and gets nullptr.
    static RootUIComponent* Get();

    // Registers LoadingUI and GameUI from the screens below the root
    // (inactive ones included), then initialises the title screen.
    void Init();

    GameUIComponent* GetGameUIComponent() const;
    LoadingUIComponent* GetLoadingUIComponent() const;
    orin::ui::RectTransform* RectTransform() const { return rectTransform(); }

    std::map<eSubCanvas, orin::Ref<SubCanvasComponent>> subCanvases;

    // The screens' templates, built in order under the root.
    std::vector<orin::TemplateRef> subCanvasPrefabs;

    void Fields(orin::FieldMap& f);
    void OnFieldsApplied();
    std::string_view TypeName() const override { return "RootUIComponent"; }

private:
    SubCanvasComponent* Find(eSubCanvas kind) const;
};

}  // namespace vela
