#pragma once
// Fonts by name: reads the fonts manifest, asks fontconfig for each family
// and checks the family it answers (fontconfig substitutes silently), opens
// each face file once and keeps every face and font for its own life. A
// missing family or style is reported once and the fallbacks carry the text;
// nothing here fails hard. One per text engine (a per-world service).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/text/font.h"
#include "engine/text/font_face.h"
#include "engine/text/font_manifest.h"

typedef struct _FcConfig FcConfig;

namespace orin::text {

class FontLibrary {
public:
    // Starts loading the system's font configuration (fontconfig parses its
    // files and caches) on a thread of its own, for a program to call as it
    // begins: the first font looked up then finds it ready. Once per process;
    // a library asks for the configuration only at its first lookup, and
    // waits for this load if one is under way.
    static void PreloadConfiguration();

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Fonts already handed out keep their faces.
    void SetManifest(FontManifest manifest);
    void LoadManifest(const std::string& path);
    const FontManifest& manifest() const { return m_manifest; }

    // The font of that name; an unknown name is reported once and gets the
    // manifest's default font. Without a manifest entry or default, the name
    // is taken as a family. The reference stays valid for the library's life.
    const Font& GetFont(std::string_view name);

    // What fontconfig answers for a family (any family: check it).
    struct Match {
        std::string file;
        int index = 0;
        std::vector<std::string> families;
        std::vector<std::string> styles;
    };
    std::optional<Match> Find(std::string_view family, std::string_view style, int weight, int slant) const;

    // The face of a file, opened once; null when the file is not a font.
    FontFace* FaceAt(const std::string& file, int index);

private:
    friend class Font;
    Font& Resolve(const FontEntry& entry);
    std::vector<FaceChoice> BuildFaces(const Font& font, FontStyle style);
    FontFace* FaceOf(const std::optional<Match>& match);
    // The process's configuration, taken at the first lookup; null when
    // fontconfig has none.
    FcConfig* Config() const;

    // FreeType, started at the first face; null when it cannot be.
    FT_Library Freetype();

    mutable FcConfig* m_config = nullptr;
    mutable bool m_configTaken = false;
    FT_Library m_freetype = nullptr;
    bool m_freetypeTried = false;
    FontManifest m_manifest;
    std::unordered_map<std::string, std::unique_ptr<Font>> m_fonts;  // by font name
    std::unordered_map<std::string, const Font*> m_aliases;          // unknown names -> default
    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> m_faces;
};

}  // namespace orin::text
