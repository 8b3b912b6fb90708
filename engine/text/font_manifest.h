#pragma once
// The fonts manifest (resources "Fonts/fonts.json"): the game's font names
// mapped to a fontconfig family, the styles wanted in order of preference and
// the fallback families for scripts the family lacks. Read once by the font
// library; a bad entry is reported with its JSON path and left out.
//
//   { "default": "NotoSansKR-Medium",
//     "fonts": [ { "name": "NotoSansKR-Medium", "family": "Noto Sans CJK KR",
//                  "styles": ["Medium", "Regular"],
//                  "fallbacks": ["Noto Sans", "Noto Sans Thai"] } ] }

#include <string>
#include <string_view>
#include <vector>

namespace orin::text {

struct FontEntry {
    std::string name;
    std::string family;
    std::vector<std::string> styles;     // empty: whatever the family offers at regular weight
    std::vector<std::string> fallbacks;  // families, tried in order
};

class FontManifest {
public:
    // Reports every problem (naming `source` and the JSON path) and keeps the
    // entries that are sound.
    static FontManifest Parse(std::string_view json, std::string_view source);
    static FontManifest Load(const std::string& path);

    const FontEntry* Find(std::string_view name) const;
    const std::string& defaultFont() const { return m_default; }
    const std::vector<FontEntry>& entries() const { return m_entries; }

    void Add(FontEntry entry);
    void SetDefault(std::string name) { m_default = std::move(name); }

private:
    std::vector<FontEntry> m_entries;
    std::string m_default;
};

}  // namespace orin::text
