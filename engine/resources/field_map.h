#pragma once
// The serialised fields of a component, declared once:
//
//     void NormalDialogCell::Fields(orin::FieldMap& f) {
//         f("maxWidth", maxWidth);
//         f("imageTransform", imageTransform);   // a path inside the template
//     }
//
// A template instantiation (and its check when the template is loaded) hands
// each component a FieldMap over the component's "fields" object. Every call
// reads the value of that name, if the template gives one, into the member.
// Keys nobody declared fail the load. Reading a value is done by
// FieldCodec<T>; the codecs below cover numbers, enums, strings, vectors,
// colours, rects, lists, nested structs with their own Fields(), references
// to objects and components of the same template (Ref<T>, T*, InterfaceRef),
// sprites, other templates and persistent listeners of events. A game type
// gets its own codec by specialising FieldCodec.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/method_map.h"
#include "engine/core/ref.h"
#include "engine/resources/interface_ref.h"

namespace orin {

class Template;
struct Sprite;
using TemplateRef = std::shared_ptr<const Template>;
using SpriteRef = std::shared_ptr<const Sprite>;

// A read-only view of one value of a template's JSON. Its JSON pointer
// ("/children/0/components/1/fields/maxWidth") is worked out from the
// document only when a message asks for it, so reading values builds no
// strings.
class FieldValue {
public:
    enum class Kind : std::uint8_t { Absent = 0, Null = 1, Bool = 2, Number = 3, String = 4, Array = 5, Object = 6 };

    FieldValue() = default;
    // `json` points into the nlohmann::json document `root`; both outlive
    // the view.
    FieldValue(const void* json, const void* root) : m_json(json), m_root(root) {}

    Kind kind() const;
    bool IsAbsent() const { return m_json == nullptr; }
    bool IsNull() const { return kind() == Kind::Null; }
    bool IsBool() const { return kind() == Kind::Bool; }
    bool IsNumber() const { return kind() == Kind::Number; }
    bool IsInteger() const;  // a number without a fractional part
    bool IsString() const { return kind() == Kind::String; }
    bool IsArray() const { return kind() == Kind::Array; }
    bool IsObject() const { return kind() == Kind::Object; }

    bool AsBool() const;
    double AsNumber() const;
    std::int64_t AsInteger() const;
    const std::string& AsString() const;

    std::size_t Size() const;                       // elements of an array, keys of an object
    FieldValue operator[](std::size_t index) const;  // array element
    FieldValue Member(std::string_view key) const;   // absent when missing
    std::vector<std::string> Keys() const;           // of an object

    // The JSON pointer of the value ("" for the document itself); for an
    // absent member, the pointer it would have.
    std::string Pointer() const;
    const void* raw() const { return m_json; }
    const void* root() const { return m_root; }

private:
    const void* m_json = nullptr;
    const void* m_root = nullptr;
    const void* m_parent = nullptr;  // an absent member: the object it was looked for in
    std::string m_missingKey;        // and its name
};

// The object of a template a path leads to, seen by a codec: while a template
// is checked, only prototype components exist and `object` is nullptr.
struct FieldNode {
    GameObject* object = nullptr;
    std::span<Component* const> components;
    std::span<const std::string> typeNames;  // registered names, parallel to components
};

// What codecs read through: path lookups inside the template, resources, and
// the first error.
class FieldReader {
public:
    explicit FieldReader(bool checking) : m_checking(checking) {}
    virtual ~FieldReader() = default;
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    // True while a template is checked at load: references resolve to
    // prototypes that are thrown away, and listeners are not added.
    bool checking() const { return m_checking; }

    // Records the first error and returns false.
    bool Fail(const FieldValue& at, std::string_view message);
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

    // The object at a path of names below the template's root ("" is the
    // root itself).
    virtual bool FindNode(std::string_view path, FieldNode& out) = 0;
    virtual SpriteRef FindSprite(std::string_view reference, std::string& error) = 0;
    virtual TemplateRef FindTemplate(std::string_view path, std::string& error) = 0;
    // The registered name of a component type, or its C++ name.
    virtual std::string TypeName(const std::type_info& type) const;

private:
    bool m_checking;
    std::string m_error;
};

template <class T, class Enable = void>
struct FieldCodec;  // static bool Read(FieldReader&, const FieldValue&, T&)

class FieldMap {
public:
    FieldMap(FieldReader& reader, FieldValue object) : m_reader(&reader), m_object(std::move(object)) {}

    template <class T>
    FieldMap& operator()(std::string_view name, T& member) {
        if (Declare(name) && !m_reader->failed()) FieldCodec<std::remove_cv_t<T>>::Read(*m_reader, m_current, member);
        return *this;
    }

    // After the owner's Fields(): fails on a key that no call declared.
    bool Finish(std::string_view ownerName);

