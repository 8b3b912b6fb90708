/*
 * Opens one face of a font file with HarfBuzz for measures and coverage, and draws its glyphs with
 * FreeType. The constructor sets m_font only once the blob, index, units and glyph count have held
 * up, and valid() rests on that pointer. Rasterize() opens the FreeType face when first needed,
 * then goes from outline through synthesis to a tightly packed coverage bitmap.
 */
#include "engine/text/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstring>

#include "engine/core/report.h"
#include "engine/text/text_layout.h"
#include "engine/text/text_libraries.h"

namespace orin::text {

FontFace::FontFace(FT_Library freetype, std::string path, int index)
    : m_freetype(freetype), m_path(std::move(path)), m_index(index) {
    m_blob = HarfBuzz().hb_blob_create_from_file_or_fail(m_path.c_str());
    // An early return leaves m_font null, so valid() is false; the destructor frees what was made.
    if (!m_blob) return;
    if (static_cast<unsigned>(index) >= HarfBuzz().hb_face_count(m_blob)) return;
    m_face = HarfBuzz().hb_face_create(m_blob, static_cast<unsigned>(index));
    const unsigned upem = HarfBuzz().hb_face_get_upem(m_face);
    if (upem == 0 || HarfBuzz().hb_face_get_glyph_count(m_face) == 0) return;
    m_font = HarfBuzz().hb_font_create(m_face);  // scale = units per em, no hinting
    m_upem = static_cast<float>(upem);
    hb_font_extents_t extents{};
    if (HarfBuzz().hb_font_get_h_extents(m_font, &extents) && extents.ascender > 0) {
        m_ascender = static_cast<float>(extents.ascender);
        m_descender = static_cast<float>(extents.descender);
        m_lineGap = static_cast<float>(extents.line_gap);
    } else {
        // Without usable extents, a face of 2048 units gets 1638.4 up and -409.6 down.
        m_ascender = m_upem * 0.8f;
        m_descender = -m_upem * 0.2f;
    }
    m_weight = HarfBuzz().hb_style_get_value(m_font, HB_STYLE_TAG_WEIGHT);
    m_italic = HarfBuzz().hb_style_get_value(m_font, HB_STYLE_TAG_ITALIC) > 0.5f;
}

FontFace::~FontFace() {
    if (m_ft) FreeType().FT_Done_Face(m_ft);
    if (m_font) HarfBuzz().hb_font_destroy(m_font);
    if (m_face) HarfBuzz().hb_face_destroy(m_face);
    if (m_blob) HarfBuzz().hb_blob_destroy(m_blob);
}

bool FontFace::HasGlyph(char32_t codepoint) const {
    hb_codepoint_t glyph = 0;
    // Glyph 0 is the missing-glyph shape, so it does not count as coverage.
    return m_font && HarfBuzz().hb_font_get_nominal_glyph(m_font, codepoint, &glyph) && glyph != 0;
}

bool FontFace::Rasterize(std::uint32_t glyph, float pixelSize, std::uint8_t synthesis, GlyphBitmap& out) const {
    out = GlyphBitmap{};
    // The negated comparison also turns away NaN.
    if (!valid() || m_ftFailed || !(pixelSize > 0.0f)) return false;
    if (!m_ft) {
        if (FreeType().FT_New_Face(m_freetype, m_path.c_str(), m_index, &m_ft) != 0) {
            m_ft = nullptr;
            // A failed open is remembered, so later glyphs do not try the file again.
            m_ftFailed = true;
            ReportOnce("font-freetype:" + m_path, "Fonts: FreeType cannot open " + m_path);
            return false;
        }
    }
    // FreeType takes sizes in 64ths of a point; at 72 dpi a point is a pixel, so 12.5 pixels
    // become 800.
    const auto size26 = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.0f));
    if (FreeType().FT_Set_Char_Size(m_ft, 0, size26, 72, 72) != 0) return false;
    // Unhinted outlines: the same shapes at every size, matching the unhinted
    // advances the layout uses.
    if (FreeType().FT_Load_Glyph(m_ft, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = m_ft->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (synthesis & kSynthItalic) {
            // 0x366A / 0x10000 is about 0.21: a point 10 pixels above the baseline moves right by
            // about 2.1.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
            FreeType().FT_Outline_Transform(&slot->outline, &shear);
        }
        if (synthesis & kSynthBold) {
            // One 24th of the size: 64, or one pixel, at 24 pixels.
            const auto strength = static_cast<FT_Pos>(size26 / 24);
            FreeType().FT_Outline_EmboldenXY(&slot->outline, strength, strength);
        }
    }
    if (FreeType().FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    if (out.width == 0 || out.height == 0) {
        // A blank glyph such as a space has no pixels to copy, yet it counts as drawn.
        out.width = out.height = 0;
        return true;
    }
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < out.width) return false;
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int row = 0; row < out.height; ++row) {
        // Source rows may be padded up to the pitch, so they are copied one by one.
        const unsigned char* src = bitmap.buffer + row * bitmap.pitch;
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width),
                    src, static_cast<std::size_t>(out.width));
    }
    return true;
}

}  // namespace orin::text
