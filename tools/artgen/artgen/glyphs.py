"""Flat icon glyphs, drawn into a square of side s centred on (cx, cy).

Every glyph is one colour (`col`) with details in `hole`: the colour behind
it, or None to cut them out. So the same glyph serves as a white, tintable UI
icon and as a motif inside a coloured badge.
"""
import math

from .paint import star_points


def _pt(cx, cy, s, x, y):
    """A point given in the glyph's unit square (-0.5..0.5)."""
    return (cx + x * s, cy + y * s)


def ticket(c, cx, cy, s, col, hole=None):
    w, h = s * 0.86, s * 0.56
    box = (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)
    c.rrect(box, s * 0.08, col)
    for sx in (-1, 1):
        c.circle(cx + sx * w / 2, cy, s * 0.09, None)
    c.dots([(cx - w * 0.18, cy + y * s, s * 0.022) for y in (-0.17, -0.085, 0.0, 0.085, 0.17)], hole)
    c.polygon(star_points(cx + w * 0.12, cy, s * 0.16, s * 0.07), hole)


def star(c, cx, cy, s, col, hole=None):
    c.polygon(star_points(cx, cy + s * 0.03, s * 0.46, s * 0.2), col)


def heart(c, cx, cy, s, col, hole=None):
    r = s * 0.22
    c.circle(cx - r * 0.95, cy - s * 0.1, r, col)
    c.circle(cx + r * 0.95, cy - s * 0.1, r, col)
    c.polygon([(cx - s * 0.42, cy - s * 0.02), (cx + s * 0.42, cy - s * 0.02), (cx, cy + s * 0.4)], col)


def lock(c, cx, cy, s, col, hole=None):
    c.arc((cx - s * 0.22, cy - s * 0.44, cx + s * 0.22, cy + s * 0.04), 180, 360, s * 0.09, col)
    c.line([(cx - s * 0.175, cy - s * 0.2), (cx - s * 0.175, cy - s * 0.04)], s * 0.09, col)
    c.line([(cx + s * 0.175, cy - s * 0.2), (cx + s * 0.175, cy - s * 0.04)], s * 0.09, col)
    c.rrect((cx - s * 0.32, cy - s * 0.06, cx + s * 0.32, cy + s * 0.42), s * 0.08, col)
    c.circle(cx, cy + s * 0.13, s * 0.065, hole)
    c.rect((cx - s * 0.025, cy + s * 0.15, cx + s * 0.025, cy + s * 0.28), hole)


def trophy(c, cx, cy, s, col, hole=None):
    c.pieslice((cx - s * 0.28, cy - s * 0.62, cx + s * 0.28, cy + s * 0.12), 0, 180, col)
    c.rect((cx - s * 0.28, cy - s * 0.4, cx + s * 0.28, cy - s * 0.25), col)
    for sx in (-1, 1):
        c.arc((cx + sx * s * 0.3 - s * 0.12, cy - s * 0.36, cx + sx * s * 0.3 + s * 0.12, cy - s * 0.06),
              90 if sx > 0 else 270, 270 if sx > 0 else 90, s * 0.06, col)
    c.rect((cx - s * 0.05, cy + s * 0.08, cx + s * 0.05, cy + s * 0.26), col)
    c.rrect((cx - s * 0.22, cy + s * 0.26, cx + s * 0.22, cy + s * 0.38), s * 0.03, col)


def book(c, cx, cy, s, col, hole=None):
    c.polygon([(cx - s * 0.44, cy - s * 0.32), (cx - s * 0.04, cy - s * 0.26), (cx - s * 0.04, cy + s * 0.38),
               (cx - s * 0.44, cy + s * 0.32)], col)
    c.polygon([(cx + s * 0.44, cy - s * 0.32), (cx + s * 0.04, cy - s * 0.26), (cx + s * 0.04, cy + s * 0.38),
               (cx + s * 0.44, cy + s * 0.32)], col)
    for i in range(3):
        y = cy - s * 0.12 + i * s * 0.12
        c.line([(cx - s * 0.34, y), (cx - s * 0.12, y + s * 0.02)], s * 0.035, hole)
        c.line([(cx + s * 0.12, y + s * 0.02), (cx + s * 0.34, y)], s * 0.035, hole)


def chat(c, cx, cy, s, col, hole=None):
    c.rrect((cx - s * 0.42, cy - s * 0.34, cx + s * 0.42, cy + s * 0.2), s * 0.16, col)
    c.polygon([(cx - s * 0.2, cy + s * 0.12), (cx - s * 0.02, cy + s * 0.18), (cx - s * 0.3, cy + s * 0.4)], col)
    c.dots([(cx + dx * s, cy - s * 0.07, s * 0.05) for dx in (-0.18, 0, 0.18)], hole)


