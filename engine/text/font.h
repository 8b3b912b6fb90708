#pragma once
// A game font: a manifest entry resolved to faces. For each style it gives a
// chain of faces, the family's own face first, then the fallback families,
// each with the synthesis it needs (a family without an italic face is
// slanted). Made and owned by the FontLibrary; built lazily per style.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/font_manifest.h"
#include "engine/text/text_settings.h"

namespace orin::text {

class FontFace;
class FontLibrary;

struct FaceChoice {
    FontFace* face = nullptr;
    std::uint8_t synthesis = 0;  // kSynthBold | kSynthItalic
};

class Font {
public:
    const std::string& name() const { return m_entry.name; }
    const FontEntry& entry() const { return m_entry; }

    // Never empty unless no font at all is installed.
    const std::vector<FaceChoice>& Faces(FontStyle style) const;

    // The family's own face (null when the family is not installed: the
    // fallbacks then carry the text).
    FontFace* primary() const { return m_primary; }
    // Line metrics come from one face for the whole text, so a line keeps
    // its height whichever fallback draws its glyphs.
    float Ascent(float size) const;
    float Descent(float size) const;  // positive
    float LineHeight(float size) const;

private:
    friend class FontLibrary;
    Font(FontLibrary& library, FontEntry entry) : m_library(&library), m_entry(std::move(entry)) {}

    FontLibrary* m_library;
    FontEntry m_entry;
    FontFace* m_primary = nullptr;
    FontFace* m_substitute = nullptr;  // what fontconfig offered instead of a missing family
    float m_ascent = 0.8f;             // per unit of size
    float m_descent = 0.2f;
    float m_lineHeight = 1.2f;
    mutable std::array<std::vector<FaceChoice>, 4> m_faces;
    mutable std::array<bool, 4> m_built{};
};

}  // namespace orin::text
