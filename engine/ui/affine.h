#pragma once
// A 2D affine transform (translation, rotation about the axis facing the
// viewer, scale): the local-to-canvas matrices of rect transforms.
//   x' = a x + c y + tx,   y' = b x + d y + ty

#include <cmath>
#include <numbers>

#include "engine/core/math.h"

namespace orin::ui {

struct Affine2D {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static Affine2D Translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    // Translation * Rotation(degrees, counter-clockwise) * Scale.
    static Affine2D TRS(Vec2 t, float degrees, Vec2 s) {
        float cs = 1.0f, sn = 0.0f;
        if (degrees != 0.0f) {
            const double rad = static_cast<double>(degrees) * std::numbers::pi / 180.0;
            cs = static_cast<float>(std::cos(rad));
            sn = static_cast<float>(std::sin(rad));
        }
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }

    // this after o: (this * o)(p) = this(o(p)).
    Affine2D operator*(const Affine2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float Determinant() const { return a * d - b * c; }
    // False (and identity) for a singular matrix (a zero scale).
    bool Inverse(Affine2D& out) const {
        const float det = Determinant();
        if (std::fabs(det) < 1e-12f) {
            out = {};
            return false;
        }
        const float inv = 1.0f / det;
        out = {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
        return true;
    }
};

}  // namespace orin::ui
