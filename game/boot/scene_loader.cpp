/*
 * Turns a scene file into live objects: its text is parsed, the list checked, and each entry
 * loaded and instantiated before the next is read. The active scene name changes only once the
 * file has loaded, so a missing file leaves the previous name in force.
 */
#include "game/boot/scene_loader.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/report.h"
#include "engine/resources/json_text.h"
#include "engine/resources/resources.h"
#include "game/core/active_scene.h"

namespace vela {

std::vector<orin::GameObject*> SceneLoader::Load(std::string_view scenePath) {
    std::vector<orin::GameObject*> built;
    orin::Resources& resources = orin::Resources::Get();
    const auto scene = resources.Load<orin::TextAsset>(scenePath);
    if (!scene) return built;
    // Named before its objects wake: they may ask which scene they are in.
    const std::string_view name = scenePath.substr(scenePath.find_last_of('/') + 1);
    // "Scenes/Main" gives "Main"; without a slash, npos + 1 wraps to 0 and the whole path is the
    // name.
    ActiveScene::SetName(name);
    nlohmann::json doc;
    std::string parseError;
    // Resetting to null sends unparsable text into the same report as a wrong shape.
    if (!orin::ParseJsonText(scene->text(), doc, parseError)) doc = nlohmann::json();
    const auto objects = doc.is_object() ? doc.find("objects") : doc.end();
    if (!doc.is_object() || objects == doc.end() || !objects->is_array()) {
        orin::ReportError(std::string(scenePath) + ": /objects: expected an array of template paths");
        return built;
    }
    for (std::size_t i = 0; i < objects->size(); ++i) {
        const nlohmann::json& entry = (*objects)[i];
        if (!entry.is_string()) {
            orin::ReportError(std::string(scenePath) + ": /objects/" + std::to_string(i) + ": expected a template path");
            continue;
        }
        const orin::TemplateRef tpl = resources.Load<orin::Template>(entry.get<std::string>());
        if (!tpl) continue;
        // Skipped entries leave no gap, so positions in the result can differ from those in the
        // file.
        if (orin::GameObject* go = tpl->Instantiate(nullptr)) built.push_back(go);
    }
    return built;
}

}  // namespace vela