def person(c, cx, cy, s, col, hole=None):
    c.circle(cx, cy - s * 0.17, s * 0.18, col)
    c.pieslice((cx - s * 0.36, cy + s * 0.06, cx + s * 0.36, cy + s * 0.76), 180, 360, col)


def route(c, cx, cy, s, col, hole=None):
    pts = [(-0.3, 0.32), (-0.3, 0.0), (0.0, -0.05), (0.3, -0.32)]
    p = [_pt(cx, cy, s, x, y) for x, y in pts]
    c.line(p[:3], s * 0.07, col)
    c.line([p[1], _pt(cx, cy, s, 0.3, 0.2)], s * 0.07, col)
    c.line([p[2], p[3]], s * 0.07, col)
    for q in p + [_pt(cx, cy, s, 0.3, 0.2)]:
        c.circle(q[0], q[1], s * 0.1, col)
        c.circle(q[0], q[1], s * 0.045, hole)


def close(c, cx, cy, s, col, hole=None):
    d = s * 0.28
    c.line([(cx - d, cy - d), (cx + d, cy + d)], s * 0.11, col)
    c.line([(cx - d, cy + d), (cx + d, cy - d)], s * 0.11, col)


def check(c, cx, cy, s, col, hole=None):
    c.line([_pt(cx, cy, s, -0.32, 0.02), _pt(cx, cy, s, -0.1, 0.26), _pt(cx, cy, s, 0.34, -0.24)], s * 0.12, col)


def more(c, cx, cy, s, col, hole=None):
    c.dots([(cx + dx * s, cy, s * 0.085) for dx in (-0.3, 0, 0.3)], col)


def back(c, cx, cy, s, col, hole=None):
    c.line([_pt(cx, cy, s, 0.12, -0.3), _pt(cx, cy, s, -0.18, 0.0), _pt(cx, cy, s, 0.12, 0.3)], s * 0.11, col)


def arrow_right(c, cx, cy, s, col, hole=None):
    c.line([_pt(cx, cy, s, -0.1, -0.3), _pt(cx, cy, s, 0.2, 0.0), _pt(cx, cy, s, -0.1, 0.3)], s * 0.11, col)


def arrow_down(c, cx, cy, s, col, hole=None):
    c.line([_pt(cx, cy, s, -0.3, -0.1), _pt(cx, cy, s, 0.0, 0.2), _pt(cx, cy, s, 0.3, -0.1)], s * 0.11, col)


def play(c, cx, cy, s, col, hole=None):
    c.polygon([_pt(cx, cy, s, -0.24, -0.36), _pt(cx, cy, s, 0.36, 0.0), _pt(cx, cy, s, -0.24, 0.36)], col)


def pause(c, cx, cy, s, col, hole=None):
    c.rrect((cx - s * 0.3, cy - s * 0.34, cx - s * 0.08, cy + s * 0.34), s * 0.05, col)
    c.rrect((cx + s * 0.08, cy - s * 0.34, cx + s * 0.3, cy + s * 0.34), s * 0.05, col)


def plus(c, cx, cy, s, col, hole=None):
    c.line([(cx - s * 0.3, cy), (cx + s * 0.3, cy)], s * 0.12, col)
    c.line([(cx, cy - s * 0.3), (cx, cy + s * 0.3)], s * 0.12, col)


def gear(c, cx, cy, s, col, hole=None):
    teeth = []
    for i in range(8):
        a = math.radians(i * 45)
        ca, sa = math.cos(a), math.sin(a)
        w = s * 0.09
        r0, r1 = s * 0.26, s * 0.44
        px, py = -sa, ca
        teeth.append([(cx + ca * r0 + px * w, cy + sa * r0 + py * w), (cx + ca * r1 + px * w, cy + sa * r1 + py * w),
                      (cx + ca * r1 - px * w, cy + sa * r1 - py * w), (cx + ca * r0 - px * w, cy + sa * r0 - py * w)])
    c.polygons(teeth, col)
    c.circle(cx, cy, s * 0.32, col)
    c.circle(cx, cy, s * 0.13, hole)


def video(c, cx, cy, s, col, hole=None):
    c.rrect((cx - s * 0.42, cy - s * 0.3, cx + s * 0.42, cy + s * 0.3), s * 0.1, col)
    c.polygon([_pt(cx, cy, s, -0.1, -0.16), _pt(cx, cy, s, 0.18, 0.0), _pt(cx, cy, s, -0.1, 0.16)], hole)


