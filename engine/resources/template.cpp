/*
 * Parses a JSON tree into a flat list of nodes, tries its fields on throwaway components, and
 * builds live copies from it. Parse and Instantiate share ApplyFields, each with a Reader over its
 * own component list. Both lists must follow one slot order: nodes in pre-order, and in each node
 * the RectTransform first when registered, then the listed components. Nodes point into the kept
 * JSON document, so it must stay unchanged while the template lives. Registry entries are held by
 * pointer too, which ties a template to the world it was parsed in.
 */
#include "engine/resources/template.h"

#include <nlohmann/json.hpp>

#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/json_text.h"
#include "engine/resources/resources.h"

namespace orin {
namespace {

using json = nlohmann::json;

constexpr const char* kRectType = "RectTransform";
constexpr int kMaxDepth = 64;

}  // namespace

// Resolves paths against one tree of components: the prototypes of a check
// or the objects of an instance.
class Template::Reader : public FieldReader {
public:
    // Keeps references only, so both lists must outlive the reader. `objects` is null during a
    // check, when there are prototypes but no game objects.
    Reader(const Template& tpl, Resources& resources, bool checking, const std::vector<GameObject*>* objects,
           const std::vector<Component*>& components)
        : FieldReader(checking), m_tpl(tpl), m_resources(resources), m_objects(objects), m_components(components) {}

    // The path is resolved on the template's nodes, and the index found fits the prototypes and
    // the instance alike. A node with firstSlot 3 and two listed components besides its
    // RectTransform yields slots 3 to 5, in the same order as typeNames.
    bool FindNode(std::string_view path, FieldNode& out) override {
        const int index = m_tpl.FindNode(path);
        if (index < 0) return false;
        const auto i = static_cast<std::size_t>(index);
        const Node& node = m_tpl.m_nodes[i];
        out.object = m_objects ? (*m_objects)[i] : nullptr;
        out.components = std::span<Component* const>(m_components).subspan(node.firstSlot, m_tpl.SlotCount(node));
        out.typeNames = node.typeNames;
        return true;
    }

    SpriteRef FindSprite(std::string_view reference, std::string& error) override {
        return m_resources.FindSprite(reference, error);
    }

    TemplateRef FindTemplate(std::string_view path, std::string& error) override {
        return m_resources.LoadTemplate(path, error);
    }

