#pragma once
// FreeType, HarfBuzz, fontconfig and ICU are opened when the game first
// lays out, shapes or draws a text, not mapped by the dynamic loader at
// process start: with their own dependencies they are a dozen libraries,
// and a start that draws nothing (the script front end to its title) needs
// none of them. Each is opened at the first call into it (later callers
// wait for the first); the functions this folder calls are bound once,
// under their own names. A library that cannot be had stops the program
// with the dynamic loader's reason: no text can be laid out without it.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

namespace orin::text {

#define ORIN_FREETYPE_FUNCTIONS(X) \
    X(FT_Done_Face)                \
    X(FT_Done_FreeType)            \
    X(FT_Init_FreeType)            \
    X(FT_Load_Glyph)               \
    X(FT_New_Face)                 \
    X(FT_Outline_EmboldenXY)       \
    X(FT_Outline_Transform)        \
    X(FT_Render_Glyph)             \
    X(FT_Set_Char_Size)

#define ORIN_FONTCONFIG_FUNCTIONS(X) \
    X(FcConfigDestroy)               \
    X(FcConfigReference)             \
    X(FcConfigSubstitute)            \
    X(FcDefaultSubstitute)           \
    X(FcFontMatch)                   \
    X(FcPatternAddBool)              \
    X(FcPatternAddInteger)           \
    X(FcPatternAddString)            \
    X(FcPatternCreate)               \
    X(FcPatternDestroy)              \
    X(FcPatternGetInteger)           \
    X(FcPatternGetString)            \
    X(FcWeightFromOpenTypeDouble)

#define ORIN_HARFBUZZ_FUNCTIONS(X)        \
    X(hb_blob_create_from_file_or_fail)   \
    X(hb_blob_destroy)                    \
    X(hb_buffer_add_utf16)                \
    X(hb_buffer_clear_contents)           \
    X(hb_buffer_create)                   \
    X(hb_buffer_destroy)                  \
    X(hb_buffer_get_glyph_infos)          \
    X(hb_buffer_get_glyph_positions)      \
    X(hb_buffer_set_cluster_level)        \
    X(hb_buffer_set_direction)            \
    X(hb_buffer_set_language)             \
    X(hb_buffer_set_script)               \
    X(hb_face_count)                      \
    X(hb_face_create)                     \
    X(hb_face_destroy)                    \
    X(hb_face_get_glyph_count)            \
    X(hb_face_get_upem)                   \
    X(hb_font_create)                     \
    X(hb_font_destroy)                    \
    X(hb_font_get_h_extents)              \
    X(hb_font_get_nominal_glyph)          \
    X(hb_language_from_string)            \
    X(hb_script_from_string)              \
    X(hb_shape)                           \
    X(hb_style_get_value)

// ICU's names carry its version (u_charType is u_charType_72): the headers
// rename every use, these members included, and the names looked up.
#define ORIN_ICU_FUNCTIONS(X) \
    X(u_charType)             \
    X(u_getIntPropertyValue)  \
    X(u_strFromUTF8WithSub)   \
    X(u_strToUTF8WithSub)     \
    X(ubidi_close)            \
    X(ubidi_getLevels)        \
    X(ubidi_open)             \
    X(ubidi_reorderVisual)    \
    X(ubidi_setPara)          \
    X(ubrk_close)             \
    X(ubrk_following)         \
    X(ubrk_next)              \
    X(ubrk_open)              \
    X(ubrk_setText)           \
    X(uscript_getScript)      \
    X(uscript_getShortName)

#define ORIN_TEXT_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;

struct FreeTypeApi {
    ORIN_FREETYPE_FUNCTIONS(ORIN_TEXT_LIBRARY_POINTER)
};
struct FontconfigApi {
    ORIN_FONTCONFIG_FUNCTIONS(ORIN_TEXT_LIBRARY_POINTER)
};
struct HarfBuzzApi {
    ORIN_HARFBUZZ_FUNCTIONS(ORIN_TEXT_LIBRARY_POINTER)
};
struct IcuApi {
    ORIN_ICU_FUNCTIONS(ORIN_TEXT_LIBRARY_POINTER)
};

#undef ORIN_TEXT_LIBRARY_POINTER

const FreeTypeApi& FreeType();
const FontconfigApi& Fontconfig();
const HarfBuzzApi& HarfBuzz();
const IcuApi& Icu();

}  // namespace orin::text
