/*
 * Turns the JSON values of a template into C++ members and records where the first mistake is. A
 * FieldMap call goes through Declare, which finds the key and sets the current value; a codec then
 * checks the value's kind and converts it. Finish, run after the owner's calls, rejects keys that
 * none of them declared. The first error stays in the shared FieldReader and makes later FieldMap
 * calls skip reading. JSON nodes travel as void pointers, and their addresses serve as identity
 * when keys are matched or paths worked out.
 */
#include "engine/resources/field_map.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace orin {
namespace {

using json = nlohmann::json;

const json& J(const void* p) { return *static_cast<const json*>(p); }

// Escapes one key for a JSON pointer in a single pass, so the tilde of an escape just written is
// not escaped again: "a/b~c" gives "a~1b~0c".
std::string EscapePointerToken(std::string_view token) {
    std::string out;
    for (char c : token) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

// The JSON pointer from `at` down to `target`, appended to `path`; false
// when `target` is not below `at`.
bool FindPath(const json& at, const json* target, std::string& path) {
    // Compares addresses, not values: the document may hold equal values in several places, and
    // the message has to name the right one.
    if (&at == target) return true;
    const std::size_t size = path.size();
    if (at.is_object()) {
        for (auto it = at.begin(); it != at.end(); ++it) {
            path += '/';
            path += EscapePointerToken(it.key());
            if (FindPath(*it, target, path)) return true;
            path.resize(size);
        }
    } else if (at.is_array()) {
        for (std::size_t i = 0; i < at.size(); ++i) {
            path += '/';
            path += std::to_string(i);
            if (FindPath(at[i], target, path)) return true;
            path.resize(size);
        }
    }
    return false;
}

}  // namespace

// ---- FieldValue -------------------------------------------------------------

FieldValue::Kind FieldValue::kind() const {
    if (!m_json) return Kind::Absent;
    const json& j = J(m_json);
    switch (j.type()) {
        case json::value_t::null:
            return Kind::Null;
        case json::value_t::boolean:
            return Kind::Bool;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return Kind::Number;
        case json::value_t::string:
            return Kind::String;
        case json::value_t::array:
            return Kind::Array;
        case json::value_t::object:
            return Kind::Object;
        default:
            return Kind::Null;
    }
}

bool FieldValue::IsInteger() const {
    if (!IsNumber()) return false;
    const json& j = J(m_json);
    if (j.is_number_integer()) return true;
    const double d = j.get<double>();
    // So 2.0 counts as an integer and 2.5 does not. Infinity is ruled out first, since floor
    // leaves it unchanged and it would pass.
    return std::isfinite(d) && std::floor(d) == d;
}

bool FieldValue::AsBool() const { return J(m_json).get<bool>(); }

double FieldValue::AsNumber() const { return J(m_json).get<double>(); }

std::int64_t FieldValue::AsInteger() const {
    const json& j = J(m_json);
    // Tested first because is_number_integer is also true for unsigned values. Those above the
    // int64_t maximum wrap here, so ReadInteger compares them with its limit beforehand.
    if (j.is_number_unsigned()) return static_cast<std::int64_t>(j.get<std::uint64_t>());
    if (j.is_number_integer()) return j.get<std::int64_t>();
    return static_cast<std::int64_t>(j.get<double>());
}

const std::string& FieldValue::AsString() const { return J(m_json).get_ref<const std::string&>(); }

std::size_t FieldValue::Size() const {
    if (!m_json) return 0;
    const json& j = J(m_json);
    return j.is_array() || j.is_object() ? j.size() : 0;
}

FieldValue FieldValue::operator[](std::size_t index) const {
    const json& j = J(m_json);
    return FieldValue(&j.at(index), m_root);
}

FieldValue FieldValue::Member(std::string_view key) const {
    if (IsObject()) {
        const json& j = J(m_json);
        if (auto it = j.find(key); it != j.end()) return FieldValue(&*it, m_root);
    }
    // Carries the object and the key along, so that a failure can still say where the member would
    // be: a missing "x" in /a gives "/a/x".
    FieldValue absent(nullptr, m_root);
    absent.m_parent = m_json;
    absent.m_missingKey = std::string(key);
    return absent;
}

std::string FieldValue::Pointer() const {
    if (!m_root) return {};
    if (!m_json) {
        FieldValue parent(m_parent, m_root);
        return parent.Pointer() + "/" + EscapePointerToken(m_missingKey);
    }
    std::string path;
    return FindPath(J(m_root), static_cast<const json*>(m_json), path) ? path : std::string();
}

std::vector<std::string> FieldValue::Keys() const {
    std::vector<std::string> keys;
    if (!IsObject()) return keys;
    for (const auto& [key, value] : J(m_json).items()) keys.push_back(key);
    return keys;
}

// ---- FieldReader ------------------------------------------------------------

bool FieldReader::Fail(const FieldValue& at, std::string_view message) {
    // The recorded text holds at least a pointer and a colon, so an empty m_error means that
    // nothing has failed. The false returned lets a codec report and leave in one statement.
    if (m_error.empty()) {
        const std::string pointer = at.Pointer();
        m_error = (pointer.empty() ? std::string("/") : pointer) + ": " + std::string(message);
    }
    return false;
}

std::string FieldReader::TypeName(const std::type_info& type) const {
    int status = 0;
    // Given no buffer, this allocates the name with malloc and returns null on failure, so the
    // result is copied before the free, which accepts null.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

// ---- FieldMap ---------------------------------------------------------------

bool FieldMap::Declare(std::string_view name) {
    // The name is listed even when the object lacks it, because the unknown-field message shows
    // what may be written.
    if (!m_declared.empty()) m_declared += ", ";
    m_declared += name;
    const void* raw = m_object.raw();
    if (!raw || !J(raw).is_object()) return false;
    const json& j = J(raw);
    const auto it = j.find(name);
    if (it == j.end()) return false;
    const void* member = &*it;
    // Each member is kept once because Finish compares counts: with keys a and b, declaring a
    // twice would otherwise give 2 matches for 2 keys and hide that b is unknown.
    if (std::find(m_matched.begin(), m_matched.end(), member) == m_matched.end()) m_matched.push_back(member);
    m_current = FieldValue(member, m_object.root());
    return true;
}

bool FieldMap::Finish(std::string_view ownerName) {
    if (m_reader->failed()) return false;
    const void* raw = m_object.raw();
    // Matches are distinct members of this object, so equal counts mean that each key was declared
    // and the search can be skipped. A value that is no object has no keys to check.
    if (!raw || !J(raw).is_object() || m_matched.size() == J(raw).size()) return true;
    // A key no call declared: the first one, in key order.
    const json& j = J(raw);
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(m_matched.begin(), m_matched.end(), &*it) != m_matched.end()) continue;
        return m_reader->Fail(FieldValue(&*it, m_object.root()),
                              "unknown field \"" + it.key() + "\" of " + std::string(ownerName) +
                                  (m_declared.empty() ? " (it has no fields)" : " (fields: " + m_declared + ")"));
    }
    return true;
}

