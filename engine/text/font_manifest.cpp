/*
 * Turns the JSON fonts manifest into a FontManifest, carrying on past bad entries. Load reads the
 * file and passes its text to Parse, which checks the type of a value before using it and reports
 * what does not fit. Entries stay in file order and are searched by name from the front. The
 * default name is checked last, once the entries it may refer to are in.
 */
#include "engine/text/font_manifest.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/report.h"

namespace orin::text {
namespace {

// Joins source, JSON path and complaint into one line, such as "fonts.json: /fonts/2/styles/0:
// expected a non-empty string".
void Problem(std::string_view source, const std::string& path, std::string_view what) {
    std::string message(source);
    message += ": ";
    message += path;
    message += ": ";
    message += what;
    ReportError(message);
}

// A list of strings at `path`; a wrong element is reported and skipped.
std::vector<std::string> StringList(const nlohmann::json& value, std::string_view source,
                                    const std::string& path) {
    // A value that is not an array gives an empty list, so the font entry itself survives a bad
    // "styles" or "fallbacks".
    std::vector<std::string> out;
    if (!value.is_array()) {
        Problem(source, path, "expected an array of strings");
        return out;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string() || value[i].get_ref<const std::string&>().empty()) {
            Problem(source, path + "/" + std::to_string(i), "expected a non-empty string");
            continue;
        }
        out.push_back(value[i].get<std::string>());
    }
    return out;
}

}  // namespace

FontManifest FontManifest::Parse(std::string_view json, std::string_view source) {
    FontManifest manifest;
    // With exceptions turned off, malformed text comes back as a discarded value instead of a
    // throw, and the test below catches it.
    const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Problem(source, "", "not a JSON object");
        return manifest;
    }
    if (auto it = root.find("default"); it != root.end()) {
        if (it->is_string()) {
            manifest.m_default = it->get<std::string>();
        } else {
            Problem(source, "/default", "expected a string");
        }
    }
    const auto fonts = root.find("fonts");
    if (fonts == root.end() || !fonts->is_array()) {
        Problem(source, "/fonts", "expected an array of fonts");
        return manifest;
    }
    for (std::size_t i = 0; i < fonts->size(); ++i) {
        const nlohmann::json& item = (*fonts)[i];
        const std::string path = "/fonts/" + std::to_string(i);
        if (!item.is_object()) {
            Problem(source, path, "expected an object");
            continue;
        }
        FontEntry entry;
        const auto name = item.find("name");
        const auto family = item.find("family");
        // The type test must come before get_ref, which throws on a value that is not a string.
        if (name == item.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
            Problem(source, path + "/name", "expected a non-empty string");
            continue;
        }
        if (family == item.end() || !family->is_string() ||
            family->get_ref<const std::string&>().empty()) {
            Problem(source, path + "/family", "expected a non-empty string");
            continue;
        }
        entry.name = name->get<std::string>();
        entry.family = family->get<std::string>();
        if (auto styles = item.find("styles"); styles != item.end()) {
            entry.styles = StringList(*styles, source, path + "/styles");
        }
        if (auto fallbacks = item.find("fallbacks"); fallbacks != item.end()) {
            entry.fallbacks = StringList(*fallbacks, source, path + "/fallbacks");
        }
        // The first of two entries with one name wins here, whereas Add replaces the earlier one.
        // Testing after the lists are read means that a duplicate's bad styles and fallbacks are
        // reported too.
        if (manifest.Find(entry.name)) {
            Problem(source, path + "/name", "font '" + entry.name + "' is listed twice; the first one holds");
            continue;
        }
        manifest.m_entries.push_back(std::move(entry));
    }
    if (!manifest.m_default.empty() && !manifest.Find(manifest.m_default)) {
        Problem(source, "/default", "font '" + manifest.m_default + "' is not listed");
        manifest.m_default.clear();
    }
    return manifest;
}

FontManifest FontManifest::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ReportError(path + ": cannot read the fonts manifest");
        return {};
    }
    std::ostringstream text;
    // An empty file leaves the text empty, which Parse reports as not a JSON object.
    text << in.rdbuf();
    return Parse(text.str(), path);
}

// Null when no entry has the name. The pointer leads into m_entries, so do not hold it across an
// Add, which may move the entries.
const FontEntry* FontManifest::Find(std::string_view name) const {
    for (const FontEntry& e : m_entries) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

void FontManifest::Add(FontEntry entry) {
    for (FontEntry& e : m_entries) {
        if (e.name == entry.name) {
            e = std::move(entry);
            return;
        }
    }
    m_entries.push_back(std::move(entry));
}

}  // namespace orin::text
