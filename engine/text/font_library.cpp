/*
 * Finds fonts through fontconfig and turns names into Font objects with their faces. GetFont()
 * looks among the resolved fonts and aliases, then in the manifest, and Resolve() picks the
 * family's own face and the line metrics. BuildFaces() is called back from Font::Faces() for a
 * style and adds the fallback families. Find() asks fontconfig, and FaceOf() and FaceAt() turn its
 * answer into a face shared by file and index. Lookups wait for the background load of the
 * configuration, if one was started.
 */
#include "engine/text/font_library.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>

#include "engine/core/report.h"
#include "engine/text/text_layout.h"
#include "engine/text/text_libraries.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORIN_TEXT_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test above is nested, since a compiler without __has_feature could not parse its call in the
// #elif line.
#define ORIN_TEXT_LEAK_CHECKED 1
#endif
#endif

#if defined(ORIN_TEXT_LEAK_CHECKED)
// Fontconfig 2.14 loses a few hundred bytes while parsing the system
// configuration, once per process; leak checking would fail every binary that
// shows text. Nothing of ours is hidden: the rule names fontconfig's module.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace orin::text {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower() needs a value in the unsigned char range; a negative char, as in a
               // UTF-8 name, would be undefined behaviour.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool Lists(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, name); });
}

// The "?" also gives a face without names a non-empty family, so FaceOf() fills it in once.
std::string First(const std::vector<std::string>& names) { return names.empty() ? std::string("?") : names.front(); }

// The weight a style name asks for, in CSS units.
float StyleWeight(std::string_view style) {
    std::string s(style);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The order matters because "extrabold" and "semibold" contain "bold": "SemiBold Italic" gives
    // 600 here, but would give 700 if "bold" were tested first. A name with none of these words
    // counts as regular, 400.
    if (s.find("black") != std::string::npos || s.find("heavy") != std::string::npos) return 900;
    if (s.find("extrabold") != std::string::npos) return 800;
    if (s.find("semibold") != std::string::npos) return 600;
    if (s.find("bold") != std::string::npos) return 700;
    if (s.find("medium") != std::string::npos) return 500;
    if (s.find("light") != std::string::npos) return 300;
    if (s.find("thin") != std::string::npos) return 100;
    return 400;
}

// The one background load of the configuration, joined by the first lookup
// (or at exit when nothing looked a font up).
struct ConfigurationLoad {
    // Guards `started` and `thread`, which PreloadConfiguration() and Wait() can touch from
    // different threads.
    std::mutex mutex;
    std::thread thread;
    bool started = false;
    ~ConfigurationLoad() {
        // Destroying a thread that is still joinable would end the process.
        if (thread.joinable()) thread.join();
    }
    void Wait() {
        std::lock_guard<std::mutex> lock(mutex);
        // Joined under the lock, so a second waiter returns only after the load is done. With no
        // load started it returns at once.
        if (thread.joinable()) thread.join();
    }
};

ConfigurationLoad& TheConfigurationLoad() {
    static ConfigurationLoad load;
    return load;
}

constexpr float kBoldWeight = 700.0f;
constexpr float kBoldEnough = 600.0f;  // a face this heavy draws <b> of a regular font without synthesis

}  // namespace

void FontLibrary::PreloadConfiguration() {
    ConfigurationLoad& load = TheConfigurationLoad();
    std::lock_guard<std::mutex> lock(load.mutex);
    // Stays set after the join, so the load runs at most once per process.
    if (load.started) return;
    load.started = true;
    load.thread = std::thread([] {
        // Loads fontconfig's default configuration; fontconfig keeps it.
        if (FcConfig* config = Fontconfig().FcConfigReference(nullptr)) Fontconfig().FcConfigDestroy(config);
    });
}

// FreeType starts with the first face, so a library that never opens one
// (a start that draws no text) never loads it.
FontLibrary::FontLibrary() = default;

