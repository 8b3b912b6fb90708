#pragma once
// One face of a font file (a .ttc holds several: the index picks one). Owned
// by the FontLibrary for its whole life, so layouts and the glyph atlas may
// keep plain pointers to it. Shaping and coverage go through HarfBuzz at the
// face's own units (one scale for every size); FreeType is opened on the
// first rasterised glyph.

#include <cstdint>
#include <string>
#include <vector>

#include <hb.h>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace orin::text {

struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;  // pen position to the bitmap's left edge, pixels
    int top = 0;   // baseline to the bitmap's top edge, pixels, up
    std::vector<std::uint8_t> pixels;  // coverage, width * height, rows top-down
};

class FontFace {
public:
    FontFace(FT_Library freetype, std::string path, int index);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool valid() const { return m_font != nullptr; }
    const std::string& path() const { return m_path; }
    int index() const { return m_index; }

    // Fontconfig's names of the face (set by the font library).
    std::string family;
    std::string style;
    // From the face's own tables (fontconfig may report synthetic styles).
    float weight() const { return m_weight; }  // 400 regular, 700 bold
    bool italic() const { return m_italic; }

    // Font units; sizes scale them by size / unitsPerEm().
    float unitsPerEm() const { return m_upem; }
    float ascender() const { return m_ascender; }
    float descender() const { return m_descender; }  // negative below the baseline
    float lineGap() const { return m_lineGap; }

    bool HasGlyph(char32_t codepoint) const;
    hb_font_t* hbFont() const { return m_font; }

    // Renders one glyph at a pixel size; false (and an empty bitmap) when the
    // glyph cannot be drawn. Blank glyphs give true and an empty bitmap.
    bool Rasterize(std::uint32_t glyph, float pixelSize, std::uint8_t synthesis, GlyphBitmap& out) const;

private:
    FT_Library m_freetype;
    std::string m_path;
    int m_index;
    hb_blob_t* m_blob = nullptr;
    hb_face_t* m_face = nullptr;
    hb_font_t* m_font = nullptr;
    mutable FT_Face m_ft = nullptr;  // opened on the first rasterised glyph
    mutable bool m_ftFailed = false;
    float m_upem = 1000.0f;
    float m_ascender = 800.0f;
    float m_descender = -200.0f;
    float m_lineGap = 0.0f;
    float m_weight = 400.0f;
    bool m_italic = false;
};

}  // namespace orin::text
