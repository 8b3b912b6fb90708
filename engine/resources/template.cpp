#include "engine/resources/template.h"

#include <nlohmann/json.hpp>

#include "engine/core/report.h"
#include "engine/core/world.h"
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
    Reader(const Template& tpl, Resources& resources, bool checking, const std::vector<GameObject*>* objects,
           const std::vector<std::vector<Component*>>& components, const std::vector<std::vector<std::string>>& names)
        : FieldReader(checking), m_tpl(tpl), m_resources(resources), m_objects(objects), m_components(components),
          m_names(names) {}

    bool FindNode(std::string_view path, FieldNode& out) override {
        const int index = m_tpl.FindNode(path);
        if (index < 0) return false;
        const auto i = static_cast<std::size_t>(index);
        out.object = m_objects ? (*m_objects)[i] : nullptr;
        out.components = m_components[i];
        out.typeNames = m_names[i];
        return true;
    }

    SpriteRef FindSprite(std::string_view reference, std::string& error) override {
        return m_resources.FindSprite(reference, error);
    }

    TemplateRef FindTemplate(std::string_view path, std::string& error) override {
        return m_resources.LoadTemplate(path, error);
    }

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
    const std::vector<std::vector<Component*>>& m_components;
    const std::vector<std::vector<std::string>>& m_names;
};

Template::~Template() = default;

const std::string& Template::name() const { return m_nodes.front().name; }

TemplateRef Template::Parse(std::string_view jsonText, std::string file, std::string defaultName, Resources& resources,
                            std::string& error) {
    std::shared_ptr<Template> tpl(new Template());
    tpl->m_file = std::move(file);
    tpl->m_world = World::Get().Serial();
    tpl->m_doc = std::make_unique<json>();
    try {
        *tpl->m_doc = json::parse(jsonText.begin(), jsonText.end());
    } catch (const json::parse_error& e) {
        error = tpl->m_file + ": not valid JSON: " + e.what();
        return nullptr;
    }
    ComponentRegistry& registry = ComponentRegistry::Get();
    tpl->m_rectEntry = registry.Find(kRectType);
    std::string nodeError;
    if (!tpl->ParseNode(*tpl->m_doc, "", -1, nodeError)) {
        error = tpl->m_file + ": " + nodeError;
        return nullptr;
    }
    if (tpl->m_nodes.front().name.empty()) tpl->m_nodes.front().name = std::move(defaultName);

    // The check: every field of every component, set on prototypes that are
    // thrown away, with references resolved against the prototype tree.
    std::vector<std::vector<std::unique_ptr<Component>>> owned(tpl->m_nodes.size());
    std::vector<std::vector<Component*>> components(tpl->m_nodes.size());
    std::vector<std::vector<std::string>> names(tpl->m_nodes.size());
    for (std::size_t i = 0; i < tpl->m_nodes.size(); ++i) {
        auto add = [&](const ComponentRegistry::Entry& entry) {
            owned[i].push_back(entry.create());
            components[i].push_back(owned[i].back().get());
            names[i].push_back(entry.name);
        };
        if (tpl->m_rectEntry) add(*tpl->m_rectEntry);
        for (const ComponentSpec& spec : tpl->m_nodes[i].components) add(*spec.entry);
    }
    Reader reader(*tpl, resources, true, nullptr, components, names);
    if (!tpl->ApplyFields(reader, components)) {
        error = tpl->m_file + ": " + reader.error();
        return nullptr;
    }
    return tpl;
}

