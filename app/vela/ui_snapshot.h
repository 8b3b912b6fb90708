#pragma once
// What the screen shows, read from the UI tree of a world: the visible
// texts, the buttons a player could press (with their labels), the chat
// rows on screen, and objects by path from the canvas. Made anew by the
// script and terminal front ends whenever they look at the screen; holds
// plain pointers, so it is used at once and dropped before the next frame.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace orin {
class GameObject;
class World;
}  // namespace orin
namespace orin::ui {
class Text;
}

namespace vela {
class ChatUIComponent;
}

namespace vela::app {

struct PressableButton {
    orin::GameObject* object = nullptr;
    std::string label;  // its texts joined by " "
    bool inChat = false;  // a part of a chat row (a choice, a picture)
};

class UiSnapshot {
public:
    explicit UiSnapshot(orin::World& world);

    // Visible texts outside the chat rows, in tree order, tags stripped;
    // panelTextObjects() holds the text element of each.
    const std::vector<std::string>& panelTexts() const { return m_panelTexts; }
    const std::vector<const orin::ui::Text*>& panelTextObjects() const { return m_panelTextObjects; }
    // The buttons a tap would press now, in tree order: active, enabled,
    // interactable, and on top where a tap at their middle lands.
    const std::vector<PressableButton>& buttons() const { return m_buttons; }
    // The first pressable button whose label contains `part`.
    const PressableButton* FindButton(std::string_view part) const;
    // Whether any visible text contains `part`.
    bool HasText(std::string_view part) const;

    // An object by path from a canvas ("GameUI/Tab/Button"), the main canvas
    // first; a leading "/" makes it a path from the world's root.
    static orin::GameObject* FindPath(orin::World& world, std::string_view path);
    // The path FindPath takes back to `object`: from the canvas it is drawn
    // on ("GameUI/TitleBar/StoreButton"), or "/" and the path from the root
    // for an object under no canvas or hidden by one drawn earlier.
    static std::string PathOf(orin::World& world, const orin::GameObject& object);
    // The visible texts of an object and its children, joined by " ".
    static std::string TextsOf(const orin::GameObject& object);
    // The chat rows on screen as (log index, line): names, lines, and short
    // descriptions of pictures and animations.
    static std::vector<std::pair<int, std::string>> ChatRows(orin::World& world);
    // A text without its rich-text tags.
    static std::string StripTags(std::string_view text);

    // The middle of an object's rect in canvas units ({} without one).
    static orin::Vec2 Middle(const orin::GameObject& object);
    // The object a tap at a canvas point lands on.
    static orin::GameObject* TopmostAt(orin::World& world, orin::Vec2 canvasPoint);
    // Whether `object` is `ancestor` or lies under it.
    static bool Within(const orin::GameObject* object, const orin::GameObject& ancestor);
    // The chat, when it is on screen and nothing lies over its middle (an
    // open popup, another tab slid over it).
    static ChatUIComponent* ChatInFront(orin::World& world);

private:
    void Collect(const orin::GameObject& object, bool inChat);

    orin::World& m_world;
    std::vector<std::string> m_panelTexts;
    std::vector<const orin::ui::Text*> m_panelTextObjects;
    std::vector<std::string> m_allTexts;
    std::vector<PressableButton> m_buttons;
};

}  // namespace vela::app
