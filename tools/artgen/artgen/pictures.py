"""The painter of every picture kind, chosen by the sprite name's prefix.

`paint(kind, name, hint, w, h)` gives an RGBA image of exactly w x h. The
kind comes from the name's prefix (face_, prof_, wall_, ach_, hist_, route_,
chapter_, end_, prologue_, note_, noti_, img_, art_, bg_, ic_); `hint` is the
English caption of the record that shows the picture, whose words steer what
the scene shows.
"""
import math
import re

from . import glyphs
from . import palette as P
from . import portraits
from . import scenes
from .paint import Canvas

# Output size (w, h) of each kind, and whether the packer may shrink it when
# an atlas page runs out of room.
SIZES = {
    "face": ((128, 128), False), "prof": ((256, 256), False), "wall": ((540, 300), True),
    "ach": ((160, 160), False), "hist": ((400, 240), True), "route": ((320, 180), True),
    "chapter": ((480, 270), True), "end": ((600, 400), True), "prologue": ((540, 720), True),
    "note": ((96, 96), False), "noti": ((96, 96), False), "img": ((480, 320), True),
    "img_tall": ((320, 480), True), "art": ((256, 256), True), "bg": ((540, 960), True),
    "ic": ((96, 96), False), "frame": ((320, 320), True), "lock_route": ((320, 180), True),
}
PORTRAIT_WORDS = {"lighthouse", "tower", "door", "raincoat", "girl", "child", "figure", "portrait", "tall", "stairs"}
ACCENTS = [P.TEAL, P.CORAL, P.AMBER, P.PLUM, P.MOSS, P.SEA, P.STEEL]

KIND_OF_ATLAS = {"Thumbnail": "face", "Profile": "prof", "Achievement": "ach", "Timeline": "route",
                 "Icon": "note", "ChatViewBg": "bg", "ImagesAlpha": "art", "ImagesNotAlpha": "img"}
PREFIXES = ["face", "prof", "wall", "ach", "hist", "route", "chapter", "end", "prologue", "note", "noti", "img",
            "art", "bg", "ic", "anim"]


def words(text):
    return [w for w in re.split(r"[^a-z0-9]+", text.lower()) if w]


def kind_of(name, atlas):
    """The painter kind of a sprite name in an atlas."""
    special = {"default": "face", "unknown": "face", "error": "error", "end_ui_lock": "lock_end",
               "ui_ic_locked_00": "lock_ach", "ui_ti_th_lock_01": "lock_route", "bg_default_00": "bg_default",
               "bg__factory_00": "anim_backdrop"}
    if name in special:
        return special[name]
    head = name.split("_", 1)[0].lower()
    if head in PREFIXES:
        if head == "img" and set(words(name)) & PORTRAIT_WORDS:
            return "img_tall"
        return head
    return KIND_OF_ATLAS.get(atlas, "img")


def size_of(kind):
    if kind in SIZES:
        return SIZES[kind]
    return {"error": ((400, 300), True), "lock_end": ((600, 400), True), "lock_ach": ((160, 160), False),
            "bg_default": ((540, 960), True), "anim_backdrop": ((320, 320), True)}.get(kind, ((256, 256), True))


def accent_of(name):
    return ACCENTS[scenes.seed_of(name) % len(ACCENTS)]


def medal(name, hint, size, locked=False):
    c = Canvas(size, size, 3)
    cx = cy = size / 2
    col = P.GREY if locked else accent_of(name)
    c.shadow_of(lambda t: t.circle(cx, cy, size * 0.44, P.INK), offset=(0, size * 0.02), blur=size * 0.02, opacity=0.35)
    c.circle(cx, cy, size * 0.46, c.full([P.lighter(P.GOLD, 0.3), P.AMBER] if not locked else [P.MIST, P.GREY]))
    c.circle(cx, cy, size * 0.38, c.full([P.lighter(col, 0.2), P.darker(col, 0.25)]))
    c.ring(cx, cy, size * 0.38, size * 0.015, P.WHITE, 0.5)
    c.pieslice((cx - size * 0.38, cy - size * 0.38, cx + size * 0.38, cy + size * 0.38), 200, 340, P.WHITE, 0.12)
    if locked:
        glyphs.draw(c, "lock", cx, cy, size * 0.4, P.WHITE, P.darker(col, 0.2))
    else:
        g = glyphs.glyph_for(name + " " + " ".join(words(hint)[:4]), "star")
        glyphs.draw(c, g, cx, cy, size * 0.42, P.WHITE, P.darker(col, 0.25))
    return c.finish()


