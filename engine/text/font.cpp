/*
 * Builds the face chain of a style through the font library on first use and keeps it, and scales
 * the per-unit line metrics to a size.
 */
#include "engine/text/font.h"

#include "engine/text/font_library.h"

namespace orin::text {

const std::vector<FaceChoice>& Font::Faces(FontStyle style) const {
    const auto i = static_cast<std::size_t>(style) & 3u;
    // The flag also remembers a chain that came out empty.
    if (!m_built[i]) {
        m_faces[i] = m_library->BuildFaces(*this, static_cast<FontStyle>(i));
        m_built[i] = true;
    }
    return m_faces[i];
}

float Font::Ascent(float size) const { return m_ascent * size; }
float Font::Descent(float size) const { return m_descent * size; }
float Font::LineHeight(float size) const { return m_lineHeight * size; }

}  // namespace orin::text
