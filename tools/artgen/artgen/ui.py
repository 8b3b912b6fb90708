"""The pieces of the screens: panels, bubbles, buttons, bars, sliders, badges,
the route map's boxes and the title picture. They go into the fallback UI
atlas ("Atlas/UI"), which every screen's template can name directly
("Atlas/UI:ui_bubble_left") and which the game's sprite lookup searches last.

Sliced pieces carry their border (left, bottom, right, top): the corners stay
as drawn and the middle stretches. Pieces meant to be tinted are white.
"""
import math
import random

from . import glyphs
from . import palette as P
from . import scenes
from .paint import Canvas


def _c(w, h):
    return Canvas(w, h, 4)


def panel(w, h, r, col, opacity=1.0, outline=None, outline_w=0, shadow=0):
    c = _c(w, h)
    m = shadow
    if shadow:
        c.shadow_of(lambda t: t.rrect((m, m * 0.6, w - m, h - m * 1.2), r, P.INK), offset=(0, m * 0.3),
                    blur=m * 0.45, opacity=0.35)
    box = (m, m * 0.6, w - m, h - m * 1.2) if shadow else (0, 0, w, h)
    fill = c.grad_box(box, col) if isinstance(col, list) else col
    c.rrect(box, r, fill, opacity)
    if outline:
        c.ring_rrect(box, r, outline_w, outline)
    return c.finish()


def bubble(w, h, r, col, side, outline=None, outline_w=0):
    """A speech bubble whose tail sits at the top corner of `side` (-1 left, 1 right)."""
    c = _c(w, h)
    t = 14
    x0, x1 = (t, w) if side < 0 else (0, w - t)
    body = (x0, 0, x1, h)

    def shape(cv, fill):
        cv.rrect(body, r, fill)
        if side < 0:
            cv.polygon([(x0 + r, 0), (0, 0), (x0 + 2, 18), (x0 + 2, r)], fill)
        else:
            cv.polygon([(x1 - r, 0), (w, 0), (x1 - 2, 18), (x1 - 2, r)], fill)

    fill = c.grad_box(body, col) if isinstance(col, list) else col
    if outline:
        shape(c, outline)
        inner = c.layer()
        ow = outline_w
        inner.rrect((x0 + ow, ow, x1 - ow, h - ow), r - ow, fill)
        if side < 0:
            inner.polygon([(x0 + r, ow), (ow * 2.4, ow), (x0 + ow, 16), (x0 + ow, r)], fill)
        else:
            inner.polygon([(x1 - r, ow), (w - ow * 2.4, ow), (x1 - ow, 16), (x1 - ow, r)], fill)
        c.over(inner)
    else:
        shape(c, fill)
    return c.finish()


def pill(w, h, col, outline=None, outline_w=0):
    return panel(w, h, h / 2, col, outline=outline, outline_w=outline_w)


def circle(d, col, ring=None, ring_w=0, shadow=False, glyph=None, glyph_col=P.WHITE):
    c = _c(d, d)
    r = d / 2 - (d * 0.06 if shadow else 0)
    if shadow:
        c.shadow_of(lambda t: t.circle(d / 2, d / 2, r, P.INK), offset=(0, d * 0.03), blur=d * 0.03, opacity=0.35)
    fill = c.grad_box((d / 2 - r, d / 2 - r, d / 2 + r, d / 2 + r), col) if isinstance(col, list) else col
    c.circle(d / 2, d / 2, r, fill)
    if ring:
        c.ring(d / 2, d / 2, r, ring_w, ring)
    if glyph:
        glyphs.draw(c, glyph, d / 2, d / 2, r * 1.1, glyph_col, col[-1] if isinstance(col, list) else col)
    return c.finish()


def bar(w, h, stops, top_line=None, bottom_line=None):
    c = _c(w, h)
    c.rect((0, 0, w, h), c.full(stops))
    if top_line:
        c.rect((0, 0, w, 2), top_line)
    if bottom_line:
        c.rect((0, h - 2, w, h), bottom_line)
    return c.finish()


def toggle(on):
    w, h = 128, 72
    c = _c(w, h)
    c.rrect((4, 8, w - 4, h - 8), (h - 16) / 2, P.TEAL if on else P.GREY)
    kx = w - 4 - (h - 16) / 2 if on else 4 + (h - 16) / 2
    c.shadow_of(lambda t: t.circle(kx, h / 2, h / 2 - 6, P.INK), offset=(0, 2), blur=2, opacity=0.3)
    c.circle(kx, h / 2, h / 2 - 6, P.WHITE)
    return c.finish()


