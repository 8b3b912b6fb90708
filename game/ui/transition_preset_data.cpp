/*
 * Converts presets between JSON and typed fields. Parse starts from a default preset and
 * overwrites a field only after its value has passed a Reader check; otherwise a message goes to
 * the caller's list. SplitKey turns a suffixed parameter name into a layer and a table index, and
 * Parse, GetParameter and SetParameter share it, so they accept the same names. ToJson writes the
 * names in that same form.
 */
#include "game/ui/transition_preset_data.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace vela {

namespace {

using orin::transition::FadeType;
using orin::transition::ParameterKind;
using orin::transition::ShaderParameterTable;

using Json = nlohmann::json;

// A float written as the shortest text that reads back as the same float
// (0.3f as 0.3, not 0.30000001192092896).
double Tidy(float value) {
    // The longest shortest-form float takes 15 characters, as in -1.17549435e-38, so the
    // terminator written below fits.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    *end = '\0';
    // Parsing the short text gives the double nearest to 0.3, which the JSON writer prints as 0.3.
    return std::strtod(buffer, nullptr);
}

// Type checks for the values of one preset. A method that rejects a value records one message and
// returns false with `out` untouched, which is how a bad field keeps its default. It holds a view
// and a reference to what Parse was given, so it must not outlive that call.
class Reader {
public:
    Reader(std::string_view source, std::vector<std::string>& errors) : m_source(source), m_errors(errors) {}

    void Fail(std::string_view key, std::string_view message) {
        // A bad second entry of selectedShaders reads "<source>: /selectedShaders/1: expected a
        // whole number".
        m_errors.push_back(std::string(m_source) + ": /" + std::string(key) + ": " + std::string(message));
    }

    bool Number(std::string_view key, const Json& v, double& out) {
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            Fail(key, "expected a number");
            return false;
        }
        out = v.get<double>();
        return true;
    }

    // Checks the number as a double, so 2.0 passes as 2 and 2.5 fails. A value that is no number
    // becomes NaN and fails the finite test. The range test must precede the cast, since
    // converting a double outside the range of int is undefined.
    bool Whole(std::string_view key, const Json& v, int& out) {
        const double d = v.is_number() ? v.get<double>() : std::nan("");
        if (!std::isfinite(d) || std::trunc(d) != d || d < -2147483648.0 || d > 2147483647.0) {
            Fail(key, "expected a whole number");
            return false;
        }
        out = static_cast<int>(d);
        return true;
    }

    template <std::size_t N>
    bool Bools(std::string_view key, const Json& v, std::array<bool, N>& out) {
        if (!v.is_array() || v.size() != N) {
            Fail(key, "expected an array of " + std::to_string(N) + " booleans");
            return false;
        }
        // Filled on the side, so a wrong later element cannot leave `out` half overwritten.
        std::array<bool, N> read{};
        for (std::size_t i = 0; i < N; ++i) {
            if (!v[i].is_boolean()) {
                Fail(key, "expected an array of " + std::to_string(N) + " booleans");
                return false;
            }
            read[i] = v[i].get<bool>();
        }
        out = read;
        return true;
    }

    template <std::size_t N>
    bool Ints(std::string_view key, const Json& v, std::array<int, N>& out) {
        if (!v.is_array() || v.size() != N) {
            Fail(key, "expected an array of " + std::to_string(N) + " whole numbers");
            return false;
        }
        std::array<int, N> read{};
        for (std::size_t i = 0; i < N; ++i) {
            if (!Whole(std::string(key) + "/" + std::to_string(i), v[i], read[i])) return false;
        }
        out = read;
        return true;
    }

    // { "r": .., "g": .., "b": .., "a": .. } or [r, g, b, a].
    bool Colour(std::string_view key, const Json& v, orin::Color& out) {
        double c[4] = {};
        if (v.is_array() && v.size() == 4) {
            for (std::size_t i = 0; i < 4; ++i) {
                if (!Number(std::string(key) + "/" + std::to_string(i), v[i], c[i])) return false;
            }
        } else if (v.is_object() && v.size() == 4 && v.contains("r") && v.contains("g") && v.contains("b") &&
                   v.contains("a")) {
            const char* names[4] = {"r", "g", "b", "a"};
            for (std::size_t i = 0; i < 4; ++i) {
                if (!Number(std::string(key) + "/" + names[i], v[names[i]], c[i])) return false;
            }
        } else {
            Fail(key, "expected a colour {\"r\", \"g\", \"b\", \"a\"} or [r, g, b, a]");
            return false;
        }
        out = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3])};
        return true;
    }

private:
    std::string_view m_source;
    std::vector<std::string>& m_errors;
};

}  // namespace

