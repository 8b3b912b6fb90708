/*
 * Turns JSON text into categories and audio items, keeping the good entries and reporting the
 * others. Parse reads the categories first, because an audio id must name one that was accepted.
 * An entry is added only after its checks have passed; a bad one leaves at least one message and
 * the loop moves on. Only an unreadable file, text that is not a JSON object or a missing category
 * array is fatal.
 */
#include "engine/audio/audio_controller.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace orin::audio {

namespace {

using nlohmann::json;

// Builds the start of a message, such as "a.json: /audioIds/3/volume: ".
std::string Where(std::string_view source, const std::string& path) {
    std::string out(source);
    out += ": ";
    out += path;
    out += ": ";
    return out;
}

// A sound file must stay inside the resource root: no absolute path, no "..".
bool IsSafeRelative(const std::string& file) {
    if (file.empty()) return false;
    const std::filesystem::path p(file);
    // The three tests differ on Windows, where "C:a.ogg" has a root name and "/a.ogg" a root
    // directory although neither path is absolute.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Compares whole path parts, so "a/../b.ogg" is refused while "a..b.ogg" passes.
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

// Without the key, `out` keeps its value and the result is true. When it returns false the message
// is already in `errors`, so the caller only has to skip the entry.
bool ReadVolume(const json& entry, std::string_view source, const std::string& path, float& out,
                std::vector<std::string>& errors) {
    auto it = entry.find("volume");
    if (it == entry.end()) return true;
    if (!it->is_number()) {
        errors.push_back(Where(source, path + "/volume") + "volume must be a number");
        return false;
    }
    const double v = it->get<double>();
    // Both ends are allowed. The test runs on the double, before narrowing: 1.0000000001 is
    // refused here, though as a float it would round to 1.
    if (v < 0.0 || v > 1.0) {
        errors.push_back(Where(source, path + "/volume") + "volume must be between 0 and 1");
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

}  // namespace

AudioControllerResult AudioController::Parse(std::string_view text, std::string_view source) {
    AudioControllerResult result;
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        result.fatal = true;
        result.errors.push_back(std::string(source) + ": not a JSON object");
        return result;
    }
    auto cats = doc.find("categories");
    if (cats == doc.end() || !cats->is_array()) {
        result.fatal = true;
        result.errors.push_back(Where(source, "/categories") + "missing array of categories");
        return result;
    }
    std::set<std::string, std::less<>> categoryNames;
    for (std::size_t i = 0; i < cats->size(); ++i) {
        const json& c = (*cats)[i];
        const std::string path = "/categories/" + std::to_string(i);
        if (!c.is_object() || !c.contains("name") || !c["name"].is_string() || c["name"].get<std::string>().empty()) {
            result.errors.push_back(Where(source, path + "/name") + "a category needs a name");
            continue;
        }
        AudioCategory category{c["name"].get<std::string>(), 1.0f};
        if (categoryNames.count(category.name)) {
            result.errors.push_back(Where(source, path + "/name") + "category '" + category.name + "' appears twice");
            continue;
        }
        if (!ReadVolume(c, source, path, category.volume, result.errors)) continue;
        // The name is recorded only once the whole entry is accepted. A category with a bad volume
        // therefore does not block a later one of the same name, and audio ids cannot refer to it.
        categoryNames.insert(category.name);
        result.controller.AddCategory(std::move(category));
    }

    auto ids = doc.find("audioIds");
    if (ids == doc.end()) return result;  // categories alone are a valid, silent controller
    // Not fatal, unlike a bad category list: the categories read so far stay in the result.
    if (!ids->is_array()) {
        result.errors.push_back(Where(source, "/audioIds") + "must be an array");
        return result;
    }
    std::set<std::string, std::less<>> idNames;
    for (std::size_t i = 0; i < ids->size(); ++i) {
        const json& e = (*ids)[i];
        const std::string path = "/audioIds/" + std::to_string(i);
        if (!e.is_object() || !e.contains("id") || !e["id"].is_string() || e["id"].get<std::string>().empty()) {
            result.errors.push_back(Where(source, path + "/id") + "an audio id needs a name");
            continue;
        }
        AudioItem item;
        item.id = e["id"].get<std::string>();
        if (idNames.count(item.id)) {
            result.errors.push_back(Where(source, path + "/id") + "audio id '" + item.id + "' appears twice");
            continue;
        }
        auto cat = e.find("category");
        // The type test must come before get, which throws on a value that is not a string.
        if (cat == e.end() || !cat->is_string() || !categoryNames.count(cat->get<std::string>())) {
            result.errors.push_back(Where(source, path + "/category") + "audio id '" + item.id +
                                    "' needs one of the declared categories");
            continue;
        }
        item.category = cat->get<std::string>();

        bool filesOk = true;
        // "files" wins when both keys are present; "file" is not looked at even if "files" turns
        // out to be empty or malformed.
        if (auto f = e.find("files"); f != e.end()) {
            if (!f->is_array()) filesOk = false;
            for (std::size_t k = 0; filesOk && k < f->size(); ++k) {
                if (!(*f)[k].is_string()) {
                    filesOk = false;
                    break;
                }
                item.files.push_back((*f)[k].get<std::string>());
            }
        } else if (auto one = e.find("file"); one != e.end() && one->is_string()) {
            item.files.push_back(one->get<std::string>());
        }
        // Also catches an entry with neither key and one whose "file" is not a string, since both
        // leave the list empty.
        if (!filesOk || item.files.empty()) {
            result.errors.push_back(Where(source, path + "/files") + "audio id '" + item.id +
                                    "' needs a list of sound files");
            continue;
        }
        bool safe = true;
        // Goes on after a bad path so that each gets its own message. With three files of which 0
        // and 2 are bad, two messages are added and the whole item is dropped, file 1 included.
        for (std::size_t k = 0; k < item.files.size(); ++k) {
            if (!IsSafeRelative(item.files[k])) {
                result.errors.push_back(Where(source, path + "/files/" + std::to_string(k)) + "'" + item.files[k] +
                                        "' must be a path inside the resource folder");
                safe = false;
            }
        }
        if (!safe) continue;
        if (!ReadVolume(e, source, path, item.volume, result.errors)) continue;
        if (auto loop = e.find("loop"); loop != e.end()) {
            // Numbers such as 0 or 1 are refused; without the key the item does not loop.
            if (!loop->is_boolean()) {
                result.errors.push_back(Where(source, path + "/loop") + "loop must be true or false");
                continue;
            }
            item.loop = loop->get<bool>();
        }
        // Recorded last, so an id whose entry was rejected may still be defined by a later entry.
        idNames.insert(item.id);
        result.controller.AddItem(std::move(item));
    }
    return result;
}

AudioControllerResult AudioController::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        AudioControllerResult result;
        result.fatal = true;
        result.errors.push_back(file.string() + ": cannot be read");
        return result;
    }
    std::ostringstream text;
    // An empty file leaves the text empty, and Parse reports that as fatal.
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

}  // namespace orin::audio
