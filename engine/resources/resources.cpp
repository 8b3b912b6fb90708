/*
 * Turns paths relative to a root folder into shared assets. A typed loader asks the cache first;
 * on a miss the path is checked, matched to a file, read and parsed, and only a success is stored.
 * Atlases and sprites fetch their texture through the same loaders, so users of one image share
 * one texture. Asynchronous requests wait in a queue that a world's input phase drains, and they
 * then take the ordinary loading path. The cache, the set of templates in progress and the queue
 * have no lock, so calls must not overlap across threads.
 */
#include "engine/resources/resources.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/assert.h"
#include "engine/core/report.h"
#include "engine/core/world.h"

namespace orin {
namespace {

// Order matters when a path has no extension: with both `a.txt` and `a.json` on disk, the text
// asset `a` is `a.txt`.
constexpr const char* kTextExtensions[] = {".txt", ".json", ".bytes", ".csv", ".xml"};
constexpr const char* kJsonExtensions[] = {".json"};
constexpr const char* kPngExtensions[] = {".png"};

// Text files of the resource folder are small (settings, node data); a cap
// keeps a stray huge file from being read whole.
constexpr std::uintmax_t kMaxFileSize = 64u * 1024u * 1024u;

// Takes a number because Resources::Kind is private. The cases mirror its values (0 text, 1
// template, 2 atlas, the rest images), so renumbering that enum means changing this switch.
std::span<const char* const> ExtensionsOf(std::uint8_t kind) {
    switch (kind) {
        case 0:
            return kTextExtensions;
        case 1:
        case 2:
            return kJsonExtensions;
        default:
            return kPngExtensions;
    }
}

bool ReadFile(const std::filesystem::path& file, std::string& out, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "cannot read \"" + file.string() + "\": " + ec.message();
        return false;
    }
    // Exactly 67108864 bytes still pass; one more is refused before anything is allocated.
    if (size > kMaxFileSize) {
        // Built by appending: GCC 12 warns falsely on "literal" + string here.
        error = file.string();
        error.insert(0, 1, '"');
        error.append("\" is larger than ").append(std::to_string(kMaxFileSize)).append(" bytes");
        return false;
    }
    // Binary mode keeps the bytes read equal to the size on disk; line-end translation on Windows
    // would make the read below fall short.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open \"" + file.string() + "\"";
        return false;
    }
    out.resize(static_cast<std::size_t>(size));
    // An empty file succeeds with an empty string. A file that shrank since its size was taken
    // fails here.
    if (size > 0 && !in.read(out.data(), static_cast<std::streamsize>(size))) {
        error = "cannot read \"" + file.string() + "\"";
        return false;
    }
    return true;
}

// A dot counts only after the last slash, so `v1.2/Icon` stays whole while `Atlas/Icon.json`
// becomes `Atlas/Icon`. A dot at the very start is part of the name.
std::string StripExtension(std::string_view path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash) && dot > 0) {
        return std::string(path.substr(0, dot));
    }
    return std::string(path);
}

// Gives assets their name: `Atlas/Icon.json` yields `Icon`.
std::string FileStem(std::string_view path) {
    std::string stem = StripExtension(path);
    const auto slash = stem.rfind('/');
    return slash == std::string::npos ? stem : stem.substr(slash + 1);
}

}  // namespace

Resources::Resources() = default;

// The hook's callback holds a raw `this`, so it must go before this object does. The world has to
// be alive still at this point.
Resources::~Resources() {
    if (m_world && m_hook) m_world->RemovePhaseHook(m_hook);
}

Resources& Resources::Get() { return World::Get().services().Get<Resources>(); }

Resources& Resources::Of(World& world) { return world.services().Get<Resources>(); }

// Cache keys do not contain the root, so entries from the old folder would answer for the new one
// if they stayed. Requests still queued load from whatever root is set when they run.
void Resources::SetRoot(std::filesystem::path root) {
    m_root = std::move(root);
    Clear();
}