def gift(c, cx, cy, s, col, hole=None):
    c.rrect((cx - s * 0.36, cy - s * 0.1, cx + s * 0.36, cy + s * 0.4), s * 0.05, col)
    c.rrect((cx - s * 0.42, cy - s * 0.24, cx + s * 0.42, cy - s * 0.06), s * 0.04, col)
    c.ellipse((cx - s * 0.3, cy - s * 0.44, cx - s * 0.02, cy - s * 0.22), col)
    c.ellipse((cx + s * 0.02, cy - s * 0.44, cx + s * 0.3, cy - s * 0.22), col)
    c.rect((cx - s * 0.035, cy - s * 0.24, cx + s * 0.035, cy + s * 0.4), hole)


def mail(c, cx, cy, s, col, hole=None):
    c.rrect((cx - s * 0.42, cy - s * 0.28, cx + s * 0.42, cy + s * 0.28), s * 0.06, col)
    c.line([_pt(cx, cy, s, -0.34, -0.18), _pt(cx, cy, s, 0, 0.06), _pt(cx, cy, s, 0.34, -0.18)], s * 0.06, hole)


def cloud(c, cx, cy, s, col, hole=None, arrow=0):
    c.circle(cx - s * 0.18, cy + s * 0.04, s * 0.18, col)
    c.circle(cx + s * 0.06, cy - s * 0.08, s * 0.24, col)
    c.circle(cx + s * 0.26, cy + s * 0.08, s * 0.15, col)
    c.rrect((cx - s * 0.36, cy + s * 0.02, cx + s * 0.41, cy + s * 0.23), s * 0.1, col)
    if arrow:
        y0, y1 = (cy + s * 0.16, cy - s * 0.1) if arrow > 0 else (cy - s * 0.1, cy + s * 0.16)
        c.line([(cx + s * 0.02, y0), (cx + s * 0.02, y1)], s * 0.06, hole)
        d = s * 0.09 * (1 if arrow > 0 else -1)
        c.line([(cx + s * 0.02 - s * 0.09, y1 + d), (cx + s * 0.02, y1), (cx + s * 0.02 + s * 0.09, y1 + d)],
               s * 0.06, hole)


def cloud_up(c, cx, cy, s, col, hole=None):
    cloud(c, cx, cy, s, col, hole, 1)


def cloud_down(c, cx, cy, s, col, hole=None):
    cloud(c, cx, cy, s, col, hole, -1)


def hint(c, cx, cy, s, col, hole=None):
    c.circle(cx, cy - s * 0.1, s * 0.26, col)
    c.polygon([_pt(cx, cy, s, -0.16, 0.06), _pt(cx, cy, s, 0.16, 0.06), _pt(cx, cy, s, 0.11, 0.24),
               _pt(cx, cy, s, -0.11, 0.24)], col)
    c.rrect((cx - s * 0.12, cy + s * 0.27, cx + s * 0.12, cy + s * 0.34), s * 0.03, col)
    c.rrect((cx - s * 0.08, cy + s * 0.37, cx + s * 0.08, cy + s * 0.43), s * 0.03, col)


def info(c, cx, cy, s, col, hole=None):
    c.circle(cx, cy - s * 0.28, s * 0.08, col)
    c.rrect((cx - s * 0.07, cy - s * 0.12, cx + s * 0.07, cy + s * 0.38), s * 0.04, col)


def question(c, cx, cy, s, col, hole=None):
    c.arc((cx - s * 0.22, cy - s * 0.42, cx + s * 0.22, cy + s * 0.02), 180, 410, s * 0.1, col)
    c.line([(cx + s * 0.02, cy - s * 0.03), (cx, cy + s * 0.12)], s * 0.1, col)
    c.circle(cx, cy + s * 0.32, s * 0.07, col)


def music(c, cx, cy, s, col, hole=None):
    c.ellipse((cx - s * 0.38, cy + s * 0.12, cx - s * 0.1, cy + s * 0.34), col)
    c.ellipse((cx + s * 0.06, cy + s * 0.04, cx + s * 0.34, cy + s * 0.26), col)
    c.line([(cx - s * 0.12, cy + s * 0.22), (cx - s * 0.12, cy - s * 0.3)], s * 0.07, col)
    c.line([(cx + s * 0.32, cy + s * 0.14), (cx + s * 0.32, cy - s * 0.38)], s * 0.07, col)
    c.polygon([_pt(cx, cy, s, -0.15, -0.34), _pt(cx, cy, s, 0.355, -0.42), _pt(cx, cy, s, 0.355, -0.28),
               _pt(cx, cy, s, -0.15, -0.2)], col)


