/*
 * Reads template JSON and turns its nodes into text boxes. Get loads a template once and caches
 * it; Walk follows a slash-separated path of child names and works out each rect from its parent's
 * size on the way down. Box joins that size with the node's Text fields, while FieldBox,
 * FieldNodeSize and GrowingBox first read the node's path from a component on the template's root.
 * Failures are appended to the caller's error list and come back as null or an empty optional.
 */
#include "tools/vela-content/layout_check_templates.h"

#include <algorithm>
#include <fstream>

#include "engine/core/math.h"

namespace vela::tool {
namespace {

using nlohmann::json;

float Number(const json& j, std::size_t i, float fallback) {
    return j.is_array() && j.size() > i && j[i].is_number() ? j[i].get<float>() : fallback;
}

// The fallback works per axis: [0.2] gives x 0.2 and the fallback's y.
orin::Vec2 Pair(const json& rect, const char* key, orin::Vec2 fallback) {
    const auto it = rect.find(key);
    if (it == rect.end()) return fallback;
    return {Number(*it, 0, fallback.x), Number(*it, 1, fallback.y)};
}

// The size of a node's rect in a parent of `parent` size, as the
// RectTransform reads its fields: anchors, pivot, position and size first,
// then an offsetMin and an offsetMax moved over them.
orin::Vec2 RectSize(const json& node, orin::Vec2 parent) {
    const auto r = node.find("rect");
    if (r == node.end() || !r->is_object()) return {100.0f, 100.0f};
    const orin::Vec2 amin = Pair(*r, "anchorMin", {0.5f, 0.5f});
    const orin::Vec2 amax = Pair(*r, "anchorMax", {0.5f, 0.5f});
    const orin::Vec2 pivot = Pair(*r, "pivot", {0.5f, 0.5f});
    orin::Vec2 position = Pair(*r, "anchoredPosition", {0.0f, 0.0f});
    orin::Vec2 size = Pair(*r, "sizeDelta", {100.0f, 100.0f});
    // Moves the lower corner and leaves the upper one in place. With position 0, size 100 and
    // pivot 0.5 the corners are -50 and 50; an offsetMin of 10 gives delta 60, size 40 and
    // position 30, so the corners are 10 and 50. The step below needs that new position to find
    // the upper corner.
    if (r->contains("offsetMin")) {
        const orin::Vec2 want = Pair(*r, "offsetMin", {0.0f, 0.0f});
        const orin::Vec2 delta{want.x - (position.x - size.x * pivot.x), want.y - (position.y - size.y * pivot.y)};
        size = {size.x - delta.x, size.y - delta.y};
        position = {position.x + delta.x * (1.0f - pivot.x), position.y + delta.y * (1.0f - pivot.y)};
    }
    if (r->contains("offsetMax")) {
        const orin::Vec2 want = Pair(*r, "offsetMax", {0.0f, 0.0f});
        const orin::Vec2 delta{want.x - (position.x + size.x * (1.0f - pivot.x)),
                               want.y - (position.y + size.y * (1.0f - pivot.y))};
        // Position is left as it is, because only the size is used from here on.
        size = {size.x + delta.x, size.y + delta.y};
    }
    // Equal anchors cancel the parent's share. With anchors 0 and 1 in a 600 wide parent, offsets
    // of 10 and -10 leave a size of -20 and a width of 580.
    return {parent.x * (amax.x - amin.x) + size.x, parent.y * (amax.y - amin.y) + size.y};
}

}  // namespace

const json* ComponentFields(const json& node, std::string_view type) {
    const auto it = node.find("components");
    if (it == node.end() || !it->is_array()) return nullptr;
    for (const json& c : *it) {
        // The first component of the type decides: if it has no fields object the result is null,
        // even when a later one of the same type has them.
        if (c.value("type", "") == type) {
            const auto f = c.find("fields");
            return f != c.end() && f->is_object() ? &*f : nullptr;
        }
    }
    return nullptr;
}

const json* LayoutTemplates::Get(const std::string& path, std::vector<std::string>& errors) {
    auto it = m_loaded.find(path);
    if (it != m_loaded.end()) return it->second ? &*it->second : nullptr;
    // The entry is made before the file is read, so an early return leaves it empty. Later calls
    // find it and return null without repeating the error.
    std::optional<json>& slot = m_loaded[path];
    const std::filesystem::path file = m_prefabs / (path + ".json");
    std::ifstream in(file);
    if (!in) {
        errors.push_back(file.string() + ": the template is missing");
        return nullptr;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, tested below together
    // with a root that is not an object.
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        errors.push_back(file.string() + ": the template is not JSON");
        return nullptr;
    }
    slot = std::move(j);
    return &*slot;
}

namespace {

// The node at `nodePath` below `root` and its size in a parent of `parent`
// size; null when a name on the way is not there.
const json* Walk(const json& root, std::string_view nodePath, orin::Vec2 parent, orin::Vec2& size) {
    const json* node = &root;
    size = RectSize(root, parent);
    std::string_view rest = nodePath;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        const json* next = nullptr;
        if (auto c = node->find("children"); c != node->end() && c->is_array()) {
            // Among children of the same name the first one wins.
            for (const json& child : *c) {
                if (child.value("name", "") == name) {
                    next = &child;
                    break;
                }
            }
        }
        if (!next) return nullptr;
        node = next;
        // The size found so far is the parent of the next rect, so stretched anchors resolve level
        // by level and no node on the path can be skipped.
        size = RectSize(*node, size);
    }
    return node;
}

}  // namespace