// ---- codecs -----------------------------------------------------------------

namespace field_detail {

bool ReadBool(FieldReader& r, const FieldValue& v, bool& out) {
    if (!v.IsBool()) return r.Fail(v, "expected true or false");
    out = v.AsBool();
    return true;
}

bool ReadInteger(FieldReader& r, const FieldValue& v, std::int64_t min, std::int64_t max, std::int64_t& out) {
    if (!v.IsInteger()) return r.Fail(v, "expected a whole number");
    const json& j = J(v.raw());
    // The library parses non-negative whole numbers as unsigned. They are compared before
    // AsInteger, where 18446744073709551615 would turn into -1 and could pass; max must not be
    // negative for this cast.
    if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) {
        return r.Fail(v, "number out of range");
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // With the limits of int, 3e9 stops here as a double, before AsInteger casts it.
        if (d < static_cast<double>(min) || d > static_cast<double>(max)) return r.Fail(v, "number out of range");
    }
    const std::int64_t value = v.AsInteger();
    // Catches the signed values: for an 8-bit type, -200 is below -128 and fails here.
    if (value < min || value > max) return r.Fail(v, "number out of range");
    out = value;
    return true;
}

bool ReadUnsigned(FieldReader& r, const FieldValue& v, std::uint64_t max, std::uint64_t& out) {
    if (!v.IsInteger()) return r.Fail(v, "expected a whole number");
    const json& j = J(v.raw());
    // Tested before is_number_integer, which holds for unsigned values too: read as int64_t, one
    // above its maximum would come out negative and be refused.
    if (j.is_number_unsigned()) {
        out = j.get<std::uint64_t>();
    } else if (j.is_number_integer()) {
        const std::int64_t s = j.get<std::int64_t>();
        if (s < 0) return r.Fail(v, "number out of range");
        out = static_cast<std::uint64_t>(s);
    } else {
        const double d = j.get<double>();
        if (d < 0.0 || d > static_cast<double>(max)) return r.Fail(v, "number out of range");
        out = static_cast<std::uint64_t>(d);
    }
    if (out > max) return r.Fail(v, "number out of range");
    return true;
}