def sound(c, cx, cy, s, col, hole=None):
    c.polygon([_pt(cx, cy, s, -0.4, -0.12), _pt(cx, cy, s, -0.22, -0.12), _pt(cx, cy, s, 0.0, -0.34),
               _pt(cx, cy, s, 0.0, 0.34), _pt(cx, cy, s, -0.22, 0.12), _pt(cx, cy, s, -0.4, 0.12)], col)
    c.arc((cx - s * 0.12, cy - s * 0.2, cx + s * 0.24, cy + s * 0.2), 300, 60, s * 0.06, col)
    c.arc((cx - s * 0.12, cy - s * 0.36, cx + s * 0.42, cy + s * 0.36), 300, 60, s * 0.06, col)


def speed(c, cx, cy, s, col, hole=None):
    c.polygon([_pt(cx, cy, s, -0.42, -0.3), _pt(cx, cy, s, 0.0, 0.0), _pt(cx, cy, s, -0.42, 0.3)], col)
    c.polygon([_pt(cx, cy, s, 0.0, -0.3), _pt(cx, cy, s, 0.42, 0.0), _pt(cx, cy, s, 0.0, 0.3)], col)


def language(c, cx, cy, s, col, hole=None):
    c.ring(cx, cy, s * 0.4, s * 0.07, col)
    c.ellipse((cx - s * 0.16, cy - s * 0.4, cx + s * 0.16, cy + s * 0.4), col)
    c.ellipse((cx - s * 0.1, cy - s * 0.34, cx + s * 0.1, cy + s * 0.34), hole)
    c.line([(cx - s * 0.38, cy), (cx + s * 0.38, cy)], s * 0.06, col)


def credit(c, cx, cy, s, col, hole=None):
    c.rrect((cx - s * 0.3, cy - s * 0.42, cx + s * 0.3, cy + s * 0.42), s * 0.06, col)
    for i in range(4):
        y = cy - s * 0.24 + i * s * 0.16
        c.line([(cx - s * 0.18, y), (cx + s * (0.18 if i % 2 == 0 else 0.06), y)], s * 0.05, hole)


def hourglass(c, cx, cy, s, col, hole=None):
    c.rrect((cx - s * 0.32, cy - s * 0.44, cx + s * 0.32, cy - s * 0.36), s * 0.03, col)
    c.rrect((cx - s * 0.32, cy + s * 0.36, cx + s * 0.32, cy + s * 0.44), s * 0.03, col)
    c.polygon([_pt(cx, cy, s, -0.25, -0.36), _pt(cx, cy, s, 0.25, -0.36), _pt(cx, cy, s, 0.04, 0.0),
               _pt(cx, cy, s, 0.25, 0.36), _pt(cx, cy, s, -0.25, 0.36), _pt(cx, cy, s, -0.04, 0.0)], col)
    c.polygon([_pt(cx, cy, s, -0.14, -0.28), _pt(cx, cy, s, 0.14, -0.28), _pt(cx, cy, s, 0.0, -0.1)], hole)
    c.polygon([_pt(cx, cy, s, 0.0, 0.12), _pt(cx, cy, s, 0.17, 0.3), _pt(cx, cy, s, -0.17, 0.3)], hole)


def cup(c, cx, cy, s, col, hole=None):
    c.pieslice((cx - s * 0.3, cy - s * 0.42, cx + s * 0.3, cy + s * 0.38), 0, 180, col)
    c.rect((cx - s * 0.3, cy - s * 0.04, cx + s * 0.3, cy + s * 0.0), col)
    c.ring(cx + s * 0.3, cy + s * 0.02, s * 0.12, s * 0.06, col)
    c.rrect((cx - s * 0.4, cy + s * 0.32, cx + s * 0.4, cy + s * 0.38), s * 0.03, col)
    for dx in (-0.1, 0.1):
        c.line([_pt(cx, cy, s, dx, -0.12), _pt(cx, cy, s, dx + 0.05, -0.24), _pt(cx, cy, s, dx, -0.36)],
               s * 0.05, col)


def badge(c, cx, cy, s, col, hole=None):
    c.polygon([_pt(cx, cy, s, 0, -0.44), _pt(cx, cy, s, 0.36, -0.3), _pt(cx, cy, s, 0.32, 0.12),
               _pt(cx, cy, s, 0, 0.44), _pt(cx, cy, s, -0.32, 0.12), _pt(cx, cy, s, -0.36, -0.3)], col)
    c.polygon(star_points(cx, cy - s * 0.02, s * 0.2, s * 0.09), hole)


def feather(c, cx, cy, s, col, hole=None):
    pts = []
    for i in range(21):
        t = i / 20
        y = -0.42 + t * 0.74
        w = math.sin(t * math.pi) * 0.2
        pts.append(_pt(cx, cy, s, 0.12 - t * 0.12 + w, y))
    for i in range(20, -1, -1):
        t = i / 20
        y = -0.42 + t * 0.74
        w = math.sin(t * math.pi) * 0.16
        pts.append(_pt(cx, cy, s, 0.12 - t * 0.12 - w, y))
    c.polygon(pts, col)
    c.line([_pt(cx, cy, s, 0.12, -0.4), _pt(cx, cy, s, 0.02, 0.2)], s * 0.03, hole)
    c.line([_pt(cx, cy, s, 0.02, 0.2), _pt(cx, cy, s, -0.06, 0.44)], s * 0.04, col)