FT_Library FontLibrary::Freetype() {
    if (!m_freetypeTried) {
        // Set before the attempt, so a failed start is not tried again and the null stays.
        m_freetypeTried = true;
        if (FreeType().FT_Init_FreeType(&m_freetype) != 0) m_freetype = nullptr;
    }
    return m_freetype;
}

FcConfig* FontLibrary::Config() const {
    if (!m_configTaken) {
        // The process's fontconfig configuration, loaded once by fontconfig
        // and shared read-only; this library holds a reference to it.
        m_configTaken = true;
        // Lets a background load finish first, so two threads do not load the configuration at the
        // same time.
        TheConfigurationLoad().Wait();
        m_config = Fontconfig().FcConfigReference(nullptr);
    }
    return m_config;
}

FontLibrary::~FontLibrary() {
    // The order matters: aliases point at fonts and fonts at faces, and FT_Done_FreeType() also
    // frees faces still open on it, so each FontFace must close its own before that.
    m_aliases.clear();
    m_fonts.clear();
    m_faces.clear();
    if (m_freetype) FreeType().FT_Done_FreeType(m_freetype);
    if (m_config) Fontconfig().FcConfigDestroy(m_config);
}

void FontLibrary::SetManifest(FontManifest manifest) {
    m_manifest = std::move(manifest);
    // An alias holds what the old default font answered for an unknown name. Resolved fonts stay,
    // so references already given out remain good.
    m_aliases.clear();
}

void FontLibrary::LoadManifest(const std::string& path) { SetManifest(FontManifest::Load(path)); }

// Asks for the nearest installed scalable font. FcFontMatch() answers with some other family when
// the wanted one is missing, so callers compare the returned names. An empty style or a negative
// weight or slant is left out of the request.
std::optional<FontLibrary::Match> FontLibrary::Find(std::string_view family, std::string_view style, int weight,
                                                    int slant) const {
    FcConfig* config = Config();
    if (!config) return std::nullopt;
    FcPattern* pattern = Fontconfig().FcPatternCreate();
    const std::string familyZ(family);
    Fontconfig().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyZ.c_str()));
    if (!style.empty()) {
        const std::string styleZ(style);
        Fontconfig().FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(styleZ.c_str()));
    }
    if (weight >= 0) Fontconfig().FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    if (slant >= 0) Fontconfig().FcPatternAddInteger(pattern, FC_SLANT, slant);
    Fontconfig().FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before the match: the first applies the configuration's
    // rules, the second fills in what is still unset.
    Fontconfig().FcConfigSubstitute(config, pattern, FcMatchPattern);
    Fontconfig().FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = Fontconfig().FcFontMatch(config, pattern, &result);
    Fontconfig().FcPatternDestroy(pattern);
    if (!found) return std::nullopt;

    Match match;
    FcChar8* text = nullptr;
    if (Fontconfig().FcPatternGetString(found, FC_FILE, 0, &text) == FcResultMatch && text) {
        match.file = reinterpret_cast<const char*>(text);
    }
    int index = 0;
    if (Fontconfig().FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) match.index = index;
    // The strings belong to `found`, so they are copied before it is destroyed; the loop ends at
    // the first index without a value.
    for (int n = 0; Fontconfig().FcPatternGetString(found, FC_FAMILY, n, &text) == FcResultMatch; ++n) {
        match.families.emplace_back(reinterpret_cast<const char*>(text));
    }
    for (int n = 0; Fontconfig().FcPatternGetString(found, FC_STYLE, n, &text) == FcResultMatch; ++n) {
        match.styles.emplace_back(reinterpret_cast<const char*>(text));
    }
    Fontconfig().FcPatternDestroy(found);
    if (match.file.empty()) return std::nullopt;
    return match;
}