bool ReadNumber(FieldReader& r, const FieldValue& v, double& out) {
    if (!v.IsNumber()) return r.Fail(v, "expected a number");
    out = v.AsNumber();
    if (!std::isfinite(out)) return r.Fail(v, "expected a finite number");
    return true;
}

// Takes from required up to out.size() numbers. Elements the array leaves out keep what the caller
// put there: a colour [1, 0, 0] keeps alpha 1, and a Vec3 given two numbers keeps its z.
bool ReadFloats(FieldReader& r, const FieldValue& v, std::span<float> out, std::size_t required, const char* what) {
    if (!v.IsArray() || v.Size() < required || v.Size() > out.size()) {
        return r.Fail(v, std::string("expected ") + what);
    }
    for (std::size_t i = 0; i < v.Size(); ++i) {
        double d = 0.0;
        if (!ReadNumber(r, v[i], d)) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ReadColor(FieldReader& r, const FieldValue& v, Color& out) {
    if (v.IsString()) {
        const std::string& s = v.AsString();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            unsigned channels[4] = {0, 0, 0, 255};
            bool ok = true;
            // The digit pairs start at s[1], after the '#', and i / 2 is the channel. "#FF8000"
            // has pairs at i = 0, 2 and 4, giving 255, 128 and 0, while alpha keeps its 255; nine
            // characters add i = 6 for alpha.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = HexDigit(s[i + 1]);
                const int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    ok = false;
                    break;
                }
                channels[i / 2] = static_cast<unsigned>(hi * 16 + lo);
            }
            if (ok) {
                out = Color::FromRGBA8(channels[0], channels[1], channels[2], channels[3]);
                return true;
            }
        }
        return r.Fail(v, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    }
    float f[4] = {0, 0, 0, 1};
    if (!ReadFloats(r, v, f, 3, "a colour [r, g, b, a]")) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

// A null reference succeeds with isNull set and out untouched, so the caller has to test isNull
// before using the node. An empty string is not null: it names the root.
bool FindNode(FieldReader& r, const FieldValue& v, FieldNode& out, bool& isNull) {
    isNull = v.IsNull();
    if (isNull) return true;
    if (!v.IsString()) return r.Fail(v, "expected a path inside the template");
    if (!r.FindNode(v.AsString(), out)) return r.Fail(v, "no object at path \"" + v.AsString() + "\"");
    return true;
}

// Appends the calls in array order and stops at the first bad one, leaving the earlier ones in
// out; the event codec adds listeners only when this returns true. Targets and methods are looked
// up even while a template is merely being checked, so a wrong name fails at load.
bool ReadPersistentCalls(FieldReader& r, const FieldValue& v, std::vector<PersistentCall>& out) {
    if (!v.IsArray()) return r.Fail(v, "expected an array of calls {target, component, method, arg}");
    for (std::size_t i = 0; i < v.Size(); ++i) {
        const FieldValue call = v[i];
        if (!call.IsObject()) return r.Fail(call, "expected a call {target, component, method, arg}");
        for (const std::string& key : call.Keys()) {
            if (key != "target" && key != "component" && key != "method" && key != "arg") {
                return r.Fail(call.Member(key), "unknown key \"" + key + "\" of a call");
            }
        }
        const FieldValue target = call.Member("target");
        const FieldValue component = call.Member("component");
        const FieldValue method = call.Member("method");
        const FieldValue arg = call.Member("arg");
        std::string path;
        // Without a target the path stays empty, which names the template's root. A null target is
        // present but no string, so it fails.
        if (!target.IsAbsent()) {
            if (!target.IsString()) return r.Fail(target, "expected a path inside the template");
            path = target.AsString();
        }
        if (!component.IsString()) return r.Fail(component.IsAbsent() ? call : component, "expected a component type name");
        if (!method.IsString()) return r.Fail(method.IsAbsent() ? call : method, "expected a method name");
        FieldNode node;
        if (!r.FindNode(path, node)) return r.Fail(target.IsAbsent() ? call : target, "no object at path \"" + path + "\"");
        Component* found = nullptr;
        // The name has to equal the registered one, so naming a base class finds nothing; of
        // several components with the same name the first is taken.
        for (std::size_t k = 0; k < node.components.size() && k < node.typeNames.size(); ++k) {
            if (node.typeNames[k] == component.AsString()) {
                found = node.components[k];
                break;
            }
        }
        if (!found) return r.Fail(component, "no " + component.AsString() + " at \"" + path + "\"");
        if (!found->HasMethod(method.AsString())) {
            return r.Fail(method, component.AsString() + " has no method \"" + method.AsString() + "\"");
        }
        PersistentCall pc;
        pc.target = found;
        pc.method = method.AsString();
        if (!arg.IsAbsent()) {
            pc.hasArg = true;
            // Whole numbers come first, so 2.0 is passed as the int 2 and 2.5 as a float. Beyond
            // the range of int the read fails and does not fall back to float.
            if (arg.IsInteger()) {
                std::int64_t value = 0;
                if (!ReadInteger(r, arg, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value)) {
                    return false;
                }
                pc.arg = static_cast<int>(value);
            } else if (arg.IsNumber()) {
                pc.arg = static_cast<float>(arg.AsNumber());
            } else if (arg.IsString()) {
                pc.arg = arg.AsString();
            } else if (arg.IsBool()) {
                // The same form in which EventArg passes on an event's own bool.
                pc.arg = arg.AsBool() ? 1 : 0;
            } else {
                // A null argument ends here too, since only a missing "arg" lets the event's own
                // argument through.
                return r.Fail(arg, "expected a number or a string");
            }
        }
        out.push_back(std::move(pc));
    }
    return true;
}

}  // namespace field_detail

