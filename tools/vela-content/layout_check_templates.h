#pragma once
// The layout check's reading of the templates under "Prefabs/": a node's
// box worked out from the canvas down the way the RectTransform works it
// out (anchors, size, pivot and the offsets applied over them), and the
// text settings of its Text. Templates are read once and kept.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "tools/vela-content/layout_check.h"

namespace vela::tool {

// The design canvas the full-screen templates stretch over.
inline constexpr float kCanvasWidth = 1080.0f;
inline constexpr float kCanvasHeight = 1920.0f;

// The fields of the first component of `type` on `node`; null when none.
const nlohmann::json* ComponentFields(const nlohmann::json& node, std::string_view type);

// The node at `nodePath` ("Card/Title") below `root`; null when none.
const nlohmann::json* FindNode(const nlohmann::json& root, std::string_view nodePath);

class LayoutTemplates {
public:
    explicit LayoutTemplates(std::filesystem::path prefabs) : m_prefabs(std::move(prefabs)) {}

    // "Main/LoadingUI"; null (and one error) when it does not load.
    const nlohmann::json* Get(const std::string& path, std::vector<std::string>& errors);

    // The text box at `nodePath` ("Bubble/Text") of a template: its rect
    // worked out from the canvas down (from `parent`, the size of the node
    // a screen spawns the template under), its text settings from its Text.
    std::optional<TextBox> Box(const std::string& path, std::string_view nodePath, std::string screen,
                               std::vector<std::string>& errors, orin::Vec2 parent = {kCanvasWidth, kCanvasHeight});

    // The box a component's field names ("title" of AchievementCellView):
    // the node path is the field's value.
    std::optional<TextBox> FieldBox(const std::string& path, std::string_view component, std::string_view field,
                                    std::string screen, std::vector<std::string>& errors,
                                    orin::Vec2 parent = {kCanvasWidth, kCanvasHeight});

    // The size of the node a component's field names, worked out from the
    // canvas down; nullopt (and one error) when there is none.
    std::optional<orin::Vec2> FieldNodeSize(const std::string& path, std::string_view component, std::string_view field,
                                            std::vector<std::string>& errors);

    // A cell that sizes its label up to a maximum width and grows with it:
    // the label's settings at that width, any height.
    std::optional<TextBox> GrowingBox(const std::string& path, std::string_view component, std::string_view widthField,
                                      std::string_view textField, std::string screen, std::vector<std::string>& errors);

private:
    // The node path a component's field holds.
    std::optional<std::string> FieldPath(const std::string& path, std::string_view component, std::string_view field,
                                         std::vector<std::string>& errors);

    std::filesystem::path m_prefabs;
    std::map<std::string, std::optional<nlohmann::json>> m_loaded;
};

}  // namespace vela::tool