FontFace* FontLibrary::FaceAt(const std::string& file, int index) {
    auto key = std::make_pair(file, index);
    auto it = m_faces.find(key);
    if (it == m_faces.end()) {
        auto face = std::make_unique<FontFace>(Freetype(), file, index);
        if (!face->valid()) ReportOnce("font-file:" + file, "Fonts: " + file + " is not a readable font");
        // An unreadable file is stored too, so later calls get null without opening it again.
        it = m_faces.emplace(std::move(key), std::move(face)).first;
    }
    return it->second->valid() ? it->second.get() : nullptr;
}

FontFace* FontLibrary::FaceOf(const std::optional<Match>& match) {
    if (!match) return nullptr;
    FontFace* face = FaceAt(match->file, match->index);
    // One face can be reached through several matches; the first one names it.
    if (face && face->family.empty()) {
        face->family = First(match->families);
        face->style = First(match->styles);
    }
    return face;
}

const Font& FontLibrary::GetFont(std::string_view name) {
    const std::string key(name);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return *it->second;
    if (auto it = m_aliases.find(key); it != m_aliases.end()) return *it->second;
    if (const FontEntry* entry = m_manifest.Find(name)) return Resolve(*entry);

    const FontEntry* fallback = m_manifest.Find(m_manifest.defaultFont());
    if (fallback) {
        ReportOnce("font-unknown:" + key,
                   "Fonts: no font '" + key + "' in the fonts manifest; using '" + fallback->name + "'");
        const Font& font = Resolve(*fallback);
        m_aliases.emplace(key, &font);
        return font;
    }
    // Without a default font, the name itself is tried as an installed family.
    FontEntry family;
    family.name = key;
    family.family = key;
    return Resolve(family);
}

Font& FontLibrary::Resolve(const FontEntry& entry) {
    if (auto it = m_fonts.find(entry.name); it != m_fonts.end()) return *it->second;
    std::unique_ptr<Font> font(new Font(*this, entry));

    std::vector<std::string> styles = entry.styles;
    // One empty style makes the loop run once with no style asked.
    if (styles.empty()) styles.emplace_back();
    std::optional<Match> nearest;
    std::optional<Match> offered;
    for (const std::string& style : styles) {
        std::optional<Match> match = Find(entry.family, style, -1, -1);
        if (!match) continue;
        if (!Lists(match->families, entry.family)) {
            // Another family's font: the first is kept only as a possible substitute.
            if (!offered) offered = match;
            continue;
        }
        if (style.empty() || Lists(match->styles, style)) {
            font->m_primary = FaceOf(match);
            break;
        }
        // Right family, wrong style: used only if no listed style gives a face.
        if (!nearest) nearest = match;
    }
    if (!font->m_primary && nearest) {
        font->m_primary = FaceOf(nearest);
        if (font->m_primary) {
            ReportOnce("font-style:" + entry.name, "Fonts: '" + entry.name + "' wants style '" + styles.front() +
                                                       "' of '" + entry.family + "', which is not installed; using '" +
                                                       First(nearest->styles) + "'");
        }
    }
    if (!font->m_primary) {
        const std::string instead = offered ? First(offered->families) : std::string("nothing");
        ReportOnce("font-missing:" + entry.name,
                   "Fonts: '" + entry.name + "' wants family '" + entry.family + "', which is not installed (fontconfig offers '" +
                       instead + "'); its fallbacks draw the text");
        font->m_substitute = FaceOf(offered ? offered : Find(entry.family, "", -1, -1));
    }

    // Line metrics: the family's face, else the first fallback, else the
    // substitute; a text keeps one line height whatever draws it.
    const FontFace* metrics = font->m_primary;
    if (!metrics) {
        // Calls back into BuildFaces() and keeps the result, so m_primary and m_substitute must be
        // settled by now.
        const auto& faces = font->Faces(FontStyle::Normal);
        if (!faces.empty()) metrics = faces.front().face;
    }
    if (metrics) {
        const float upem = metrics->unitsPerEm();
        // For 1000 units with 800 up, -200 down and no gap this gives 0.8, 0.2 and a line height
        // of 1.0.
        font->m_ascent = metrics->ascender() / upem;
        font->m_descent = -metrics->descender() / upem;
        font->m_lineHeight = (metrics->ascender() - metrics->descender() + metrics->lineGap()) / upem;
    }
    Font& result = *font;
    m_fonts.emplace(entry.name, std::move(font));
    return result;
}