const json* FindNode(const json& root, std::string_view nodePath) {
    orin::Vec2 size;
    return Walk(root, nodePath, {kCanvasWidth, kCanvasHeight}, size);
}

std::optional<TextBox> LayoutTemplates::Box(const std::string& path, std::string_view nodePath, std::string screen,
                                            std::vector<std::string>& errors, orin::Vec2 parent) {
    const json* root = Get(path, errors);
    if (!root) return std::nullopt;
    orin::Vec2 size;
    const json* node = Walk(*root, nodePath, parent, size);
    if (!node) {
        errors.push_back(path + ": no object '" + std::string(nodePath) + "'");
        return std::nullopt;
    }
    const json* text = ComponentFields(*node, "Text");
    if (!text) {
        errors.push_back(path + ": '" + std::string(nodePath) + "' has no Text");
        return std::nullopt;
    }
    TextBox box;
    box.screen = std::move(screen);
    box.name = "Prefabs/" + path + ":" + std::string(nodePath);
    // A stretched rect can come out negative when its insets exceed the parent, so both sides are
    // held at 0 or above.
    box.width = std::max(0.0f, size.x);
    box.height = std::max(0.0f, size.y);
    box.fontSize = text->value("fontSize", 40.0f);
    box.fontStyle = static_cast<orin::text::FontStyle>(text->value("fontStyle", 0));
    box.alignment = static_cast<orin::text::TextAnchor>(text->value("alignment", 0));
    box.horizontal = static_cast<orin::text::HorizontalWrapMode>(text->value("horizontalOverflow", 0));
    // Text that may overflow downwards loses no lines, so its box is treated as growing.
    if (text->value("verticalOverflow", 0) != 0) box.height = 0.0f;
    box.lineSpacing = text->value("lineSpacing", 1.0f);
    box.richText = text->value("supportRichText", true);
    return box;
}

std::optional<std::string> LayoutTemplates::FieldPath(const std::string& path, std::string_view component,
                                                      std::string_view field, std::vector<std::string>& errors) {
    const json* root = Get(path, errors);
    if (!root) return std::nullopt;
    const json* fields = ComponentFields(*root, component);
    // The default iterator only fills the other branch; `!fields` is tested first, so it is not
    // compared or read.
    const auto it = fields ? fields->find(std::string(field)) : json::const_iterator();
    if (!fields || it == fields->end() || !it->is_string()) {
        errors.push_back(path + ": no " + std::string(component) + "." + std::string(field));
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<TextBox> LayoutTemplates::FieldBox(const std::string& path, std::string_view component,
                                                 std::string_view field, std::string screen,
                                                 std::vector<std::string>& errors, orin::Vec2 parent) {
    const std::optional<std::string> node = FieldPath(path, component, field, errors);
    if (!node) return std::nullopt;
    return Box(path, *node, std::move(screen), errors, parent);
}

std::optional<orin::Vec2> LayoutTemplates::FieldNodeSize(const std::string& path, std::string_view component,
                                                         std::string_view field, std::vector<std::string>& errors) {
    const std::optional<std::string> nodePath = FieldPath(path, component, field, errors);
    if (!nodePath) return std::nullopt;
    orin::Vec2 size;
    // FieldPath succeeded, so the template is in the cache and Get cannot return null here.
    if (!Walk(*Get(path, errors), *nodePath, {kCanvasWidth, kCanvasHeight}, size)) {
        errors.push_back(path + ": no object '" + *nodePath + "'");
        return std::nullopt;
    }
    return size;
}

std::optional<TextBox> LayoutTemplates::GrowingBox(const std::string& path, std::string_view component,
                                                   std::string_view widthField, std::string_view textField,
                                                   std::string screen, std::vector<std::string>& errors) {
    const json* root = Get(path, errors);
    if (!root) return std::nullopt;
    const json* fields = ComponentFields(*root, component);
    if (!fields) {
        errors.push_back(path + ": no " + std::string(component));
        return std::nullopt;
    }
    // An empty textField, or a field the component lacks, gives an empty path, and Box then reads
    // the Text on the root itself.
    const std::string textPath = textField.empty() ? std::string() : fields->value(std::string(textField), "");
    std::optional<TextBox> box = Box(path, textPath, std::move(screen), errors);
    if (!box) return std::nullopt;
    // The component's width replaces the rect's; without a widthField, or when the component lacks
    // it, the rect's width stays.
    if (!widthField.empty()) box->width = fields->value(std::string(widthField), box->width);
    box->height = 0.0f;
    box->noBreakSpaces = fields->value("m_nbsp", false);
    return box;
}

}  // namespace vela::tool