    // Prefers the registered name, the one used in the JSON; without a current world or a
    // registered type it falls back to the base class.
    std::string TypeName(const std::type_info& type) const override {
        if (World::Current()) {
            if (const auto* e = ComponentRegistry::Get().Find(type)) return e->name;
        }
        return FieldReader::TypeName(type);
    }

private:
    const Template& m_tpl;
    Resources& m_resources;
    const std::vector<GameObject*>* m_objects;
    const std::vector<Component*>& m_components;
};

// Defined here because the header only forward-declares json through json_fwd.hpp, and deleting
// m_doc needs the full type.
Template::~Template() = default;

// The list is never empty in a template that Parse returned: ParseNode adds the root before it can
// succeed.
const std::string& Template::name() const { return m_nodes.front().name; }

TemplateRef Template::Parse(std::string_view jsonText, std::string file, std::string defaultName, Resources& resources,
                            std::string& error) {
    std::shared_ptr<Template> tpl(new Template());
    tpl->m_file = std::move(file);
    tpl->m_world = World::Get().Serial();
    tpl->m_doc = std::make_unique<json>();
    std::string parseError;
    if (!ParseJsonText(jsonText, *tpl->m_doc, parseError)) {
        error = tpl->m_file + ": not valid JSON: " + parseError;
        return nullptr;
    }
    ComponentRegistry& registry = ComponentRegistry::Get();
    // Must be set before ParseNode, which refuses "rect" without it, and before SlotCount, which
    // adds one slot per node for it.
    tpl->m_rectEntry = registry.Find(kRectType);
    std::string nodeError;
    if (!tpl->ParseNode(*tpl->m_doc, -1, nodeError)) {
        error = tpl->m_file + ": " + nodeError;
        return nullptr;
    }
    // Only the root can still be nameless here, as ParseNode rejects a child without a name.
    if (tpl->m_nodes.front().name.empty()) tpl->m_nodes.front().name = std::move(defaultName);
    // Lays the nodes out one after another. With a RectTransform registered and nodes listing 2, 0
    // and 1 components, the slot counts are 3, 1 and 2, firstSlot becomes 0, 3 and 4, and m_slots
    // ends at 6.
    for (Node& node : tpl->m_nodes) {
        node.firstSlot = tpl->m_slots;
        tpl->m_slots += tpl->SlotCount(node);
        node.typeNames.reserve(tpl->SlotCount(node));
        if (tpl->m_rectEntry) node.typeNames.push_back(tpl->m_rectEntry->name);
        for (const ComponentSpec& spec : node.components) node.typeNames.push_back(spec.entry->name);
    }

    // The check: every field of every component, set on prototypes that are
    // thrown away, with references resolved against the prototype tree.
    std::vector<std::unique_ptr<Component>> owned;
    // Created in slot order, because ApplyFields finds each component by firstSlot. `owned` frees
    // the prototypes on success and failure; the raw list below is only a view of them.
    owned.reserve(tpl->m_slots);
    for (const Node& node : tpl->m_nodes) {
        if (tpl->m_rectEntry) owned.push_back(tpl->m_rectEntry->create());
        for (const ComponentSpec& spec : node.components) owned.push_back(spec.entry->create());
    }
    std::vector<Component*> components;
    components.reserve(owned.size());
    for (const auto& c : owned) components.push_back(c.get());
    Reader reader(*tpl, resources, true, nullptr, components);
    if (!tpl->ApplyFields(reader, components)) {
        error = tpl->m_file + ": " + reader.error();
        return nullptr;
    }
    return tpl;
}

// `value` is identified together with the document root, so pass the element inside m_doc, not a
// copy. `key` need not exist there: a component without a type is reported as
// ".../components/1/type".
std::string Template::PointerOf(const json& value, std::string_view key) const {
    std::string pointer = FieldValue(&value, m_doc.get()).Pointer();
    if (!key.empty()) pointer.append("/").append(key);
    return pointer;
}

// Appends this node and then, by recursion, its children. A failure leaves the list half filled,
// which is harmless because Parse then drops the whole template.
bool Template::ParseNode(const json& j, int parent, std::string& error) {
    // Pointers are worked out only for a message.
    auto fail = [&](const json& at, std::string_view key, const std::string& message) {
        const std::string pointer = PointerOf(at, key);
        error = (pointer.empty() ? std::string("/") : pointer) + ": " + message;
        return false;
    };
    if (!j.is_object()) return fail(j, {}, "expected an object");
    // The root has depth 0 and its children 1. Depth 64 still passes and 65 fails, which bounds
    // the recursion.
    int depth = 0;
    for (int p = parent; p >= 0; p = m_nodes[static_cast<std::size_t>(p)].parent) ++depth;
    if (depth > kMaxDepth) return fail(j, {}, "objects nested deeper than " + std::to_string(kMaxDepth));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key != "name" && key != "tag" && key != "active" && key != "rect" && key != "components" &&
            key != "children") {
            return fail(*it, {}, "unknown key \"" + key + "\" (keys: name, tag, active, rect, components, children)");
        }
    }
    // The node is kept by index, because parsing the children grows m_nodes and may move every
    // node. The reference in the block below must not be used after that.
    const int index = static_cast<int>(m_nodes.size());
    m_nodes.emplace_back();
    {
        Node& node = m_nodes.back();
        node.parent = parent;
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) return fail(*it, {}, "expected a string");
            node.name = it->get_ref<const std::string&>();
            // FindNode splits paths at '/', so a name containing one could never be reached.
            if (node.name.find('/') != std::string::npos) return fail(*it, {}, "a name cannot contain '/'");
        }
        if (node.name.empty() && parent >= 0) return fail(j, {}, "a child needs a name");
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) return fail(*it, {}, "expected a string");
            node.tag = it->get_ref<const std::string&>();
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) return fail(*it, {}, "expected true or false");
            node.active = it->get<bool>();
        }
        if (auto it = j.find("rect"); it != j.end()) {
            if (!m_rectEntry) return fail(*it, {}, "no RectTransform type is registered");
            if (!it->is_object()) return fail(*it, {}, "expected an object");
            node.rect = &*it;
        }
    }
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) return fail(*it, {}, "expected an array");
        m_nodes[static_cast<std::size_t>(index)].components.reserve(it->size());
        for (std::size_t k = 0; k < it->size(); ++k) {
            const json& c = (*it)[k];
            if (!c.is_object()) return fail(c, {}, "expected a component {type, fields}");
            for (auto m = c.begin(); m != c.end(); ++m) {
                const std::string& key = m.key();
                if (key != "type" && key != "fields" && key != "enabled") {
                    return fail(*m, {}, "unknown key \"" + key + "\" (keys: type, enabled, fields)");
                }
            }
            auto type = c.find("type");
            if (type == c.end()) return fail(c, "type", "expected a component type name");
            if (!type->is_string()) return fail(*type, {}, "expected a component type name");
            const std::string& typeName = type->get_ref<const std::string&>();
            // The node already gets its RectTransform in the first slot; listing the type here
            // would add a second one.
            if (typeName == kRectType) return fail(*type, {}, "the RectTransform is set by \"rect\"");
            const ComponentRegistry::Entry* entry = ComponentRegistry::Get().Find(typeName);
            if (!entry) return fail(*type, {}, "unknown component \"" + typeName + "\"");
            // The defaults stand for missing keys: enabled is true, and fields stays null, which
            // ApplyFields treats as an empty object.
            ComponentSpec spec;
            spec.entry = entry;
            if (auto en = c.find("enabled"); en != c.end()) {
                if (!en->is_boolean()) return fail(*en, {}, "expected true or false");
                spec.enabled = en->get<bool>();
            }
            if (auto fields = c.find("fields"); fields != c.end()) {
                if (!fields->is_object()) return fail(*fields, {}, "expected an object");
                spec.fields = &*fields;
            }
            m_nodes[static_cast<std::size_t>(index)].components.push_back(spec);
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) return fail(*it, {}, "expected an array");
        for (std::size_t k = 0; k < it->size(); ++k) {
            // The child's index is known in advance, since ParseNode appends the child before
            // anything below it. For a root with children A and B, where A has a child C, the
            // indices are A 1, C 2, B 3.
            const int child = static_cast<int>(m_nodes.size());
            m_nodes[static_cast<std::size_t>(index)].children.push_back(child);
            if (!ParseNode((*it)[k], index, error)) return false;
        }
    }
    return true;
}