// Queued requests are kept. A load after this builds a new object, so pointers from before and
// after are not equal.
void Resources::Clear() { m_cache.clear(); }

bool Resources::IsSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    for (char c : path) {
        const auto u = static_cast<unsigned char>(c);
        // Without the cast, UTF-8 bytes would be negative where char is signed and would count as
        // control characters. Refusing the colon shuts out drive letters and leaves it free as the
        // separator in sprite references.
        if (u < 0x20 || u == 0x7f || c == '\\' || c == ':') return false;
    }
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        // Whole parts are compared, so `a/../b` is refused but `a..b` is a valid name. Empty
        // parts, as in `a//b`, pass.
        if (part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
    }
    return true;
}

bool Resources::ResolveFile(std::string_view path, std::span<const char* const> extensions,
                            std::filesystem::path& file, std::string& error) const {
    // IsSafePath refuses an empty path, so back() is only reached with at least one character.
    if (!IsSafePath(path) || path.back() == '/') {
        error = "Resources: refused path \"" + std::string(path) + "\" (it must stay inside the resource folder)";
        return false;
    }
    std::error_code ec;
    const std::filesystem::path base = m_root / std::filesystem::path(std::string(path));
    for (const char* ext : extensions) {
        // An extension counts as given only if this kind knows it. The error_code overload makes a
        // missing file a plain false instead of an exception.
        if (base.extension() == ext && std::filesystem::is_regular_file(base, ec)) {
            file = base;
            return true;
        }
    }
    for (const char* ext : extensions) {
        std::filesystem::path candidate = base;
        // Appends rather than replaces, so `Icon.v2` is looked up as `Icon.v2.json` and not as
        // `Icon.json`.
        candidate += ext;
        if (std::filesystem::is_regular_file(candidate, ec)) {
            file = candidate;
            return true;
        }
    }
    // Comparing the array's address tells that text was asked for. Text may have any extension, so
    // `notes.md` is found here; coming last, it lets `a.txt` win over a bare file `a`.
    if (extensions.data() == kTextExtensions && std::filesystem::is_regular_file(base, ec)) {
        file = base;
        return true;
    }
    error = "Resources: no resource \"" + std::string(path) + "\" in \"" + m_root.string() + "\"";
    return false;
}

std::shared_ptr<const void> Resources::LoadKind(Kind kind, std::string_view path, std::string& error) {
    std::string key;
    key.reserve(path.size() + 2);
    // The kind leads the key, so one path can be cached as several types: the atlas `Atlas/Icon`
    // is `2:Atlas/Icon`. The typed loaders rely on this when they cast the untyped pointer back.
    key += static_cast<char>('0' + static_cast<int>(kind));
    key += ':';
    key += StripExtension(path);
    // A hit does not touch the disk, so a file edited later is only seen after Clear().
    if (auto it = m_cache.find(key); it != m_cache.end()) return it->second;
    std::shared_ptr<const void> asset = LoadUncached(kind, path, error);
    // Failures are not remembered: the next call tries again and gets its error afresh.
    if (asset) m_cache.emplace(std::move(key), asset);
    return asset;
}