def icon_tile(name, hint, size):
    """A note or notice icon: a coloured rounded square with a white glyph."""
    c = Canvas(size, size, 3)
    col = accent_of(name)
    c.rrect((size * 0.04, size * 0.04, size * 0.96, size * 0.96), size * 0.24,
            c.full([P.lighter(col, 0.2), P.darker(col, 0.15)]))
    g = glyphs.glyph_for(name, glyphs.glyph_for(hint, "star"))
    glyphs.draw(c, g, size / 2, size / 2, size * 0.6, P.WHITE, col)
    return c.finish()


def ui_icon(name, size):
    """A white glyph on nothing, to be tinted by the screen (ic_ names)."""
    table = {"tab_achievement": "trophy", "tab_history": "book", "tab_chat": "chat", "tab_character": "person",
             "tab_timeline": "route", "settings": "gear", "sandglass": "hourglass", "store": "plus",
             "ticket_white": "ticket"}
    key = name[3:] if name.startswith("ic_") else name
    g = table.get(key, key if key in glyphs.GLYPHS else glyphs.glyph_for(key, "star"))
    c = Canvas(size, size, 3)
    glyphs.draw(c, g, size / 2, size / 2, size * 0.8, P.WHITE, None)
    return c.finish()


COLOR_ICONS = {
    # name: (size, glyph, circle colour or None for the bare ticket)
    "ic_ticket": (96, "ticket", None), "ic_ticket_small": (48, "ticket", None),
    "ic_store": (112, "ticket", "amber"), "ic_noti_achievement": (96, "trophy", "amber"),
    "ic_noti_history": (96, "book", "teal"), "ic_noti_stat": (96, "heart", "coral"),
    "ic_noti_alarm": (96, "bell", "navy"), "ic_ad_video": (112, "video", "coral"),
    "ic_offerwall": (112, "gift", "moss"),
}
COLOR_NAMES = {"amber": P.AMBER, "teal": P.TEAL, "coral": P.CORAL, "navy": P.SLATE, "moss": P.MOSS}


def color_icon(glyph, circle, size):
    """A coloured icon: the ticket on its own, or a white glyph on a disc."""
    c = Canvas(size, size, 3)
    if circle is None:
        c.shadow_of(lambda t: glyphs.draw(t, glyph, size / 2, size / 2, size * 0.96, P.INK, None),
                    offset=(0, size * 0.02), blur=size * 0.02, opacity=0.3)
        glyphs.draw(c, glyph, size / 2, size / 2, size * 0.96, c.full([P.GOLD, P.AMBER]), P.darker(P.AMBER, 0.3))
        return c.finish()
    col = COLOR_NAMES[circle]
    c.circle(size / 2, size / 2, size * 0.47, c.full([P.lighter(col, 0.2), P.darker(col, 0.15)]))
    glyphs.draw(c, glyph, size / 2, size / 2, size * 0.52, P.WHITE, col)
    return c.finish()


def locked_card(w, h):
    c = Canvas(w, h, 2)
    c.rect((0, 0, w, h), c.full([P.SLATE, P.NIGHT]))
    seg = []
    for i in range(-int(h / 24), int(w / 24) + 2):
        x = i * 24
        seg.append([(x, 0), (x + h, h)])
    c.lines(seg, 6, P.WHITE, 0.04)
    s = min(w, h) * 0.42
    c.circle(w / 2, h / 2, s * 0.75, P.WHITE, 0.08)
    glyphs.draw(c, "lock", w / 2, h / 2, s, P.MIST, P.SLATE)
    return c.finish()


def error_card(w, h):
    c = Canvas(w, h, 2)
    c.rect((0, 0, w, h), c.full([P.MIST, P.GREY]))
    s = min(w, h) * 0.5
    c.rrect((w / 2 - s * 0.6, h / 2 - s * 0.45, w / 2 + s * 0.6, h / 2 + s * 0.45), s * 0.08, P.WHITE, 0.9)
    c.polygon([(w / 2 - s * 0.5, h / 2 + s * 0.35), (w / 2 - s * 0.15, h / 2 - s * 0.1), (w / 2 + s * 0.05, h / 2 + s * 0.15),
               (w / 2 + s * 0.22, h / 2 - s * 0.02), (w / 2 + s * 0.5, h / 2 + s * 0.35)], P.GREY)
    c.circle(w / 2 + s * 0.3, h / 2 - s * 0.22, s * 0.09, P.CORAL)
    c.line([(w / 2 - s * 0.62, h / 2 + s * 0.5), (w / 2 + s * 0.62, h / 2 - s * 0.5)], s * 0.06, P.CORAL)
    return c.finish()


