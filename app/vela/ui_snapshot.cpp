/*
 * Walks the UI tree of a world depth first and turns it into plain lists of texts and pressable
 * buttons, which the finders then search. The constructor does the whole walk through Collect,
 * canvas by canvas, so the lists hold the moment of construction and do not follow later changes.
 * A text counts by its own state, while a button must also win a raycast at its middle. The static
 * functions keep nothing between calls: they read the live world each time.
 */
#include "app/vela/ui_snapshot.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/list_cell_view.h"
#include "engine/ui/list_view.h"
#include "engine/ui/text.h"
#include "game/boot/app_main.h"
#include "game/boot/loading_ui_component.h"
#include "game/debug/test_code.h"
#include "game/story/chat_ui_component.h"
#include "game/story/game_ui_component.h"

namespace vela::app {
namespace {

// The alpha test looks at the text's own colour, so a text faded to exactly zero counts as absent
// though its object is active.
bool Shown(const orin::ui::Text& text) {
    return text.enabled() && text.gameObject()->activeInHierarchy() && text.color().a > 0.0f;
}

void Join(std::string& out, std::string_view part) {
    // An empty part adds no separator either, so "Buy", "" and "20" join to "Buy 20" with one
    // space.
    if (part.empty()) return;
    if (!out.empty()) out += ' ';
    out += part;
}

// The canvases the player sees, in drawing order.
std::vector<orin::GameObject*> Canvases(orin::World& world) {
    std::vector<orin::GameObject*> out = world.FindAllWithTag(AppMain::TagMainCanvas);
    for (orin::GameObject* sub : world.FindAllWithTag(AppMain::TagSubCanvas)) out.push_back(sub);
    // The developer tools draw on canvases of their own, above the game's
    // while they are up.
    for (orin::GameObject* tool : world.FindAllWithTag(TestCode::TAG)) {
        const auto* canvas = tool->GetComponent<orin::ui::Canvas>();
        if (canvas && canvas->enabled()) out.push_back(tool);
    }
    return out;
}

// Sibling indices from the world's root: a later one is drawn above.
std::vector<int> DrawOrder(const orin::GameObject& object) {
    std::vector<int> order;
    for (const orin::GameObject* o = &object; o; o = o->parent()) order.insert(order.begin(), o->GetSiblingIndex());
    return order;
}

// The title stays active under the game screen once play starts; it shows
// only while it is drawn above the game screen.
bool TitleHidden(const orin::GameObject& title) {
    GameUIComponent* game = GameUIComponent::Get();
    // Without an active game screen nothing can cover the title, so it counts as shown.
    if (!game || !game->gameObject()->activeInHierarchy()) return false;
    return DrawOrder(title) < DrawOrder(*game->gameObject());
}

// A tap at the button's middle would reach it: the point is on the canvas
// and the topmost thing there is the button or one of its parts. A button
// under an open popup, in a tab slid out of view or clipped away is not.
bool TapReaches(orin::World& world, const orin::GameObject& button) {
    const auto* rect = button.GetComponent<orin::ui::RectTransform>();
    orin::ui::UISystem* ui = orin::ui::UISystem::Find(world);
    if (!rect || !ui) return false;
    // Corners 0 and 2 are opposite ones, so their average is the centre of the rect.
    const auto c = rect->GetWorldCorners();
    const orin::Vec2 mid{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    if (mid.x < 0.0f || mid.y < 0.0f || mid.x > orin::ui::Canvas::kDesignSize.x || mid.y > orin::ui::Canvas::kDesignSize.y) return false;
    // The raycast may land on a label or icon inside the button, so the walk goes up from the hit
    // until it meets the button. A hit on nothing skips the loop and gives false.
    for (const orin::GameObject* hit = ui->eventSystem().Raycast(mid); hit; hit = hit->parent()) {
        if (hit == &button) return true;
    }
    return false;
}

}  // namespace

std::string UiSnapshot::StripTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // An unknown tag costs only its '<': the scan goes on with the next character, so in "a < b
    // <b>c" the first '<' stays and the later "<b>" is still removed, leaving "a < b c".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const std::size_t end = text.find('>', i);
            // Only the markup the text engine knows is taken out; a lone '<' stays.
            if (end != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, end - i - 1);
                if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
                if (tag.starts_with("color") || tag.starts_with("size") || tag == "b" || tag == "i") {
                    i = end;
                    continue;
                }
            }
        }
        // Line breaks become spaces, so each text stays a single line for printing and searching.
        out += (text[i] == '\n' || text[i] == '\r') ? ' ' : text[i];
    }
    return out;
}

UiSnapshot::UiSnapshot(orin::World& world) : m_world(world) {
    for (orin::GameObject* canvas : Canvases(world)) {
        if (canvas->activeInHierarchy()) Collect(*canvas, false);
    }
}

// Adds the object's own texts and button before going into its children, which gives the lists
// their tree order. An inactive object ends the walk for its whole subtree.
void UiSnapshot::Collect(const orin::GameObject& object, bool inChat) {
    if (!object.activeInHierarchy()) return;
    if (object.GetComponent<LoadingUIComponent>() && TitleHidden(object)) return;
    // The flag is passed by value, so it holds for this cell and what lies below it but not for
    // the cell's siblings.
    if (object.GetComponent<orin::ui::ListCellView>()) inChat = true;
    for (orin::ui::Text* text : object.GetComponents<orin::ui::Text>()) {
        if (!Shown(*text)) continue;
        std::string s = StripTags(text->text());
        if (s.empty()) continue;
        // Copied here before the move below empties s; the order of the two must stay.
        m_allTexts.push_back(s);
        if (!inChat) {
            m_panelTexts.push_back(std::move(s));
            // Pushed together with the string above, so the same index in both lists means the
            // same text.
            m_panelTextObjects.push_back(text);
        }
    }
    if (auto* button = object.GetComponent<orin::ui::Button>();
        button && button->enabled() && button->interactable() && TapReaches(m_world, object)) {
        // The label is gathered from the whole subtree now, as the button's texts are usually on
        // child objects that the walk has not reached yet.
        m_buttons.push_back({const_cast<orin::GameObject*>(&object), TextsOf(object), inChat});
    }
    for (const auto& child : object.Children()) Collect(*child, inChat);
}