std::shared_ptr<const void> Resources::LoadUncached(Kind kind, std::string_view path, std::string& error) {
    std::filesystem::path file;
    if (!ResolveFile(path, ExtensionsOf(static_cast<std::uint8_t>(kind)), file, error)) return nullptr;
    // The file was made as root / path: the name to show needs no look at the disk.
    const std::string shown = file.lexically_relative(m_root).generic_string();
    switch (kind) {
        case Kind::Text: {
            std::string data;
            if (!ReadFile(file, data, error)) return nullptr;
            return std::make_shared<const TextAsset>(FileStem(path), std::move(data));
        }
        case Kind::Template: {
            const std::string key = StripExtension(path);
            // The cache cannot stop a cycle, because a template is stored only after it is parsed.
            // If A needs B and B needs A, the second request for A finds the key in this set and
            // fails instead of recursing forever.
            if (m_loading.count(key)) {
                error = shown + ": the template refers back to itself";
                return nullptr;
            }
            std::string data;
            if (!ReadFile(file, data, error)) return nullptr;
            // Inserted only once the file is read, so the early returns above leave no key behind.
            m_loading.insert(key);
            TemplateRef tpl = Template::Parse(data, shown, FileStem(path), *this, error);
            m_loading.erase(key);
            return tpl;
        }
        case Kind::Atlas: {
            std::string data;
            if (!ReadFile(file, data, error)) return nullptr;
            nlohmann::json doc;
            if (!SpriteAtlas::ParseDocument(data, shown, doc, error)) return nullptr;
            const std::string page = SpriteAtlas::PageName(doc, shown, error);
            // An empty name is how PageName signals failure.
            if (page.empty()) return nullptr;
            std::string folder = StripExtension(path);
            const auto slash = folder.rfind('/');
            // The page is named relative to the atlas's own folder: page `Icon.png` of
            // `Atlas/Icon` becomes `Atlas/Icon.png`. For an atlas directly in the root the prefix
            // is empty.
            folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
            std::string pageError;
            // Going through the loader caches the page and applies the path rules to a name that
            // came from content.
            std::shared_ptr<Texture> texture = LoadTexture(folder + page, pageError);
            if (!texture) {
                error = shown + ": /texture: " + pageError;
                return nullptr;
            }
            return SpriteAtlas::Parse(doc, shown, FileStem(path), texture, error);
        }
        case Kind::Texture: {
            std::string pngError;
            std::shared_ptr<Texture> texture = Texture::OpenPng(file, pngError);
            if (!texture) error = shown + ": " + pngError;
            return texture;
        }
        case Kind::Sprite: {
            std::shared_ptr<Texture> texture = LoadTexture(path, error);
            if (!texture) return nullptr;
            auto sprite = std::make_shared<Sprite>();
            sprite->name = FileStem(path);
            sprite->texture = texture;
            // The sprite covers the whole image, so the texture has to be open first to give its
            // size.
            sprite->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
            return std::shared_ptr<const Sprite>(std::move(sprite));
        }
    }
    return nullptr;
}

// The cast from void is valid because the kind passed here selects both the cache key and the type
// created; the two must match in each of these loaders.
std::shared_ptr<const TextAsset> Resources::LoadText(std::string_view path, std::string& error) {
    return std::static_pointer_cast<const TextAsset>(LoadKind(Kind::Text, path, error));
}

TemplateRef Resources::LoadTemplate(std::string_view path, std::string& error) {
    return std::static_pointer_cast<const Template>(LoadKind(Kind::Template, path, error));
}

std::shared_ptr<const SpriteAtlas> Resources::LoadAtlas(std::string_view path, std::string& error) {
    return std::static_pointer_cast<const SpriteAtlas>(LoadKind(Kind::Atlas, path, error));
}

// Dropping const is allowed because the object was created as a non-const Texture.
std::shared_ptr<Texture> Resources::LoadTexture(std::string_view path, std::string& error) {
    // Textures are shared mutable (a renderer uploads their pixels); the cache
    // stores them as const void like everything else.
    return std::const_pointer_cast<Texture>(std::static_pointer_cast<const Texture>(LoadKind(Kind::Texture, path, error)));
}

SpriteRef Resources::LoadSprite(std::string_view path, std::string& error) {
    return std::static_pointer_cast<const Sprite>(LoadKind(Kind::Sprite, path, error));
}