def chat_background(name, hint, w, h, default=False):
    """A chat backdrop: the scene, dimmed and softened so bubbles read on it."""
    if default:
        c = Canvas(w, h, 2)
        c.rect((0, 0, w, h), c.full([P.NAVY, P.SLATE, P.mix(P.SLATE, P.TEAL, 0.4)]))
        for k in range(6):
            y = h * (0.62 + k * 0.065)
            pts = [(w * i / 30, y + h * 0.01 * math.sin(i * 0.7 + k)) for i in range(31)]
            c.line(pts, max(1.5, h / 400), P.FOAM, 0.12)
        c.glow(w * 0.75, h * 0.2, w * 0.5, P.GOLD, 0.12)
        return c.finish()
    scene = scenes.Scene(name, w, h, ss=2, words=words(name) + words(hint)).render()
    scene.rect((0, 0, w, h), scene.full([(15, 27, 45, 90), (15, 27, 45, 40), (15, 27, 45, 110)]))
    return scene.finish()


def chapter_picture(name, hint, w, h):
    sc = scenes.Scene(name, w, h, ss=2, words=words(name) + words(hint))
    c = sc.render()
    m = re.search(r"(\d+)$", name)
    label = m.group(1) if m else None
    r = h * 0.16
    c.circle(w * 0.12 + r * 0.2, h - r * 1.3, r, P.CREAM, 0.95)
    if label:
        c.text(label, w * 0.12 + r * 0.2, h - r * 1.3, r * 1.2, P.NAVY, "extrabold")
    else:
        glyphs.draw(c, "star", w * 0.12 + r * 0.2, h - r * 1.3, r * 1.2, P.AMBER, None)
    return c.finish()


def end_picture(name, hint, w, h):
    ws = words(name) + words(hint)
    dream = "dream" in ws or "memory" in ws
    mood = "dark" if "death" in ws else ("dream" if dream else None)
    # A dream is always a dreamy seascape; what it is about floats over it.
    sc = scenes.Scene(name, w, h, mood=mood, ss=2, words=ws, kind="outdoor" if dream else None)
    c = sc.render()
    if dream:
        about = [x for x in ws if x not in ("end", "dream", "memory", "the", "a")]
        g = glyphs.glyph_for_last(about, "sparkle")
        layer = c.layer()
        glyphs.draw(layer, g, w * 0.5, h * 0.42, h * 0.42, P.WHITE, None)
        c.over(layer, 0.35)
    return c.finish()


def paint(kind, name, hint, w, h):
    if kind == "face":
        return portraits.face(name, w, round_=True)
    if kind == "prof":
        return portraits.face(name, w, round_=False)
    if kind == "wall":
        return portraits.wallpaper(name, w, h)
    if kind == "ach":
        return medal(name, hint, w)
    if kind == "lock_ach":
        return medal(name, hint, w, locked=True)
    if kind in ("note", "noti"):
        return icon_tile(name, hint, w)
    if kind == "ic":
        return ui_icon(name, w)
    if kind == "ic_color":
        _, glyph, circle = COLOR_ICONS[name]
        return color_icon(glyph, circle, w)
    if kind in ("lock_route", "lock_end"):
        return locked_card(w, h)
    if kind == "error":
        return error_card(w, h)
    if kind == "bg":
        return chat_background(name, hint, w, h)
    if kind == "bg_default":
        return chat_background(name, hint, w, h, default=True)
    if kind == "chapter":
        return chapter_picture(name, hint, w, h)
    if kind == "end":
        return end_picture(name, hint, w, h)
    if kind == "anim_backdrop":
        c = Canvas(w, h, 2)
        c.rect((0, 0, w, h), c.full([P.NAVY, P.NIGHT]))
        c.glow(w / 2, h / 2, w * 0.6, P.SLATE, 0.5)
        return c.finish()
    if kind == "art":
        sc = scenes.Scene(name, w, h, ss=3, kind="object", words=words(name) + words(hint))
        return sc.render(transparent=True).finish()
    ws = words(name) + words(hint)
    return scenes.Scene(name, w, h, ss=2, words=ws).render().finish()