    FieldReader& reader() const { return *m_reader; }

private:
    // Remembers the name; true (with m_current set) when the JSON has it.
    bool Declare(std::string_view name);

    FieldReader* m_reader;
    FieldValue m_object;
    FieldValue m_current;
    std::string m_declared;                // the names declared, ", " between them, for messages
    std::vector<const void*> m_matched;    // the members of the object that a declared name found
};

// ---- codecs -----------------------------------------------------------------

namespace field_detail {

bool ReadBool(FieldReader& r, const FieldValue& v, bool& out);
bool ReadInteger(FieldReader& r, const FieldValue& v, std::int64_t min, std::int64_t max, std::int64_t& out);
bool ReadUnsigned(FieldReader& r, const FieldValue& v, std::uint64_t max, std::uint64_t& out);
bool ReadNumber(FieldReader& r, const FieldValue& v, double& out);
bool ReadFloats(FieldReader& r, const FieldValue& v, std::span<float> out, std::size_t required, const char* what);
bool ReadColor(FieldReader& r, const FieldValue& v, Color& out);

// A reference by path: the node, or a failure naming the path.
bool FindNode(FieldReader& r, const FieldValue& v, FieldNode& out, bool& isNull);

// One persistent listener of an event: {"target": path, "component": type,
// "method": name, "arg": value}.
struct PersistentCall {
    Component* target = nullptr;
    std::string method;
    MethodArg arg;
    bool hasArg = false;
};
bool ReadPersistentCalls(FieldReader& r, const FieldValue& v, std::vector<PersistentCall>& out);

template <class C>
bool Matches(Component* c) {
    return dynamic_cast<C*>(c) != nullptr;
}

// The argument an event passes on to a persistent call without its own.
inline MethodArg EventArg() { return {}; }
template <class A>
MethodArg EventArg(const A& a) {
    if constexpr (std::is_same_v<A, bool> || std::is_integral_v<A> || std::is_enum_v<A>) {
        return MethodArg(static_cast<int>(a));
    } else if constexpr (std::is_floating_point_v<A>) {
        return MethodArg(static_cast<float>(a));
    } else if constexpr (std::is_convertible_v<A, std::string>) {
        return MethodArg(std::string(a));
    } else {
        return MethodArg{};
    }
}
template <class A, class B, class... R>
MethodArg EventArg(const A&, const B&, const R&...) {
    return {};
}

// Finds the first component at the node that casts to P (a component type or
// any interface a component implements).
template <class P>
P* FindAs(const FieldNode& node) {
    for (Component* c : node.components) {
        if (auto* p = dynamic_cast<P*>(c)) return p;
    }
    return nullptr;
}

template <class T>
concept HasFieldsMember = requires(T& t, FieldMap& f) { t.Fields(f); };

}  // namespace field_detail

template <>
struct FieldCodec<bool> {
    static bool Read(FieldReader& r, const FieldValue& v, bool& out) { return field_detail::ReadBool(r, v, out); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(FieldReader& r, const FieldValue& v, T& out) {
        if constexpr (std::is_signed_v<T>) {
            std::int64_t value = 0;
            if (!field_detail::ReadInteger(r, v, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                                           static_cast<std::int64_t>(std::numeric_limits<T>::max()), value)) {
                return false;
            }
            out = static_cast<T>(value);
        } else {
            std::uint64_t value = 0;
            if (!field_detail::ReadUnsigned(r, v, static_cast<std::uint64_t>(std::numeric_limits<T>::max()), value)) {
                return false;
            }
            out = static_cast<T>(value);
        }
        return true;
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Read(FieldReader& r, const FieldValue& v, T& out) {
        double value = 0.0;
        if (!field_detail::ReadNumber(r, v, value)) return false;
        out = static_cast<T>(value);
        return true;
    }
};

// Enumerations are stored as their values.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static bool Read(FieldReader& r, const FieldValue& v, T& out) {
        using U = std::underlying_type_t<T>;
        U value{};
        if (!FieldCodec<U>::Read(r, v, value)) return false;
        out = static_cast<T>(value);
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(FieldReader& r, const FieldValue& v, std::string& out) {
        if (!v.IsString()) return r.Fail(v, "expected a string");
        out = v.AsString();
        return true;
    }
};

template <>
struct FieldCodec<Vec2> {
    static bool Read(FieldReader& r, const FieldValue& v, Vec2& out) {
        float f[2] = {out.x, out.y};
        if (!field_detail::ReadFloats(r, v, f, 2, "[x, y]")) return false;
        out = {f[0], f[1]};
        return true;
    }
};

template <>
struct FieldCodec<Vec3> {
    static bool Read(FieldReader& r, const FieldValue& v, Vec3& out) {
        float f[3] = {out.x, out.y, out.z};
        if (!field_detail::ReadFloats(r, v, f, 2, "[x, y, z]")) return false;
        out = {f[0], f[1], f[2]};
        return true;
    }
};

template <>
struct FieldCodec<Rect> {
    static bool Read(FieldReader& r, const FieldValue& v, Rect& out) {
        float f[4] = {};
        if (!field_detail::ReadFloats(r, v, f, 4, "[x, y, width, height]")) return false;
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
};

// [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static bool Read(FieldReader& r, const FieldValue& v, Color& out) { return field_detail::ReadColor(r, v, out); }
};

template <class T, class A>
struct FieldCodec<std::vector<T, A>> {
    static bool Read(FieldReader& r, const FieldValue& v, std::vector<T, A>& out) {
        if (!v.IsArray()) return r.Fail(v, "expected an array");
        out.clear();
        out.resize(v.Size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (!FieldCodec<T>::Read(r, v[i], out[i])) return false;
        }
        return true;
    }
};

template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
    static bool Read(FieldReader& r, const FieldValue& v, std::array<T, N>& out) {
        if (!v.IsArray() || v.Size() != N) return r.Fail(v, "expected an array of " + std::to_string(N));
        for (std::size_t i = 0; i < N; ++i) {
            if (!FieldCodec<T>::Read(r, v[i], out[i])) return false;
        }
        return true;
    }
};

// A plain struct that declares its own Fields() reads from a JSON object.
template <class T>
struct FieldCodec<T, std::enable_if_t<field_detail::HasFieldsMember<T> && !std::is_base_of_v<Component, T>>> {
    static bool Read(FieldReader& r, const FieldValue& v, T& out) {
        if (!v.IsObject()) return r.Fail(v, "expected an object");
        FieldMap nested(r, v);
        out.Fields(nested);
        return !r.failed() && nested.Finish(r.TypeName(typeid(T)));
    }
};

namespace field_detail {

// The object or component of type T at the path a field names (null for a
// null field); shared by the Ref and raw-pointer forms.
template <class T>
bool ReadObjectAt(FieldReader& r, const FieldValue& v, T*& out) {
    FieldNode node;
    bool isNull = false;
    if (!FindNode(r, v, node, isNull)) return false;
    if (isNull) {
        out = nullptr;
        return true;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
        out = node.object;
    } else {
        out = FindAs<T>(node);
        if (!out) return r.Fail(v, "no " + r.TypeName(typeid(T)) + " at \"" + v.AsString() + "\"");
    }
    return true;
}

}  // namespace field_detail

// A game object or component of the same template, by path.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool Read(FieldReader& r, const FieldValue& v, Ref<T>& out) {
        T* found = nullptr;
        if (!field_detail::ReadObjectAt(r, v, found)) return false;
        out = found;
        return true;
    }
};