def lamp(c, cx, cy, s, col, hole=None):
    c.rrect((cx - s * 0.08, cy - s * 0.46, cx + s * 0.08, cy - s * 0.38), s * 0.03, col)
    c.polygon([_pt(cx, cy, s, -0.2, -0.36), _pt(cx, cy, s, 0.2, -0.36), _pt(cx, cy, s, 0.26, -0.26),
               _pt(cx, cy, s, -0.26, -0.26)], col)
    c.rrect((cx - s * 0.22, cy - s * 0.26, cx + s * 0.22, cy + s * 0.24), s * 0.05, col)
    c.ellipse((cx - s * 0.1, cy - s * 0.14, cx + s * 0.1, cy + s * 0.14), hole)
    c.rrect((cx - s * 0.28, cy + s * 0.24, cx + s * 0.28, cy + s * 0.34), s * 0.03, col)
    c.rrect((cx - s * 0.18, cy + s * 0.34, cx + s * 0.18, cy + s * 0.42), s * 0.03, col)


def radio(c, cx, cy, s, col, hole=None):
    c.line([_pt(cx, cy, s, -0.2, -0.2), _pt(cx, cy, s, 0.18, -0.44)], s * 0.05, col)
    c.rrect((cx - s * 0.44, cy - s * 0.2, cx + s * 0.44, cy + s * 0.36), s * 0.08, col)
    c.circle(cx - s * 0.18, cy + s * 0.08, s * 0.14, hole)
    c.rrect((cx + s * 0.06, cy - s * 0.06, cx + s * 0.34, cy + s * 0.02), s * 0.02, hole)
    c.dots([(cx + s * (0.1 + i * 0.08), cy + s * 0.16, s * 0.03) for i in range(4)], hole)


def boat(c, cx, cy, s, col, hole=None):
    c.polygon([_pt(cx, cy, s, -0.44, 0.1), _pt(cx, cy, s, 0.44, 0.1), _pt(cx, cy, s, 0.3, 0.3),
               _pt(cx, cy, s, -0.3, 0.3)], col)
    c.rect((cx - s * 0.2, cy - s * 0.06, cx + s * 0.2, cy + s * 0.1), col)
    c.rect((cx - s * 0.04, cy - s * 0.3, cx + s * 0.08, cy - s * 0.06), col)
    c.dots([(cx + s * dx, cy + s * 0.02, s * 0.035) for dx in (-0.12, 0.0, 0.12)], hole)
    c.line([_pt(cx, cy, s, -0.44, 0.42), _pt(cx, cy, s, -0.22, 0.38), _pt(cx, cy, s, 0, 0.42),
            _pt(cx, cy, s, 0.22, 0.38), _pt(cx, cy, s, 0.44, 0.42)], s * 0.05, col)


def wave(c, cx, cy, s, col, hole=None):
    for k, dy in enumerate((-0.16, 0.08, 0.32)):
        pts = []
        for i in range(25):
            x = -0.44 + i * 0.88 / 24
            pts.append(_pt(cx, cy, s, x, dy + 0.07 * math.sin(x * 2 * math.pi * 1.6 + k)))
        c.line(pts, s * 0.07, col)


def moon(c, cx, cy, s, col, hole=None):
    c.circle(cx, cy, s * 0.38, col)
    c.circle(cx + s * 0.18, cy - s * 0.12, s * 0.32, hole)


def eye(c, cx, cy, s, col, hole=None):
    pts = []
    for i in range(25):
        a = math.pi * i / 24
        pts.append(_pt(cx, cy, s, -0.44 * math.cos(a), -0.26 * math.sin(a)))
    for i in range(25):
        a = math.pi * i / 24
        pts.append(_pt(cx, cy, s, 0.44 * math.cos(a), 0.26 * math.sin(a)))
    c.polygon(pts, col)
    c.circle(cx, cy, s * 0.17, hole)
    c.circle(cx, cy, s * 0.08, col)