// Returns -1 when a name is missing and 0, the root, for an empty path. Empty parts are skipped,
// so "/Bubble//Text/" finds the same node as "Bubble/Text". Siblings may share a name; the first
// one wins.
int Template::FindNode(std::string_view path) const {
    int node = 0;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        int next = -1;
        for (int child : m_nodes[static_cast<std::size_t>(node)].children) {
            if (m_nodes[static_cast<std::size_t>(child)].name == part) {
                next = child;
                break;
            }
        }
        if (next < 0) return -1;
        node = next;
    }
    return node;
}

// Components without fields are visited as well, with an empty object that serves as its own root
// because it is not part of m_doc. Stops at the first component whose Finish fails; the last line
// also catches a failure recorded in the reader alone.
bool Template::ApplyFields(Reader& reader, const std::vector<Component*>& components) const {
    static const json kEmpty = json::object();
    for (const Node& node : m_nodes) {
        std::size_t slot = node.firstSlot;
        if (m_rectEntry) {
            FieldMap f(reader, node.rect ? FieldValue(node.rect, m_doc.get()) : FieldValue(&kEmpty, &kEmpty));
            m_rectEntry->fields(*components[slot++], f);
            if (!f.Finish(kRectType)) return false;
        }
        for (const ComponentSpec& spec : node.components) {
            FieldMap f(reader, spec.fields ? FieldValue(spec.fields, m_doc.get()) : FieldValue(&kEmpty, &kEmpty));
            spec.entry->fields(*components[slot++], f);
            if (!f.Finish(spec.entry->name)) return false;
        }
    }
    return !reader.failed();
}

GameObject* Template::Instantiate(GameObject* parent, bool activate) const {
    // A given parent decides the world. Its serial must match, as the entry pointers used below
    // belong to the registry of the world the template was parsed in.
    World& world = parent ? parent->world() : World::Get();
    ORIN_ASSERT(world.Serial() == m_world, "Template::Instantiate(): the template was loaded in another world");
    const std::size_t n = m_nodes.size();
    std::vector<GameObject*> objects(n, nullptr);
    std::vector<Component*> components;
    components.reserve(m_slots);
    for (std::size_t i = 0; i < n; ++i) {
        const Node& node = m_nodes[i];
        // The root starts inactive whatever the template says, while children take their own flag
        // at once. Pre-order ensures that the parent's object already exists.
        GameObject* go = node.parent < 0 ? world.CreateObject(node.name, parent, false)
                                         : objects[static_cast<std::size_t>(node.parent)]->CreateChild(node.name, node.active);
        go->SetTag(node.tag);
        objects[i] = go;
        // The order of these pushes is the slot order that ApplyFields and the reader count on;
        // keep it in step with the prototype list in Parse.
        if (m_rectEntry) components.push_back(go->AddComponent(m_rectEntry->create()));
        for (const ComponentSpec& spec : node.components) {
            Component* c = go->AddComponent(spec.entry->create());
            if (!spec.enabled) c->SetEnabled(false);
            components.push_back(c);
        }
    }
    // Fields are set only once the whole tree exists, so a path in the root's fields can name an
    // object created after it.
    Reader reader(*this, Resources::Of(world), false, &objects, components);
    if (!ApplyFields(reader, components)) {
        world.DestroyImmediate(objects.front());
        ReportError(m_file + ": " + reader.error());
        return nullptr;
    }
    // A separate pass, so that each `applied` hook runs when all fields of the tree are set. The
    // hook is optional, but the slot advances either way. Parse does not call these hooks on its
    // prototypes.
    for (const Node& node : m_nodes) {
        std::size_t slot = node.firstSlot;
        if (m_rectEntry) {
            if (m_rectEntry->applied) m_rectEntry->applied(*components[slot]);
            ++slot;
        }
        for (const ComponentSpec& spec : node.components) {
            if (spec.entry->applied) spec.entry->applied(*components[slot]);
            ++slot;
        }
    }
    // Comes last, after the fields and hooks. If `activate` is false or the template's root is
    // marked inactive, the caller gets a complete but inactive tree.
    if (activate && m_nodes.front().active) objects.front()->SetActive(true);
    return objects.front();
}

}  // namespace orin
