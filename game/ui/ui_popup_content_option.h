#pragma once
// What the generic popups show as their content: a text, a picture or a
// ready-made UI object, each with the content element's size. Plain values a
// caller fills and hands to PopupManager::AddContent, which reads them during
// the call and keeps nothing of them but the custom instance.

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/resources/sprite.h"
#include "engine/text/text_settings.h"

namespace vela {

enum class EPopupContentType : int {
    ONLY_TEXT = 0,
    ONLY_IMAGE = 1,
    CUSTOM = 2,
};

struct UI_PopupContentOption {
    virtual ~UI_PopupContentOption() = default;
    virtual EPopupContentType contentType() const = 0;

    int width = 0;
    int height = 0;
};

struct UI_PopupContentOptionText : UI_PopupContentOption {
    EPopupContentType contentType() const override { return EPopupContentType::ONLY_TEXT; }

    std::string text;
    int fontSize = 40;
    orin::text::TextAnchor alignment = orin::text::TextAnchor::MiddleCenter;
};

struct UI_PopupContentOptionImage : UI_PopupContentOption {
    EPopupContentType contentType() const override { return EPopupContentType::ONLY_IMAGE; }

    orin::SpriteRef sprite;
};

struct UI_PopupContentOptionCustom : UI_PopupContentOption {
    EPopupContentType contentType() const override { return EPopupContentType::CUSTOM; }

    // Becomes the popup's content; the popup hands it back to its pool, or
    // destroys it, when the popup closes.
    orin::Ref<orin::GameObject> instance;
};

// One button of a popup's button row.
struct ButtonInfo {
    std::string text;
    std::function<void()> eventAction;
    orin::SpriteRef sprite;  // the button's own picture when null
    bool isEnable = true;    // false: shown but not pressable
};

}  // namespace vela