bool FieldCodec<SpriteRef>::Read(FieldReader& r, const FieldValue& v, SpriteRef& out) {
    if (v.IsNull()) {
        out.reset();
        return true;
    }
    if (!v.IsString()) return r.Fail(v, "expected a sprite \"Atlas/Name:sprite\" or an image path");
    // An empty string clears the reference like null, without a lookup.
    if (v.AsString().empty()) {
        out.reset();
        return true;
    }
    std::string error;
    SpriteRef sprite = r.FindSprite(v.AsString(), error);
    if (!sprite) return r.Fail(v, error.empty() ? "no sprite \"" + v.AsString() + "\"" : error);
    out = std::move(sprite);
    return true;
}

bool FieldCodec<TemplateRef>::Read(FieldReader& r, const FieldValue& v, TemplateRef& out) {
    if (v.IsNull()) {
        out.reset();
        return true;
    }
    if (!v.IsString()) return r.Fail(v, "expected a template path");
    std::string error;
    // Unlike a sprite reference, an empty path is not treated as null: it goes through this
    // lookup.
    TemplateRef tpl = r.FindTemplate(v.AsString(), error);
    if (!tpl) return r.Fail(v, error.empty() ? "no template \"" + v.AsString() + "\"" : error);
    out = std::move(tpl);
    return true;
}

}  // namespace orin