bool Template::ParseNode(const json& j, const std::string& pointer, int parent, std::string& error) {
    auto fail = [&](const std::string& at, const std::string& message) {
        error = (at.empty() ? std::string("/") : at) + ": " + message;
        return false;
    };
    if (!j.is_object()) return fail(pointer, "expected an object");
    int depth = 0;
    for (int p = parent; p >= 0; p = m_nodes[static_cast<std::size_t>(p)].parent) ++depth;
    if (depth > kMaxDepth) return fail(pointer, "objects nested deeper than " + std::to_string(kMaxDepth));
    for (const auto& [key, value] : j.items()) {
        if (key != "name" && key != "tag" && key != "active" && key != "rect" && key != "components" &&
            key != "children") {
            return fail(pointer + "/" + key, "unknown key \"" + key + "\" (keys: name, tag, active, rect, components, children)");
        }
    }
    const int index = static_cast<int>(m_nodes.size());
    m_nodes.emplace_back();
    {
        Node& node = m_nodes.back();
        node.parent = parent;
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) return fail(pointer + "/name", "expected a string");
            node.name = it->get<std::string>();
            if (node.name.find('/') != std::string::npos) return fail(pointer + "/name", "a name cannot contain '/'");
        }
        if (node.name.empty() && parent >= 0) return fail(pointer, "a child needs a name");
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) return fail(pointer + "/tag", "expected a string");
            node.tag = it->get<std::string>();
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) return fail(pointer + "/active", "expected true or false");
            node.active = it->get<bool>();
        }
        if (auto it = j.find("rect"); it != j.end()) {
            if (!m_rectEntry) return fail(pointer + "/rect", "no RectTransform type is registered");
            if (!it->is_object()) return fail(pointer + "/rect", "expected an object");
            node.rect = &*it;
            node.rectPointer = pointer + "/rect";
        }
    }
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) return fail(pointer + "/components", "expected an array");
        for (std::size_t k = 0; k < it->size(); ++k) {
            const json& c = (*it)[k];
            const std::string at = pointer + "/components/" + std::to_string(k);
            if (!c.is_object()) return fail(at, "expected a component {type, fields}");
            for (const auto& [key, value] : c.items()) {
                if (key != "type" && key != "fields" && key != "enabled") {
                    return fail(at + "/" + key, "unknown key \"" + key + "\" (keys: type, enabled, fields)");
                }
            }
            auto type = c.find("type");
            if (type == c.end() || !type->is_string()) return fail(at + "/type", "expected a component type name");
            const std::string& typeName = type->get_ref<const std::string&>();
            if (typeName == kRectType) return fail(at + "/type", "the RectTransform is set by \"rect\"");
            const ComponentRegistry::Entry* entry = ComponentRegistry::Get().Find(typeName);
            if (!entry) return fail(at + "/type", "unknown component \"" + typeName + "\"");
            ComponentSpec spec;
            spec.entry = entry;
            if (auto en = c.find("enabled"); en != c.end()) {
                if (!en->is_boolean()) return fail(at + "/enabled", "expected true or false");
                spec.enabled = en->get<bool>();
            }
            if (auto fields = c.find("fields"); fields != c.end()) {
                if (!fields->is_object()) return fail(at + "/fields", "expected an object");
                spec.fields = &*fields;
            }
            spec.pointer = at + "/fields";
            m_nodes[static_cast<std::size_t>(index)].components.push_back(std::move(spec));
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) return fail(pointer + "/children", "expected an array");
        for (std::size_t k = 0; k < it->size(); ++k) {
            const int child = static_cast<int>(m_nodes.size());
            m_nodes[static_cast<std::size_t>(index)].children.push_back(child);
            if (!ParseNode((*it)[k], pointer + "/children/" + std::to_string(k), index, error)) return false;
        }
    }
    return true;
}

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

bool Template::ApplyFields(Reader& reader, const std::vector<std::vector<Component*>>& components) const {
    static const json kEmpty = json::object();
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const Node& node = m_nodes[i];
        std::size_t slot = 0;
        if (m_rectEntry) {
            const json* rect = node.rect ? node.rect : &kEmpty;
            FieldMap f(reader, FieldValue(rect, node.rect ? node.rectPointer : std::string()));
            m_rectEntry->fields(*components[i][slot++], f);
            if (!f.Finish(kRectType)) return false;
        }
        for (const ComponentSpec& spec : node.components) {
            FieldMap f(reader, FieldValue(spec.fields ? spec.fields : &kEmpty, spec.pointer));
            spec.entry->fields(*components[i][slot++], f);
            if (!f.Finish(spec.entry->name)) return false;
        }
    }
    return !reader.failed();
}

GameObject* Template::Instantiate(GameObject* parent, bool activate) const {
    World& world = parent ? parent->world() : World::Get();
    ORIN_ASSERT(world.Serial() == m_world, "Template::Instantiate(): the template was loaded in another world");
    const std::size_t n = m_nodes.size();
    std::vector<GameObject*> objects(n, nullptr);
    std::vector<std::vector<Component*>> components(n);
    std::vector<std::vector<std::string>> names(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Node& node = m_nodes[i];
        GameObject* go = node.parent < 0 ? world.CreateObject(node.name, parent, false)
                                         : objects[static_cast<std::size_t>(node.parent)]->CreateChild(node.name, node.active);
        go->SetTag(node.tag);
        objects[i] = go;
        if (m_rectEntry) {
            components[i].push_back(go->AddComponent(m_rectEntry->create()));
            names[i].push_back(m_rectEntry->name);
        }
        for (const ComponentSpec& spec : node.components) {
            Component* c = go->AddComponent(spec.entry->create());
            if (!spec.enabled) c->SetEnabled(false);
            components[i].push_back(c);
            names[i].push_back(spec.entry->name);
        }
    }
    Reader reader(*this, Resources::Of(world), false, &objects, components, names);
    if (!ApplyFields(reader, components)) {
        world.DestroyImmediate(objects.front());
        ReportError(m_file + ": " + reader.error());
        return nullptr;
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t slot = 0;
        if (m_rectEntry) {
            if (m_rectEntry->applied) m_rectEntry->applied(*components[i][slot]);
            ++slot;
        }
        for (const ComponentSpec& spec : m_nodes[i].components) {
            if (spec.entry->applied) spec.entry->applied(*components[i][slot]);
            ++slot;
        }
    }
    if (activate && m_nodes.front().active) objects.front()->SetActive(true);
    return objects.front();
}

}  // namespace orin