std::vector<FaceChoice> FontLibrary::BuildFaces(const Font& font, FontStyle style) {
    const bool wantBold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
    const bool wantItalic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
    const FontEntry& entry = font.entry();
    // With no face of its own, the font goes by its first wanted style name: "Black" counts as
    // 900.
    const float baseWeight = font.m_primary ? font.m_primary->weight()
                                            : StyleWeight(entry.styles.empty() ? "" : entry.styles.front());
    // <b> on a face that is already bold asks for a heavier one (a Black
    // face, or synthesis when the family has none).
    const bool boldBase = baseWeight >= kBoldWeight;
    // A 400 face asks for 700 and takes 600 or more as bold enough; a 700 face asks for 900 and
    // needs 800, else it is emboldened.
    const float weight = !wantBold ? baseWeight : boldBase ? std::min(900.0f, baseWeight + 200.0f) : kBoldWeight;
    const float boldEnough = boldBase ? baseWeight + 100.0f : kBoldEnough;
    // Fontconfig has its own weight scale, where 700 in CSS units is 200.
    const int fcWeight = Fontconfig().FcWeightFromOpenTypeDouble(weight) > 0 ? static_cast<int>(Fontconfig().FcWeightFromOpenTypeDouble(weight))
                                                                 : FC_WEIGHT_REGULAR;
    const int fcSlant = wantItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN;

    auto synthesis = [&](const FontFace& face) {
        std::uint8_t bits = 0;
        if (wantBold && face.weight() < boldEnough) bits |= kSynthBold;
        if (wantItalic && !face.italic()) bits |= kSynthItalic;
        return bits;
    };

    std::vector<FaceChoice> faces;
    auto add = [&](FontFace* face) {
        if (!face) return;
        // Two families can resolve to the same face; the earlier place in the chain is kept.
        for (const FaceChoice& c : faces) {
            if (c.face == face) return;
        }
        faces.push_back({face, synthesis(*face)});
    };

    if (font.m_primary) {
        FontFace* face = font.m_primary;
        if (wantBold || wantItalic) {
            std::optional<Match> match = Find(entry.family, "", fcWeight, fcSlant);
            if (match && Lists(match->families, entry.family)) {
                // Fontconfig answers its nearest face; take it only when it
                // gains what was asked and loses nothing.
                FontFace* variant = FaceOf(match);
                if (variant && variant != face) {
                    const bool gains = (wantBold && variant->weight() > face->weight()) ||
                                       (wantItalic && variant->italic() && !face->italic());
                    // Allows 50 units of drift. For italic text on a 400 face, a 700 italic gains
                    // the slant but is turned down for its weight, and the regular face is slanted
                    // instead.
                    const bool loses = variant->weight() < face->weight() - 50.0f ||
                                       (!wantBold && variant->weight() > face->weight() + 50.0f) ||
                                       (face->italic() && !variant->italic());
                    if (gains && !loses) face = variant;
                }
            }
        }
        add(face);
    }
    for (const std::string& family : entry.fallbacks) {
        std::optional<Match> match = Find(family, "", fcWeight, fcSlant);
        if (!match || !Lists(match->families, family)) {
            ReportOnce("font-fallback:" + family,
                       "Fonts: fallback family '" + family + "' of '" + entry.name + "' is not installed");
            continue;
        }
        add(FaceOf(match));
    }
    if (faces.empty()) add(font.m_substitute);
    if (faces.empty()) ReportOnce("font-none:" + entry.name, "Fonts: nothing can draw '" + entry.name + "'");
    return faces;
}

}  // namespace orin::text