def lighthouse(c, cx, cy, s, col, hole=None):
    c.polygon([_pt(cx, cy, s, -0.12, -0.18), _pt(cx, cy, s, 0.12, -0.18), _pt(cx, cy, s, 0.2, 0.38),
               _pt(cx, cy, s, -0.2, 0.38)], col)
    c.rect((cx - s * 0.15, cy - s * 0.32, cx + s * 0.15, cy - s * 0.2), col)
    c.polygon([_pt(cx, cy, s, -0.16, -0.32), _pt(cx, cy, s, 0.16, -0.32), _pt(cx, cy, s, 0, -0.46)], col)
    c.rrect((cx - s * 0.32, cy + s * 0.36, cx + s * 0.32, cy + s * 0.44), s * 0.03, col)
    c.rect((cx - s * 0.08, cy - s * 0.3, cx + s * 0.08, cy - s * 0.22), hole)
    c.polygon([_pt(cx, cy, s, -0.14, 0.02), _pt(cx, cy, s, 0.14, 0.02), _pt(cx, cy, s, 0.15, 0.1),
               _pt(cx, cy, s, -0.15, 0.1)], hole)
    c.polygon([_pt(cx, cy, s, 0.16, -0.3), _pt(cx, cy, s, 0.5, -0.42), _pt(cx, cy, s, 0.5, -0.14)], col, 0.55)
    c.polygon([_pt(cx, cy, s, -0.16, -0.3), _pt(cx, cy, s, -0.5, -0.42), _pt(cx, cy, s, -0.5, -0.14)], col, 0.55)


def anchor(c, cx, cy, s, col, hole=None):
    c.ring(cx, cy - s * 0.32, s * 0.09, s * 0.05, col)
    c.line([(cx, cy - s * 0.22), (cx, cy + s * 0.4)], s * 0.08, col)
    c.line([(cx - s * 0.2, cy - s * 0.1), (cx + s * 0.2, cy - s * 0.1)], s * 0.07, col)
    c.arc((cx - s * 0.36, cy - s * 0.04, cx + s * 0.36, cy + s * 0.42), 20, 160, s * 0.08, col)


def cat(c, cx, cy, s, col, hole=None):
    c.ellipse((cx - s * 0.32, cy - s * 0.22, cx + s * 0.32, cy + s * 0.3), col)
    c.polygon([_pt(cx, cy, s, -0.3, -0.05), _pt(cx, cy, s, -0.28, -0.42), _pt(cx, cy, s, -0.06, -0.2)], col)
    c.polygon([_pt(cx, cy, s, 0.3, -0.05), _pt(cx, cy, s, 0.28, -0.42), _pt(cx, cy, s, 0.06, -0.2)], col)
    c.ellipse((cx - s * 0.17, cy - s * 0.02, cx - s * 0.07, cy + s * 0.1), hole)
    c.ellipse((cx + s * 0.07, cy - s * 0.02, cx + s * 0.17, cy + s * 0.1), hole)
    c.polygon([_pt(cx, cy, s, -0.04, 0.14), _pt(cx, cy, s, 0.04, 0.14), _pt(cx, cy, s, 0, 0.19)], hole)


def chair(c, cx, cy, s, col, hole=None):
    c.rrect((cx - s * 0.24, cy - s * 0.42, cx + s * 0.24, cy + s * 0.02), s * 0.08, col)
    c.rrect((cx - s * 0.3, cy + s * 0.0, cx + s * 0.3, cy + s * 0.12), s * 0.04, col)
    for dx in (-0.24, 0.24):
        c.line([_pt(cx, cy, s, dx, 0.1), _pt(cx, cy, s, dx * 1.2, 0.44)], s * 0.06, col)
    c.arc((cx - s * 0.46, cy + s * 0.32, cx + s * 0.46, cy + s * 0.56), 200, 340, s * 0.05, col)


def raincoat(c, cx, cy, s, col, hole=None):
    c.polygon([_pt(cx, cy, s, -0.14, -0.18), _pt(cx, cy, s, 0.14, -0.18), _pt(cx, cy, s, 0.34, 0.42),
               _pt(cx, cy, s, -0.34, 0.42)], col)
    c.pieslice((cx - s * 0.2, cy - s * 0.44, cx + s * 0.2, cy - s * 0.04), 180, 360, col)
    c.rect((cx - s * 0.2, cy - s * 0.25, cx + s * 0.2, cy - s * 0.14), col)
    c.ellipse((cx - s * 0.11, cy - s * 0.3, cx + s * 0.11, cy - s * 0.1), hole)
    c.dots([(cx, cy + s * y, s * 0.025) for y in (0.0, 0.12, 0.24)], hole)


def phone(c, cx, cy, s, col, hole=None):
    c.rrect((cx - s * 0.22, cy - s * 0.42, cx + s * 0.22, cy + s * 0.42), s * 0.08, col)
    c.rrect((cx - s * 0.16, cy - s * 0.32, cx + s * 0.16, cy + s * 0.26), s * 0.03, hole)
    c.circle(cx, cy + s * 0.34, s * 0.035, hole)


