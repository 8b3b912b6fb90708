/*
 * Turns a sprite and a tint into textured quads for the draw list. Draw() leaves early when
 * nothing would show, then takes one of two paths: a sliced sprite with borders becomes up to nine
 * quads, while everything else becomes a single quad that is first fitted to the sprite's
 * proportions, if asked, and then cut to the fill amount. Both paths work in the rect's local
 * coordinates and hand the local-to-world transform on with each quad.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/resources/field_map.h"
#include "engine/ui/draw_list.h"

namespace orin::ui {

void Image::SetFillAmount(float amount) { m_fillAmount = std::clamp(amount, 0.0f, 1.0f); }

void Image::SetNativeSize() {
    if (!m_sprite) return;
    rectTransform()->SetSizeDelta(m_sprite->size());
}

float Image::preferredWidth() {
    if (!m_sprite) return 0.0f;
    // For a sliced image this is the smallest width at which Draw() does not have to shrink the
    // side borders.
    return m_type == Type::Sliced ? m_sprite->border.left + m_sprite->border.right : m_sprite->width();
}

float Image::preferredHeight() {
    if (!m_sprite) return 0.0f;
    return m_type == Type::Sliced ? m_sprite->border.bottom + m_sprite->border.top : m_sprite->height();
}

void Image::Draw(DrawList& list) const {
    const RectTransform* rt = rectTransform();
    Rect r = rt->rect();
    const Affine2D& m = rt->localToWorld();
    const Color c = drawColor();
    const Texture* texture = m_sprite ? m_sprite->texture.get() : nullptr;
    const Rect uv = m_sprite ? m_sprite->uv() : Rect{0, 0, 1, 1};
    if (c.a <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;

    // A sliced image without a sprite or with zero borders falls through to the single quad below,
    // where preserveAspect applies to it too.
    if (m_type == Type::Sliced && m_sprite && !m_sprite->border.IsZero()) {
        const SpriteBorder& b = m_sprite->border;
        // Borders shrink together when the rect is smaller than they are.
        const float sx = b.left + b.right > r.width ? r.width / (b.left + b.right) : 1.0f;
        const float sy = b.bottom + b.top > r.height ? r.height / (b.bottom + b.top) : 1.0f;
        // Four cut lines per axis bound three columns and three rows. With side borders of 30 each
        // in a rect 40 wide, sx is 40 / 60, so each border is drawn 20 wide and the middle column
        // has no room left.
        const float xs[4] = {r.xMin(), r.xMin() + b.left * sx, r.xMax() - b.right * sx, r.xMax()};
        const float ys[4] = {r.yMin(), r.yMin() + b.bottom * sy, r.yMax() - b.top * sy, r.yMax()};
        const float w = m_sprite->width();
        const float h = m_sprite->height();
        // Texture coordinates run top-down; the rect runs bottom-up.
        const float us[4] = {uv.x, uv.x + uv.width * (b.left / w), uv.x + uv.width * (1.0f - b.right / w),
                             uv.x + uv.width};
        const float vs[4] = {uv.y + uv.height, uv.y + uv.height * (1.0f - b.bottom / h), uv.y + uv.height * (b.top / h),
                             uv.y};
        for (int iy = 0; iy < 3; ++iy) {
            for (int ix = 0; ix < 3; ++ix) {
                if (ix == 1 && iy == 1 && !m_fillCenter) continue;
                const Rect piece{xs[ix], ys[iy], xs[ix + 1] - xs[ix], ys[iy + 1] - ys[iy]};
                if (piece.width <= 0.0f || piece.height <= 0.0f) continue;
                // vs falls as ys rises, so the upper cut line, vs[iy + 1], is the smaller
                // coordinate; starting there keeps the height positive.
                const Rect pieceUv{us[ix], vs[iy + 1], us[ix + 1] - us[ix], vs[iy] - vs[iy + 1]};
                list.AddRect(this, texture, m, piece, pieceUv, c);
            }
        }
        return;
    }

    Rect quadUv = uv;
    if (m_preserveAspect && m_sprite && m_sprite->width() > 0 && m_sprite->height() > 0) {
        const float aspect = m_sprite->width() / m_sprite->height();
        // The rect is wider than the sprite, so the height decides. A square sprite in a 200 by
        // 100 rect gets w = 100, and a pivot of 0.5 puts half of the spare 100 on each side.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r = {r.x + (r.width - w) * rt->pivot().x, r.y, w, r.height};
        } else {
            const float h = r.width / aspect;
            r = {r.x, r.y + (r.height - h) * rt->pivot().y, r.width, h};
        }
    }
    // The cut comes after the fitting, so the amount is a fraction of the fitted picture and not
    // of the whole rect.
    if (m_type == Type::Filled) {
        if (m_fillAmount <= 0.0f) return;
        if (m_fillMethod == FillMethod::Horizontal) {
            r.width *= m_fillAmount;
            quadUv.width *= m_fillAmount;
        } else {
            r.height *= m_fillAmount;
            // The bottom part of the picture: the lower end of the texture rows.
            quadUv.y += quadUv.height * (1.0f - m_fillAmount);
            // With uv spanning 0 to 1 and a fill of 0.25, y has moved to 0.75 and the height
            // becomes 0.25. The shift must come first because it needs the full height.
            quadUv.height *= m_fillAmount;
        }
    }
    list.AddRect(this, texture, m, r, quadUv, c);
}

void Image::Fields(FieldMap& f) {
    Graphic::Fields(f);
    f("sprite", m_sprite);
    f("type", m_type);
    f("preserveAspect", m_preserveAspect);
    f("fillCenter", m_fillCenter);
    f("fillMethod", m_fillMethod);
    f("fillAmount", m_fillAmount);
}

}  // namespace orin::ui