SpriteRef Resources::FindSprite(std::string_view reference, std::string& error) {
    // Split at the last colon: `Atlas/Icon:ic_ticket` gives the atlas `Atlas/Icon` and the sprite
    // `ic_ticket`. With two colons, one stays in the atlas path, which the path check then
    // refuses.
    const auto colon = reference.rfind(':');
    if (colon == std::string_view::npos) return LoadSprite(reference, error);
    const std::string_view atlasPath = reference.substr(0, colon);
    const std::string_view spriteName = reference.substr(colon + 1);
    auto atlas = LoadAtlas(atlasPath, error);
    if (!atlas) return nullptr;
    SpriteRef sprite = atlas->GetSprite(spriteName);
    if (!sprite) error = "no sprite \"" + std::string(spriteName) + "\" in atlas \"" + std::string(atlasPath) + "\"";
    return sprite;
}

SpriteRef Resources::FindSprite(std::string_view reference) {
    std::string error;
    SpriteRef sprite = FindSprite(reference, error);
    if (!sprite) ReportError(error);
    return sprite;
}

std::vector<std::string> Resources::ListFolder(Kind kind, std::string_view folder, std::string& error) const {
    std::vector<std::string> out;
    std::string_view trimmed = folder;
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
    // After trimming, an empty folder or `/` means the root itself; it skips the check because
    // IsSafePath refuses empty paths.
    if (!trimmed.empty() && !IsSafePath(trimmed)) {
        error = "Resources: refused folder \"" + std::string(folder) + "\" (it must stay inside the resource folder)";
        return out;
    }
    const std::filesystem::path dir = trimmed.empty() ? m_root : m_root / std::string(trimmed);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        error = "Resources: no folder \"" + std::string(folder) + "\" in \"" + m_root.string() + "\"";
        return out;
    }
    const auto extensions = ExtensionsOf(static_cast<std::uint8_t>(kind));
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string ext = it->path().extension().string();
        // Text takes files of any extension, in line with the last attempt in ResolveFile().
        bool wanted = kind == Kind::Text;
        for (const char* e : extensions) wanted = wanted || ext == e;
        // An atlas folder holds the pages next to the JSON: only the JSON is
        // a template or an atlas.
        if (!wanted) continue;
        // Relative to the root and not to the listed folder, so each result can be passed straight
        // to a load.
        std::string relative = it->path().lexically_relative(m_root).generic_string();
        out.push_back(kind == Kind::Text ? relative : StripExtension(relative));
    }
    // Directory iteration has no defined order; sorting makes the result the same on every
    // platform.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void Resources::Enqueue(AsyncEntry entry) {
    World& world = World::Get();
    // The first request binds this object to the current world and adds the hook; later ones reuse
    // it. The assertion below matters because frame numbers of two worlds cannot be compared.
    if (!m_world) {
        m_world = &world;
        m_hook = world.AddPhaseHook(FramePhase::Input, [this] { RunAsync(); });
    }
    ORIN_ASSERT(m_world == &world, "Resources::LoadAsync(): called for another world");
    // A request made during frame F completes in frame F + 1; one made
    // between frames in the next frame.
    entry.frame = world.time().frameCount;
    m_async.push_back(std::move(entry));
}

void Resources::RunAsync() {
    if (m_async.empty()) return;
    const std::uint64_t now = m_world->time().frameCount;
    // Due entries leave the queue before any of them runs, since a callback may call LoadAsync()
    // and grow m_async, which would invalidate the iterators. Request order is kept.
    std::vector<AsyncEntry> due;
    for (auto it = m_async.begin(); it != m_async.end();) {
        // A request made in frame 10 is not due at 10, even when made during the input phase, and
        // runs at 11.
        if (it->frame < now) {
            due.push_back(std::move(*it));
            it = m_async.erase(it);
        } else {
            ++it;
        }
    }
    for (AsyncEntry& e : due) {
        try {
            e.complete();
        } catch (const AssertionError&) {
            throw;
        } catch (const std::exception& ex) {
            // Reported without leaving the loop, so one failing callback does not hold back the
            // ones after it.
            ReportError("Resources: the completion of \"" + e.path + "\" failed: " + ex.what());
        }
    }
}

}  // namespace orin