def dropdown():
    w, h = 160, 88
    c = _c(w, h)
    c.rrect((0, 0, w, h), 24, P.WHITE)
    c.ring_rrect((0, 0, w, h), 24, 3, P.mix(P.STEEL, P.WHITE, 0.4))
    glyphs.draw(c, "arrow_down", w - 44, h / 2, 36, P.SLATE, None)
    return c.finish()


def timeline_box(side):
    """A chapter card of the route map; a knob on the side that faces the spine."""
    w, h = 176, 176
    c = _c(w, h)
    col = {"left": P.TEAL, "right": P.CORAL, "end": P.AMBER}[side]
    box = (16, 8, w - 16, h - 16)
    c.shadow_of(lambda t: t.rrect(box, 28, P.INK), offset=(0, 4), blur=5, opacity=0.3)
    c.rrect(box, 28, P.WHITE)
    c.ring_rrect(box, 28, 5, col)
    c.rrect((box[0], box[1], box[2], box[1] + 40), 28, col)
    c.rect((box[0], box[1] + 24, box[2], box[1] + 40), col)
    ky = box[1] + 20
    if side == "left":
        c.circle(box[2], ky, 12, col)
        c.circle(box[2], ky, 5, P.WHITE)
    elif side == "right":
        c.circle(box[0], ky, 12, col)
        c.circle(box[0], ky, 5, P.WHITE)
    else:
        c.circle(w / 2, box[1], 12, col)
        c.circle(w / 2, box[1], 5, P.WHITE)
    return c.finish()


def connector(kind):
    if kind == "v":
        w, h = 24, 150
        c = _c(w, h)
        c.dots([(w / 2, y, 4) for y in range(8, h, 16)], P.WHITE)
        return c.finish()
    w, h = 400, 150
    c = _c(w, h)
    pts = []
    for i in range(61):
        t = i / 60
        x = 12 + (w - 24) * t
        y = 12 + (h - 24) * (0.5 - 0.5 * math.cos(math.pi * t))
        pts.append((x, y))
    dots = []
    acc = 0.0
    for a, b in zip(pts, pts[1:]):
        acc += math.dist(a, b)
        if acc >= 16:
            dots.append((b[0], b[1], 4))
            acc = 0.0
    c.dots([(pts[0][0], pts[0][1], 4)] + dots, P.WHITE)
    return c.finish()


def route_button(on):
    d = 112
    c = _c(d, d)
    c.shadow_of(lambda t: t.circle(d / 2, d / 2, d * 0.42, P.INK), offset=(0, 3), blur=3, opacity=0.3)
    c.circle(d / 2, d / 2, d * 0.44, P.WHITE)
    c.circle(d / 2, d / 2, d * 0.36, c.full([P.GOLD, P.AMBER]) if on else P.MIST)
    glyphs.draw(c, "flag" if on else "lock", d / 2, d / 2, d * 0.4, P.WHITE if on else P.GREY, None)
    return c.finish()