def page(c, cx, cy, s, col, hole=None):
    c.polygon([_pt(cx, cy, s, -0.3, -0.42), _pt(cx, cy, s, 0.14, -0.42), _pt(cx, cy, s, 0.3, -0.26),
               _pt(cx, cy, s, 0.22, -0.04), _pt(cx, cy, s, 0.3, 0.16), _pt(cx, cy, s, 0.3, 0.42),
               _pt(cx, cy, s, -0.3, 0.42)], col)
    for i in range(4):
        y = -0.24 + i * 0.16
        c.line([_pt(cx, cy, s, -0.2, y), _pt(cx, cy, s, 0.12 if i != 1 else 0.04, y)], s * 0.04, hole)


def notebook(c, cx, cy, s, col, hole=None):
    c.rrect((cx - s * 0.3, cy - s * 0.42, cx + s * 0.34, cy + s * 0.42), s * 0.05, col)
    c.rect((cx - s * 0.3, cy - s * 0.42, cx - s * 0.18, cy + s * 0.42), hole, 0.35)
    for i in range(5):
        y = cy - s * 0.32 + i * s * 0.16
        c.ring(cx - s * 0.3, y, s * 0.06, s * 0.025, hole)
    for i in range(4):
        y = cy - s * 0.22 + i * s * 0.14
        c.line([(cx - s * 0.08, y), (cx + s * 0.24, y)], s * 0.03, hole)


def newspaper(c, cx, cy, s, col, hole=None):
    c.rrect((cx - s * 0.42, cy - s * 0.34, cx + s * 0.42, cy + s * 0.34), s * 0.04, col)
    c.rect((cx - s * 0.34, cy - s * 0.26, cx + s * 0.34, cy - s * 0.14), hole)
    c.rect((cx - s * 0.34, cy - s * 0.08, cx - s * 0.04, cy + s * 0.16), hole, 0.6)
    for i in range(4):
        y = cy - s * 0.06 + i * s * 0.08
        c.line([(cx + s * 0.04, y), (cx + s * 0.34, y)], s * 0.03, hole)
    for i in range(2):
        y = cy + s * 0.2 + i * s * 0.07
        c.line([(cx - s * 0.34, y), (cx + s * 0.34, y)], s * 0.03, hole)


def key(c, cx, cy, s, col, hole=None):
    c.ring(cx - s * 0.2, cy - s * 0.2, s * 0.17, s * 0.08, col)
    c.line([_pt(cx, cy, s, -0.08, -0.08), _pt(cx, cy, s, 0.36, 0.36)], s * 0.08, col)
    c.line([_pt(cx, cy, s, 0.2, 0.2), _pt(cx, cy, s, 0.3, 0.1)], s * 0.08, col)
    c.line([_pt(cx, cy, s, 0.3, 0.3), _pt(cx, cy, s, 0.38, 0.22)], s * 0.08, col)


def footsteps(c, cx, cy, s, col, hole=None):
    for dx, dy, r in ((-0.16, 0.16, 0.0), (0.16, -0.16, 0.0)):
        c.ellipse((cx + s * (dx - 0.1), cy + s * (dy - 0.2), cx + s * (dx + 0.1), cy + s * (dy + 0.12)), col)
        c.ellipse((cx + s * (dx - 0.07), cy + s * (dy + 0.15), cx + s * (dx + 0.07), cy + s * (dy + 0.27)), col)


def door(c, cx, cy, s, col, hole=None):
    c.rrect((cx - s * 0.26, cy - s * 0.44, cx + s * 0.26, cy + s * 0.44), s * 0.05, col)
    c.circle(cx + s * 0.14, cy + s * 0.04, s * 0.045, hole)


def bell(c, cx, cy, s, col, hole=None):
    c.pieslice((cx - s * 0.26, cy - s * 0.4, cx + s * 0.26, cy + s * 0.12), 180, 360, col)
    c.polygon([_pt(cx, cy, s, -0.26, -0.14), _pt(cx, cy, s, 0.26, -0.14), _pt(cx, cy, s, 0.38, 0.24),
               _pt(cx, cy, s, -0.38, 0.24)], col)
    c.circle(cx, cy + s * 0.32, s * 0.08, col)


def flag(c, cx, cy, s, col, hole=None):
    c.line([_pt(cx, cy, s, -0.28, -0.42), _pt(cx, cy, s, -0.28, 0.44)], s * 0.07, col)
    c.polygon([_pt(cx, cy, s, -0.26, -0.4), _pt(cx, cy, s, 0.36, -0.26), _pt(cx, cy, s, -0.26, -0.04)], col)