template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_polymorphic_v<T>>> {
    static bool Read(FieldReader& r, const FieldValue& v, T*& out) { return field_detail::ReadObjectAt(r, v, out); }
};

template <class I>
struct FieldCodec<InterfaceRef<I>> {
    static bool Read(FieldReader& r, const FieldValue& v, InterfaceRef<I>& out) {
        FieldNode node;
        bool isNull = false;
        if (!field_detail::FindNode(r, v, node, isNull)) return false;
        if (isNull) {
            out.Reset();
            return true;
        }
        for (Component* c : node.components) {
            if (dynamic_cast<I*>(c)) {
                out = InterfaceRef<I>(c);
                return true;
            }
        }
        return r.Fail(v, "no " + r.TypeName(typeid(I)) + " at \"" + v.AsString() + "\"");
    }
};

// "Atlas/Icon:ic_ticket" (a sprite of an atlas) or "Images/title" (a PNG).
template <>
struct FieldCodec<SpriteRef> {
    static bool Read(FieldReader& r, const FieldValue& v, SpriteRef& out);
};

// The resource path of another template ("Prefabs/LegacyPopup/Button").
template <>
struct FieldCodec<TemplateRef> {
    static bool Read(FieldReader& r, const FieldValue& v, TemplateRef& out);
};

// Persistent listeners: each call names a component of the template and one
// of its methods (Component::Methods). Without "arg" the event's own argument
// is passed on when it is a number or a string.
template <class... A>
struct FieldCodec<Event<A...>> {
    static bool Read(FieldReader& r, const FieldValue& v, Event<A...>& out) {
        std::vector<field_detail::PersistentCall> calls;
        if (!field_detail::ReadPersistentCalls(r, v, calls)) return false;
        if (r.checking()) return true;
        for (auto& call : calls) {
            out.AddListener([target = Ref<Component>(call.target), method = call.method, arg = call.arg,
                             hasArg = call.hasArg](A... args) {
                if (Component* c = target.Get()) {
                    c->CallMethod(method, hasArg ? arg : field_detail::EventArg(args...));
                }
            });
        }
        return true;
    }
};

}  // namespace orin