def title_picture(w=1080, h=1920):
    """The title screen: the lighthouse of Moru at night, room for the logo above."""
    sc = scenes.Scene("title_lighthouse_night", w, h, mood="night", ss=2, kind="outdoor",
                      words=["lighthouse", "night", "sea", "ferry"])
    c = sc.c
    horizon = h * 0.64
    c.rect((0, 0, w, horizon + 2), c.grad_box((0, 0, w, horizon + 2), [P.NIGHT, P.NAVY, P.PLUM, P.mix(P.CORAL, P.PLUM, 0.6)]))
    rng = random.Random(11)
    c.dots([(rng.uniform(0, w), rng.uniform(0, horizon * 0.8), rng.choice([1.0, 1.4, 2.0, 2.8])) for _ in range(420)],
           P.WHITE, 0.7)
    c.dots([(rng.uniform(0, w), rng.uniform(0, horizon * 0.6), 4.5) for _ in range(12)], P.GOLD, 0.6, blur=1.5)
    mx, my, mr = w * 0.24, h * 0.2, 70
    c.glow(mx, my, 380, P.FOAM, 0.3)
    moon = c.layer()
    moon.circle(mx, my, mr, P.CREAM)
    moon.circle(mx + mr * 0.45, my - mr * 0.25, mr * 0.85, None)
    c.over(moon)
    sc.far_islands(horizon)
    c.rect((0, horizon, w, h), c.grad_box((0, horizon, w, h), [P.mix(P.PLUM, P.SLATE, 0.5), P.NAVY, P.NIGHT]))
    segs = []
    for i in range(40):
        t = (i + 1) / 41
        y = horizon + (h - horizon) * t * t
        for _ in range(3 + i // 4):
            x = rng.uniform(0, w)
            segs.append([(x, y), (x + w * (0.02 + 0.05 * t), y)])
    c.lines(segs, 2.5, P.FOAM, 0.3)
    summit = sc.cliff(horizon, 1, horizon - h * 0.07, span=0.42)
    sc.lighthouse(summit[0], summit[1] + h * 0.008, h * 0.2, True)
    c.glow(summit[0], summit[1] - h * 0.17, w * 0.5, P.GOLD, 0.25)
    sc.boat(w * 0.3, horizon + h * 0.07, 220, True)
    c.rect((0, 0, w, h * 0.4), c.grad_box((0, 0, w, h * 0.4), [(15, 27, 45, 150), (15, 27, 45, 0)]))
    sc.vignette(0.45)
    return c.finish("RGB").convert("RGBA")


def pieces():
    """(name, image, border or None) of every UI piece."""
    out = []

    def add(name, img, border=None):
        out.append((name, img, border))

    soft = P.mix(P.STEEL, P.WHITE, 0.45)
    add("ui_white", panel(8, 8, 0, P.WHITE), (2, 2, 2, 2))
    add("ui_panel", panel(96, 96, 28, P.WHITE), (32, 32, 32, 32))
    add("ui_panel_dark", panel(96, 96, 28, P.NAVY, 0.94), (32, 32, 32, 32))
    add("ui_panel_popup", panel(160, 160, 36, [P.WHITE, P.CREAM], shadow=16), (56, 60, 56, 56))
    add("ui_panel_outline", panel(96, 96, 28, (0, 0, 0, 0), outline=P.WHITE, outline_w=3), (32, 32, 32, 32))
    add("ui_panel_header", panel(96, 96, 28, [P.lighter(P.TEAL, 0.1), P.TEAL]), (32, 32, 32, 32))
    add("ui_bubble_left", bubble(112, 88, 28, P.WHITE, -1), (46, 30, 32, 32))
    add("ui_bubble_right", bubble(112, 88, 28, [P.lighter(P.SEA, 0.15), P.TEAL], 1), (32, 30, 46, 32))
    add("ui_bubble_center", panel(96, 80, 26, P.FOAM), (32, 30, 32, 30))
    add("ui_bubble_system", panel(96, 72, 36, P.NIGHT, 0.72), (34, 34, 34, 34))
    add("ui_bubble_system2", system2(), (40, 32, 32, 32))
    add("ui_bubble_monolog", panel(128, 128, 40, P.NIGHT, 0.86, outline=P.FOAM, outline_w=2), (48, 48, 48, 48))
    add("ui_bubble_focus", bubble(112, 88, 28, P.WHITE, -1, outline=P.AMBER, outline_w=4), (46, 30, 32, 32))
    add("ui_btn_normal", pill(128, 96, [P.lighter(P.TEAL, 0.12), P.TEAL]), (46, 44, 46, 44))
    add("ui_btn_pressed", pill(128, 96, [P.TEAL, P.darker(P.TEAL, 0.2)]), (46, 44, 46, 44))
    add("ui_btn_disabled", pill(128, 96, P.mix(P.GREY, P.WHITE, 0.3)), (46, 44, 46, 44))
    add("ui_btn_primary", pill(128, 96, [P.GOLD, P.AMBER]), (46, 44, 46, 44))
    add("ui_btn_primary_pressed", pill(128, 96, [P.AMBER, P.darker(P.AMBER, 0.18)]), (46, 44, 46, 44))
    add("ui_btn_select", panel(128, 96, 30, P.WHITE, outline=P.TEAL, outline_w=4), (40, 40, 40, 40))
    add("ui_btn_select_pressed", panel(128, 96, 30, [P.lighter(P.TEAL, 0.1), P.TEAL]), (40, 40, 40, 40))
    add("ui_btn_circle", circle(112, [P.SLATE, P.NAVY], shadow=True))
    add("ui_btn_circle_pressed", circle(112, [P.NAVY, P.NIGHT], shadow=True))
    add("ui_btn_close", circle(96, [P.SLATE, P.NAVY], glyph="close"))
    add("ui_badge_cost", pill(88, 48, [P.GOLD, P.AMBER]), (24, 22, 24, 22))
    add("ui_badge_dot", circle(32, P.CORAL, ring=P.WHITE, ring_w=3))
    add("ui_titlebar", bar(32, 176, [P.NAVY, P.mix(P.NAVY, P.NIGHT, 0.5)], bottom_line=P.SLATE), (12, 0, 12, 0))
    add("ui_tabbar", bar(32, 200, [P.mix(P.NAVY, P.SLATE, 0.3), P.NIGHT], top_line=P.SLATE), (12, 0, 12, 0))
    add("ui_tab_selected", panel(160, 128, 40, P.WHITE, 0.16), (44, 44, 44, 44))
    add("ui_slider_bg", pill(72, 28, P.mix(P.SLATE, P.STEEL, 0.4)), (14, 13, 14, 13))
    add("ui_slider_fill", pill(72, 28, [P.GOLD, P.AMBER]), (14, 13, 14, 13))
    add("ui_slider_handle", circle(72, P.WHITE, ring=P.AMBER, ring_w=6, shadow=True))
    add("ui_gauge_bg", pill(72, 24, P.mix(P.MIST, P.GREY, 0.4)), (12, 11, 12, 11))
    add("ui_gauge_fill", pill(72, 24, [P.ROSE, P.CORAL]), (12, 11, 12, 11))
    add("ui_toggle_on", toggle(True))
    add("ui_toggle_off", toggle(False))
    add("ui_dropdown", dropdown(), (32, 32, 80, 32))
    add("ui_dropdown_item", panel(96, 72, 16, P.WHITE), (20, 20, 20, 20))
    add("ui_dropdown_item_selected", panel(96, 72, 16, P.FOAM), (20, 20, 20, 20))
    add("ui_scroll_handle", pill(16, 64, soft), (7, 8, 7, 8))
    add("ui_noti_banner", panel(160, 136, 36, P.NAVY, 0.95, outline=P.SLATE, outline_w=2, shadow=12), (52, 56, 52, 52))
    add("ui_speaker_name", pill(96, 48, P.NIGHT), (24, 23, 24, 23))
    add("ui_ti_box_left", timeline_box("left"), (56, 56, 56, 64))
    add("ui_ti_box_right", timeline_box("right"), (56, 56, 56, 64))
    add("ui_ti_box_end", timeline_box("end"), (56, 56, 56, 64))
    add("ui_ti_connect_same", connector("v"), (0, 16, 0, 16))
    add("ui_ti_connect_other", connector("s"))
    add("ui_ti_dot", circle(40, P.WHITE, ring=P.TEAL, ring_w=8))
    add("ui_ti_route_on", route_button(True))
    add("ui_ti_route_off", route_button(False))
    add("ui_ti_item", panel(160, 120, 32, P.WHITE), (40, 40, 40, 40))
    add("ui_face_mask", circle(128, P.WHITE))
    add("ui_face_ring", circle(128, (0, 0, 0, 0), ring=P.WHITE, ring_w=6))
    add("ui_shadow", soft_shadow(), (44, 44, 44, 44))
    add("ui_divider", panel(16, 4, 2, P.WHITE, 0.5), (6, 0, 6, 0))
    add("ui_fade_top", bar(8, 128, [(15, 27, 45, 230), (15, 27, 45, 0)]), (2, 0, 2, 0))
    add("ui_fade_bottom", bar(8, 128, [(15, 27, 45, 0), (15, 27, 45, 230)]), (2, 0, 2, 0))
    add("ui_card_locked", panel(160, 160, 28, [P.SLATE, P.NAVY]), (40, 40, 40, 40))
    add("title", title_picture())
    return out


def system2():
    """The second system-line style: a cream card with an amber rule on the left."""
    w, h = 96, 72
    c = _c(w, h)
    c.rrect((0, 0, w, h), 20, P.AMBER)
    c.rrect((8, 0, w, h), 16, P.CREAM)
    return c.finish()


def soft_shadow():
    w = h = 112
    c = _c(w, h)
    c.rrect((24, 24, w - 24, h - 24), 20, P.INK, 0.6, blur=9)
    return c.finish()