def wheel(c, cx, cy, s, col, hole=None):
    c.ring(cx, cy, s * 0.3, s * 0.08, col)
    for i in range(8):
        a = math.radians(i * 45)
        c.line([(cx + math.cos(a) * s * 0.08, cy + math.sin(a) * s * 0.08),
                (cx + math.cos(a) * s * 0.44, cy + math.sin(a) * s * 0.44)], s * 0.06, col)
    c.circle(cx, cy, s * 0.1, col)


def skull(c, cx, cy, s, col, hole=None):
    c.circle(cx, cy - s * 0.08, s * 0.32, col)
    c.rrect((cx - s * 0.18, cy + s * 0.1, cx + s * 0.18, cy + s * 0.36), s * 0.06, col)
    c.circle(cx - s * 0.12, cy - s * 0.06, s * 0.08, hole)
    c.circle(cx + s * 0.12, cy - s * 0.06, s * 0.08, hole)


def sparkle(c, cx, cy, s, col, hole=None):
    c.polygon(star_points(cx, cy, s * 0.44, s * 0.1, n=4, rot=-90), col)
    c.polygon(star_points(cx + s * 0.3, cy - s * 0.3, s * 0.14, s * 0.04, n=4, rot=-90), col)


GLYPHS = {
    "ticket": ticket, "star": star, "heart": heart, "lock": lock, "trophy": trophy, "book": book, "chat": chat,
    "person": person, "route": route, "close": close, "check": check, "x": close, "more": more, "back": back,
    "arrow_right": arrow_right, "arrow_down": arrow_down, "play": play, "pause": pause, "plus": plus,
    "gear": gear, "video": video, "gift": gift, "mail": mail, "cloud_up": cloud_up, "cloud_down": cloud_down,
    "hint": hint, "info": info, "question": question, "music": music, "sound": sound, "speed": speed,
    "language": language, "credit": credit, "hourglass": hourglass, "cup": cup, "badge": badge,
    "feather": feather, "lamp": lamp, "radio": radio, "boat": boat, "wave": wave, "moon": moon, "eye": eye,
    "lighthouse": lighthouse, "anchor": anchor, "cat": cat, "chair": chair, "raincoat": raincoat,
    "phone": phone, "page": page, "key": key, "footsteps": footsteps, "door": door, "bell": bell,
    "flag": flag, "wheel": wheel, "skull": skull, "sparkle": sparkle, "notebook": notebook,
    "newspaper": newspaper,
}

# Words in picture names and the glyph that stands for them.
KEYWORDS = [
    ("ticket", "ticket"), ("notebook", "notebook"), ("newspaper", "newspaper"), ("paper", "newspaper"),
    ("torn", "page"), ("ferry", "boat"), ("ship", "boat"), ("boat", "boat"), ("morning_star", "boat"),
    ("log", "book"), ("book", "book"), ("diary", "book"), ("static", "radio"), ("radio", "radio"),
    ("cafe", "cup"), ("coffee", "cup"), ("cup", "cup"), ("badge", "badge"), ("police", "badge"),
    ("book", "badge"), ("feather", "feather"), ("bird", "feather"), ("lamp", "lamp"), ("light", "lighthouse"),
    ("lighthouse", "lighthouse"), ("keeper", "lighthouse"), ("dark", "moon"), ("night", "moon"),
    ("friend", "heart"), ("trust", "heart"), ("love", "heart"), ("eye", "eye"), ("sharp", "eye"),
    ("ebb", "wave"), ("tide", "wave"), ("sea", "wave"), ("wave", "wave"), ("cave", "wave"),
    ("cat", "cat"), ("button", "cat"), ("chair", "chair"), ("raincoat", "raincoat"), ("phone", "phone"),
    ("page", "page"), ("letter", "mail"), ("key", "key"), ("step", "footsteps"), ("door", "door"),
    ("bell", "bell"), ("chime", "bell"), ("cliff", "flag"), ("captain", "wheel"), ("wheel", "wheel"),
    ("anchor", "anchor"), ("death", "skull"), ("welcome", "sparkle"), ("thanks", "heart"),
    ("dream", "sparkle"), ("truth", "key"), ("rumour", "chat"), ("voice", "chat"), ("into", "flag"),
    ("arrival", "boat"), ("storm", "wave"), ("first", "boat"), ("end", "star"),
]


def glyph_for(name, default="star"):
    """The glyph whose keyword comes first in the list and occurs in `name`."""
    low = name.lower()
    for word, g in KEYWORDS:
        if word in low:
            return g
    return default


def glyph_for_last(words, default="star"):
    """The glyph of the last word that has one: "logbook_page" is a page."""
    for w in reversed(words):
        g = glyph_for(w, None)
        if g:
            return g
    return default


def draw(c, name, cx, cy, s, col, hole=None):
    GLYPHS[name](c, cx, cy, s, col, hole)
