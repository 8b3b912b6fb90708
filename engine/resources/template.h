#pragma once
// A template (prefab): a JSON object tree that is instantiated into the world.
//
//     { "name": "Cell", "tag": "Untagged", "active": true,
//       "rect": { "anchorMin": [0, 1], "anchorMax": [1, 1], "sizeDelta": [0, 120] },
//       "components": [ { "type": "Image", "enabled": true, "fields": { "color": "#FFFFFFFF" } },
//                       { "type": "NormalDialogCell", "fields": { "maxWidth": 700, "text": "Bubble/Text" } } ],
//       "children": [ { "name": "Bubble", ... } ] }
//
// Every node gets the registered "RectTransform" (set by "rect") when one is
// registered; "components" name registered types and set their fields; paths
// in fields are names below the template's root ("" is the root). Parse checks
// everything once against prototypes (unknown component, field or path, bad
// value) so that Instantiate cannot fail half-way on content. Shared as
// TemplateRef from the resource cache; instances do not refer back to it.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/resources/component_registry.h"

namespace orin {

class Resources;
class Template;
using TemplateRef = std::shared_ptr<const Template>;

class Template {
public:
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    // Parses and checks a template against the current world's component
    // registry; `file` names it in messages ("Prefabs/Cell.json: /children/0/
    // components/1/fields/maxWidth: expected a number"). `resources` resolves
    // sprites and templates the fields name. nullptr with `error` on failure.
    static TemplateRef Parse(std::string_view jsonText, std::string file, std::string defaultName,
                             Resources& resources, std::string& error);

    const std::string& name() const;
    const std::string& file() const { return m_file; }
    std::size_t NodeCount() const { return m_nodes.size(); }

    // Builds the tree under `parent` (nullptr: top level) with its root
    // inactive, sets every field, then activates the root when the template
    // says it is active and `activate` is set (Awake and OnEnable see the
    // fields; pools keep new instances inactive). On a failure (a sprite that
    // went away since the load) nothing is left in the scene: the error is
    // reported and nullptr returned.
    GameObject* Instantiate(GameObject* parent, bool activate = true) const;

    template <class T>
    T* InstantiateAs(GameObject* parent) const {
        GameObject* root = Instantiate(parent);
        return root ? root->GetComponent<T>() : nullptr;
    }

private:
    struct ComponentSpec {
        const ComponentRegistry::Entry* entry = nullptr;
        bool enabled = true;
        const nlohmann::json* fields = nullptr;  // may be null: no fields
    };
    struct Node {
        std::string name;
        std::string tag = "Untagged";
        bool active = true;
        int parent = -1;
        std::vector<int> children;
        const nlohmann::json* rect = nullptr;
        std::vector<ComponentSpec> components;
        std::size_t firstSlot = 0;           // of its components (the RectTransform first) in a flat list
        std::vector<std::string> typeNames;  // registered names, in slot order
    };
    class Reader;
    friend class Reader;

    Template() = default;
    bool ParseNode(const nlohmann::json& j, int parent, std::string& error);
    // The JSON pointer of a value of the document, with `key` below it when given.
    std::string PointerOf(const nlohmann::json& value, std::string_view key = {}) const;
    std::size_t SlotCount(const Node& node) const { return (m_rectEntry ? 1 : 0) + node.components.size(); }
    // Sets the fields of one built or prototype tree, whose components lie
    // in slot order; false with the reader's error.
    bool ApplyFields(Reader& reader, const std::vector<Component*>& components) const;
    int FindNode(std::string_view path) const;

    std::string m_file;
    std::unique_ptr<nlohmann::json> m_doc;
    std::vector<Node> m_nodes;  // pre-order: a parent comes before its children
    const ComponentRegistry::Entry* m_rectEntry = nullptr;
    std::size_t m_slots = 0;  // components of all nodes together
    std::uint32_t m_world = 0;  // serial of the world whose registry the entries belong to
};

}  // namespace orin
