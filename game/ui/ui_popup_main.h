#pragma once
// The base panel of the generic popups: a full-screen background that may
// close the popup when tapped, a panel with a title, a content area and a row
// of buttons, and a close button. PopupManager spawns it from its pool, gives
// it an id through Create and fills it; closing hands it (and the content and
// buttons it took from pools) back to the pools. Derived panels (the
// cross-promotion notice) extend Create, Destroy and OnBackKey.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/resources/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/ui_popup_content_option.h"

namespace orin {
class FieldMap;
}

namespace vela {

class UI_PopupMain : public orin::Component {
public:
    orin::Ref<orin::ui::RectTransform> m_popupPanel;
    orin::Ref<orin::ui::Text> m_title;
    orin::Ref<orin::ui::RectTransform> m_contentPanel;
    orin::Ref<orin::ui::RectTransform> m_buttonPanel;  // carries a GridLayout
    orin::Ref<orin::ui::Button> m_closeButton;
    bool m_isCloseByBackgroundTouch = true;

    virtual void Create(std::string_view scene, int id, std::string_view title, bool isShowCloseButton,
                        bool isCloseByBackgroundTouch, int popupWidth, int popupHeight, int titleHeight,
                        bool isShowForceClose);
    // Destroys the popup object outright (a pooled popup is closed instead).
    virtual void Destroy();

    void AddContentOnlyText(const UI_PopupContentOptionText& option, orin::GameObject* content);
    void AddContentOnlyImage(const UI_PopupContentOptionImage& option, orin::GameObject* content);
    void AddContentCustomType(const UI_PopupContentOptionCustom& option);
    // A row of buttons spawned from the pool of the template `buttonKey`.
    void AddButton(int width, int height, int spacing, const std::vector<ButtonInfo>& buttons,
                   std::string_view buttonKey);
    void SetPopupPanelSprite(orin::SpriteRef sprite);

    void OnTouchBackground();
    void OnTouchCloseButton();
    // The back key while this popup is the top one: closes it. A panel that
    // must do more on closing (the cross-promotion notice) says so here.
    virtual void OnBackKey();

    int GetID() const { return m_id; }
    orin::GameObject* contentObject() const { return m_contentObject.Get(); }
    // The content and buttons this popup took, in the order it took them.
    const std::vector<orin::Ref<orin::GameObject>>& parts() const { return m_parts; }

    // Hands the pooled content and buttons back and puts the content panel
    // back to its template layout, so a reused panel starts empty.
    void ReleaseParts();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "UI_PopupMain"; }

protected:
    void Awake() override;
    void Methods(orin::MethodMap& m) override;

    int m_id = -1;
    orin::Ref<orin::GameObject> m_contentObject;

private:
    struct SavedSprite {
        orin::Ref<orin::GameObject> button;
        orin::SpriteRef sprite;
    };
    struct Layout {
        orin::Vec2 anchoredPosition;
        orin::Vec2 sizeDelta;
    };

    std::vector<orin::Ref<orin::GameObject>> m_parts;
    std::vector<SavedSprite> m_savedSprites;
    Layout m_contentLayout;
    bool m_layoutSaved = false;
};

}  // namespace vela