// Traces "amount_1" as underscore at 6 and size 8, so exactly one character follows, giving layer
// 1 and the index of "amount". "amount_12" fails the length test and "amount_3" the digit test, as
// layers end at 2. Searching from the back lets a parameter name contain underscores itself.
std::optional<TransitionPresetData::ParameterKey> TransitionPresetData::SplitKey(std::string_view key) {
    const auto underscore = key.rfind('_');
    if (underscore == std::string_view::npos || underscore + 2 != key.size()) return std::nullopt;
    const char digit = key.back();
    if (digit < '0' || digit >= static_cast<char>('0' + LAYER_COUNT)) return std::nullopt;
    const auto index = orin::transition::FindShaderParameter(key.substr(0, underscore));
    if (!index) return std::nullopt;
    return ParameterKey{static_cast<std::size_t>(digit - '0'), *index};
}

std::optional<double> TransitionPresetData::GetParameter(std::string_view key) const {
    const auto k = SplitKey(key);
    if (!k) return std::nullopt;
    return shaderParameters[k->layer].Get(k->index);
}

// Stores the value as given: the whole-number check that Parse makes for Int parameters is not
// repeated here. An unknown key changes nothing and gives false.
bool TransitionPresetData::SetParameter(std::string_view key, double value) {
    const auto k = SplitKey(key);
    if (!k) return false;
    shaderParameters[k->layer].Set(k->index, value);
    return true;
}

TransitionPresetData TransitionPresetData::Parse(std::string_view json, std::string_view source,
                                                 std::vector<std::string>& errors) {
    TransitionPresetData preset;
    Reader r(source, errors);
    // The null is the parser callback and false turns exceptions off, so malformed text comes back
    // as a discarded value, tested next.
    const Json doc = Json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        errors.push_back(std::string(source) + ": not a JSON object; the preset is a plain black fade");
        return preset;
    }
    // This JSON type keeps members sorted by key, so errors are listed in key order, not in the
    // order of the text.
    for (const auto& [key, value] : doc.items()) {
        if (key == "transitionTime") {
            double t = 0.0;
            if (r.Number(key, value, t)) preset.transitionTime = static_cast<float>(t);
        } else if (key == "fadeType") {
            int type = 0;
            if (!r.Whole(key, value, type)) continue;
            // Tested before the cast, so that fadeType cannot take a value outside the two handled
            // here.
            if (type != static_cast<int>(FadeType::Color) && type != static_cast<int>(FadeType::Tint)) {
                r.Fail(key, "unknown fade type " + std::to_string(type));
                continue;
            }
            preset.fadeType = static_cast<FadeType>(type);
        } else if (key == "fadeColor") {
            // The result can be ignored: on failure the Reader has recorded the error and left the
            // default in place.
            r.Colour(key, value, preset.fadeColor);
        } else if (key == "useShader") {
            r.Bools(key, value, preset.useShader);
        } else if (key == "selectedShaders") {
            // Checks type and count only; an index the kit has no shader for is dealt with when
            // TransitionComponent applies the layer.
            r.Ints(key, value, preset.selectedShaders);
        } else if (const auto k = SplitKey(key)) {
            const auto& info = ShaderParameterTable()[k->index];
            if (info.kind == ParameterKind::Int) {
                int whole = 0;
                if (r.Whole(key, value, whole)) preset.shaderParameters[k->layer].Set(k->index, whole);
            } else {
                double number = 0.0;
                if (r.Number(key, value, number)) preset.shaderParameters[k->layer].Set(k->index, number);
            }
        } else {
            r.Fail(key, "unknown field");
        }
    }
    return preset;
}

std::string TransitionPresetData::ToJson() const {
    // The ordered type keeps the fields in the order they are assigned below, where the plain one
    // would sort them by name.
    nlohmann::ordered_json j;
    j["transitionTime"] = Tidy(transitionTime);
    j["fadeType"] = static_cast<int>(fadeType);
    j["fadeColor"] = {{"r", Tidy(fadeColor.r)}, {"g", Tidy(fadeColor.g)}, {"b", Tidy(fadeColor.b)},
                      {"a", Tidy(fadeColor.a)}};
    j["useShader"] = useShader;
    j["selectedShaders"] = selectedShaders;
    const auto table = ShaderParameterTable();
    for (std::size_t layer = 0; layer < shaderParameters.size(); ++layer) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            const std::string key = std::string(table[i].name) + "_" + std::to_string(layer);
            const double value = shaderParameters[layer].Get(i);
            if (table[i].kind == ParameterKind::Int) {
                // Parameters are held as doubles; the cast writes a count as 12 instead of 12.0.
                j[key] = static_cast<int>(value);
            } else {
                j[key] = Tidy(static_cast<float>(value));
            }
        }
    }
    return j.dump(2) + "\n";
}

}  // namespace vela