// The match is case-sensitive and an empty part matches the first button. The pointer leads into
// this snapshot's own list, so it must not outlive the snapshot.
const PressableButton* UiSnapshot::FindButton(std::string_view part) const {
    for (const PressableButton& b : m_buttons) {
        if (b.label.find(part) != std::string::npos) return &b;
    }
    return nullptr;
}

bool UiSnapshot::HasText(std::string_view part) const {
    for (const std::string& t : m_allTexts) {
        if (t.find(part) != std::string::npos) return true;
    }
    return false;
}

orin::GameObject* UiSnapshot::FindPath(orin::World& world, std::string_view path) {
    if (path.starts_with('/')) return world.Find(path.substr(1));
    // The first canvas with a match wins, so a path that exists on two canvases gives the object
    // of the earlier one.
    for (orin::GameObject* canvas : Canvases(world)) {
        if (orin::GameObject* found = canvas->Find(path)) return found;
    }
    return nullptr;
}

// Builds the path from the object upwards until a tagged canvas is met; the canvas's own name is
// left out, since FindPath starts below it.
std::string UiSnapshot::PathOf(orin::World& world, const orin::GameObject& object) {
    std::string below = object.name();
    for (const orin::GameObject* o = object.parent(); o; o = o->parent()) {
        if (o->CompareTag(AppMain::TagMainCanvas) || o->CompareTag(AppMain::TagSubCanvas)) {
            // A same-named object on an earlier canvas would be found first.
            if (FindPath(world, below) == &object) return below;
            break;
        }
        below = o->name() + "/" + below;
    }
    return "/" + object.GetPath();
}

std::string UiSnapshot::TextsOf(const orin::GameObject& object) {
    std::string out;
    for (orin::ui::Text* text : object.GetComponentsInChildren<orin::ui::Text>()) {
        if (Shown(*text)) Join(out, StripTags(text->text()));
    }
    return out;
}

// Each row keeps its data index, so a caller can tell new rows from ones already seen. Skipped
// cells leave gaps in the indices.
std::vector<std::pair<int, std::string>> UiSnapshot::ChatRows(orin::World& world) {
    std::vector<std::pair<int, std::string>> rows;
    GameUIComponent* game = GameUIComponent::Get();
    ChatUIComponent* chat = game ? game->chatUIComponent.Get() : nullptr;
    orin::ui::ListView* view = chat ? chat->GetScroller() : nullptr;
    if (!view || !view->gameObject()->activeInHierarchy()) return rows;
    (void)world;
    for (int i = 0; i < view->NumberOfCells(); ++i) {
        // An entry may have no cell view at the moment, so null is a normal answer here and the
        // entry is passed over.
        orin::ui::ListCellView* cell = view->GetCellViewAtDataIndex(i);
        if (!cell || !cell->gameObject()->activeInHierarchy()) continue;
        std::string line = TextsOf(*cell->gameObject());
        for (const auto& c : cell->gameObject()->Components()) {
            // The mark goes in front of whatever text the row has. A picture without text gives
            // "[picture] ", which the trimming below cuts to "[picture]", so it is still listed.
            if (c->TypeName() == "ImageCell") line = "[picture] " + line;
            if (c->TypeName() == "AnimationCell") line = "[animation] " + line;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty()) rows.emplace_back(i, std::move(line));
    }
    return rows;
}

// Corners (100, 200) and (300, 260) give (200, 230). Callers that must tell a missing rect from a
// real point have to check for the rect themselves.
orin::Vec2 UiSnapshot::Middle(const orin::GameObject& object) {
    const auto* rect = object.GetComponent<orin::ui::RectTransform>();
    if (!rect) return {};
    const auto c = rect->GetWorldCorners();
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

orin::GameObject* UiSnapshot::TopmostAt(orin::World& world, orin::Vec2 canvasPoint) {
    orin::ui::UISystem* ui = orin::ui::UISystem::Find(world);
    return ui ? ui->eventSystem().Raycast(canvasPoint) : nullptr;
}

// A null object gives false, so the result of TopmostAt can be passed in without a check.
bool UiSnapshot::Within(const orin::GameObject* object, const orin::GameObject& ancestor) {
    for (; object; object = object->parent()) {
        if (object == &ancestor) return true;
    }
    return false;
}

ChatUIComponent* UiSnapshot::ChatInFront(orin::World& world) {
    GameUIComponent* game = GameUIComponent::Get();
    ChatUIComponent* chat = game ? game->chatUIComponent.Get() : nullptr;
    if (!chat || !chat->gameObject()->activeInHierarchy()) return nullptr;
    // The test is made at one point, the chat's middle: something that covers only an edge of the
    // chat does not count as lying in front.
    return Within(TopmostAt(world, Middle(*chat->gameObject())), *chat->gameObject()) ? chat : nullptr;
}

}  // namespace vela::app
