"""Faces, profile pictures and profile wallpapers of the characters.

A character is known by the word after the prefix ("face_juno_sad" is Juno,
sad). The cast of the sample story has a hand-chosen look; any other name
gets a look drawn from its hash, so a new character still gets a face. Every
portrait carries the character's initial in a small badge, so faces stay
tellable apart at the size of a chat row.
"""
import math
import random
import zlib

from PIL import ImageChops

from . import glyphs
from . import palette as P
from .paint import Canvas, star_points

CAST = {
    "ari": dict(bg=P.TEAL, hair=P.HAIR[0], style="bob", clothes=P.AMBER, skin=P.SKIN[0], motif="radio"),
    "juno": dict(bg=P.CORAL, hair=P.HAIR[1], style="bun", clothes=P.TEAL, skin=P.SKIN[1], motif="cup"),
    "tae": dict(bg=P.STEEL, hair=P.HAIR[0], style="cap", clothes=P.NAVY, skin=P.SKIN[2], motif="badge"),
    "nell": dict(bg=P.MOSS, hair=P.HAIR[3], style="long", clothes=P.PINE, skin=P.SKIN[0], motif="feather",
                 glasses=True),
    "gil": dict(bg=P.SEA, hair=P.HAIR[4], style="captain", clothes=P.NAVY, skin=P.SKIN[1], motif="wheel",
                beard=P.HAIR[4]),
    "ohn": dict(bg=P.AMBER, hair=P.WHITE, style="bald", clothes=P.BROWN, skin=P.SKIN[1], motif="lighthouse",
                glasses=True, beard=P.WHITE),
}
MOODS = ("sad", "angry", "smile", "happy", "surprised", "worried", "serious")


def parse(name):
    """(character key, expression) of a portrait name such as "face_juno_sad"."""
    words = [w for w in name.lower().split("_") if w]
    if words and words[0] in ("face", "prof", "wall", "profile", "thumb"):
        words = words[1:]
    mood = "calm"
    if len(words) > 1 and words[-1] in MOODS:
        mood = words[-1]
        words = words[:-1]
    return ("_".join(words) or "default"), mood


def look(key):
    if key in CAST:
        return CAST[key]
    rng = random.Random(zlib.crc32(key.encode("utf-8")))
    return dict(bg=rng.choice([P.TEAL, P.CORAL, P.PLUM, P.MOSS, P.STEEL, P.SEA, P.AMBER]),
                hair=rng.choice(P.HAIR), style=rng.choice(["bob", "short", "long", "bun"]),
                clothes=rng.choice([P.NAVY, P.PINE, P.PLUM, P.BROWN, P.SLATE]), skin=rng.choice(P.SKIN),
                motif=rng.choice(["star", "heart", "wave", "book"]))


def initial(key):
    if key in ("unknown", "default", "none") or not key[:1].isalpha():
        return "?"
    return key[0].upper()


def draw_person(c, cx, cy, s, lk, mood="calm"):
    """A head-and-shoulders figure centred on (cx, cy) in a box of side s."""
    skin, hair, style = lk["skin"], lk["hair"], lk["style"]
    hx, hy, hr = cx, cy - s * 0.08, s * 0.2
    # Hair that falls behind the shoulders goes first.
    if style == "long":
        c.rrect((hx - hr * 1.15, hy - hr * 0.9, hx + hr * 1.15, hy + hr * 1.9), hr * 0.9, hair)
    c.ellipse((cx - s * 0.36, cy + s * 0.2, cx + s * 0.36, cy + s * 0.78), lk["clothes"])
    c.polygon([(cx - s * 0.08, cy + s * 0.2), (cx + s * 0.08, cy + s * 0.2), (cx, cy + s * 0.33)], skin)
    c.rect((hx - hr * 0.35, hy + hr * 0.6, hx + hr * 0.35, cy + s * 0.24), P.darker(skin, 0.08))
    if style == "captain":
        c.polygon([(cx - s * 0.1, cy + s * 0.21), (cx, cy + s * 0.36), (cx + s * 0.1, cy + s * 0.21)], P.WHITE)
    if style == "cap":
        c.polygon([(cx - s * 0.1, cy + s * 0.21), (cx, cy + s * 0.34), (cx + s * 0.1, cy + s * 0.21)], P.FOAM)
        c.polygon([(cx - s * 0.18, cy + s * 0.33), (cx - s * 0.1, cy + s * 0.29), (cx - s * 0.1, cy + s * 0.37)],
                  P.AMBER)
    c.ellipse((hx - hr * 1.12, hy - hr * 0.1, hx - hr * 0.82, hy + hr * 0.35), skin)
    c.ellipse((hx + hr * 0.82, hy - hr * 0.1, hx + hr * 1.12, hy + hr * 0.35), skin)
    c.ellipse((hx - hr, hy - hr * 1.05, hx + hr, hy + hr * 1.05), skin)
    if style in ("bob", "long", "bun", "short"):
        c.pieslice((hx - hr * 1.08, hy - hr * 1.2, hx + hr * 1.08, hy + hr * 0.6), 180, 360, hair)
        c.polygon([(hx - hr * 1.05, hy - hr * 0.3), (hx - hr * 0.2, hy - hr * 0.62), (hx + hr * 0.5, hy - hr * 0.45),
                   (hx + hr * 1.05, hy - hr * 0.2), (hx + hr * 1.05, hy - hr * 0.4), (hx - hr * 1.05, hy - hr * 0.5)],
                  hair)
        if style == "bob":
            c.rrect((hx - hr * 1.15, hy - hr * 0.5, hx - hr * 0.72, hy + hr * 0.7), hr * 0.2, hair)
            c.rrect((hx + hr * 0.72, hy - hr * 0.5, hx + hr * 1.15, hy + hr * 0.7), hr * 0.2, hair)
        if style == "bun":
            c.circle(hx + hr * 0.3, hy - hr * 1.2, hr * 0.42, hair)
        if style == "long":
            c.rrect((hx - hr * 1.15, hy - hr * 0.5, hx - hr * 0.78, hy + hr * 1.2), hr * 0.2, hair)
            c.rrect((hx + hr * 0.78, hy - hr * 0.5, hx + hr * 1.15, hy + hr * 1.2), hr * 0.2, hair)
    elif style == "bald":
        c.ellipse((hx - hr * 1.08, hy - hr * 0.5, hx - hr * 0.7, hy + hr * 0.3), hair)
        c.ellipse((hx + hr * 0.7, hy - hr * 0.5, hx + hr * 1.08, hy + hr * 0.3), hair)
    elif style == "cap":
        c.pieslice((hx - hr * 1.05, hy - hr * 1.15, hx + hr * 1.05, hy + hr * 0.4), 180, 360, P.NAVY)
        c.rrect((hx - hr * 1.1, hy - hr * 0.5, hx + hr * 1.1, hy - hr * 0.3), hr * 0.08, P.INK)
        c.polygon(star_points(hx, hy - hr * 0.75, hr * 0.2, hr * 0.09), P.GOLD)
    elif style == "captain":
        c.ellipse((hx - hr * 1.08, hy - hr * 0.4, hx - hr * 0.72, hy + hr * 0.3), hair)
        c.ellipse((hx + hr * 0.72, hy - hr * 0.4, hx + hr * 1.08, hy + hr * 0.3), hair)
        c.rrect((hx - hr * 1.15, hy - hr * 1.3, hx + hr * 1.15, hy - hr * 0.55), hr * 0.25, P.WHITE)
        c.rect((hx - hr * 1.1, hy - hr * 0.75, hx + hr * 1.1, hy - hr * 0.5), P.NAVY)
        c.rrect((hx - hr * 1.2, hy - hr * 0.56, hx + hr * 0.3, hy - hr * 0.4), hr * 0.08, P.INK)
        c.circle(hx, hy - hr * 0.95, hr * 0.14, P.AMBER)
    if lk.get("beard"):
        c.pieslice((hx - hr * 0.9, hy - hr * 0.2, hx + hr * 0.9, hy + hr * 1.35), 0, 180, lk["beard"])
        c.ellipse((hx - hr * 0.3, hy + hr * 0.38, hx + hr * 0.3, hy + hr * 0.62), P.darker(skin, 0.15))
    # The face.
    ink = P.INK
    ey = hy + hr * 0.05
    for sx in (-1, 1):
        ex = hx + sx * hr * 0.4
        if mood == "happy" or mood == "smile":
            c.arc((ex - hr * 0.14, ey - hr * 0.08, ex + hr * 0.14, ey + hr * 0.16), 200, 340, hr * 0.07, ink)
        elif mood == "surprised":
            c.circle(ex, ey, hr * 0.11, ink)
        else:
            c.ellipse((ex - hr * 0.08, ey - hr * 0.11, ex + hr * 0.08, ey + hr * 0.11), ink)
        if mood in ("sad", "worried"):
            c.line([(ex - hr * 0.16, ey - hr * (0.22 if sx < 0 else 0.34)),
                    (ex + hr * 0.16, ey - hr * (0.34 if sx < 0 else 0.22))], hr * 0.06, P.darker(hair, 0.1))
        elif mood in ("angry", "serious"):
            c.line([(ex - hr * 0.16, ey - hr * (0.34 if sx < 0 else 0.22)),
                    (ex + hr * 0.16, ey - hr * (0.22 if sx < 0 else 0.34))], hr * 0.07, P.darker(hair, 0.1))
    if lk.get("glasses"):
        for sx in (-1, 1):
            c.ring(hx + sx * hr * 0.4, ey, hr * 0.24, hr * 0.06, P.INK)
        c.line([(hx - hr * 0.17, ey), (hx + hr * 0.17, ey)], hr * 0.05, P.INK)
    c.dots([(hx - hr * 0.62, hy + hr * 0.38, hr * 0.13), (hx + hr * 0.62, hy + hr * 0.38, hr * 0.13)], P.ROSE, 0.55)
    my = hy + hr * 0.52
    if lk.get("beard"):
        my = hy + hr * 0.5
    if mood in ("sad", "worried"):
        c.arc((hx - hr * 0.22, my + hr * 0.02, hx + hr * 0.22, my + hr * 0.3), 200, 340, hr * 0.06, ink)
    elif mood == "surprised":
        c.ellipse((hx - hr * 0.1, my - hr * 0.04, hx + hr * 0.1, my + hr * 0.2), ink)
    elif mood in ("angry", "serious"):
        c.line([(hx - hr * 0.18, my + hr * 0.08), (hx + hr * 0.18, my + hr * 0.08)], hr * 0.06, ink)
    else:
        c.arc((hx - hr * 0.25, my - hr * 0.2, hx + hr * 0.25, my + hr * 0.12), 20, 160, hr * 0.07, ink)


def silhouette(c, cx, cy, s, col):
    c.circle(cx, cy - s * 0.1, s * 0.2, col)
    c.ellipse((cx - s * 0.36, cy + s * 0.18, cx + s * 0.36, cy + s * 0.8), col)


def initial_badge(c, x, y, r, letter, col):
    c.circle(x, y, r + max(1.5, r * 0.14), P.WHITE)
    c.circle(x, y, r, col)
    c.text(letter, x, y + r * 0.02, r * 1.25, P.WHITE, "extrabold")


def face(name, size, round_=True):
    """A portrait in a circle (chat faces) or a rounded square (profiles)."""
    key, mood = parse(name)
    c = Canvas(size, size, 3)
    if key in ("default", "unknown", "none", "locked"):
        return placeholder_face(c, size, key, round_)
    lk = look(key)

    def shape(t, col):
        if round_:
            t.circle(size / 2, size / 2, size * 0.48, col)
        else:
            t.rrect((size * 0.02, size * 0.02, size * 0.98, size * 0.98), size * 0.16, col)

    body = c.layer()
    shape(body, body.full([P.lighter(lk["bg"], 0.25), P.darker(lk["bg"], 0.15)]))
    body.circle(size * 0.5, size * 0.35, size * 0.42, P.WHITE, 0.12)
    draw_person(body, size / 2, size * 0.56, size * 0.92, lk, mood)
    mask = c.layer()
    shape(mask, P.WHITE)
    body.img.putalpha(ImageChops.multiply(body.img.getchannel("A"), mask.img.getchannel("A")))
    c.over(body)
    if round_:
        c.ring(size / 2, size / 2, size * 0.48, size * 0.025, P.WHITE, 0.9)
    r = size * 0.13
    initial_badge(c, size * (0.83 if round_ else 0.84), size * (0.83 if round_ else 0.84), r, initial(key),
                  P.darker(lk["bg"], 0.35))
    return c.finish()


def placeholder_face(c, size, key, round_):
    dark = key == "unknown"
    bg = [P.SLATE, P.NIGHT] if dark else [P.MIST, P.GREY]
    if round_:
        c.circle(size / 2, size / 2, size * 0.48, c.full(bg))
    else:
        c.rrect((size * 0.02, size * 0.02, size * 0.98, size * 0.98), size * 0.16, c.full(bg))
    inner = c.layer()
    silhouette(inner, size / 2, size * 0.56, size * 0.92, P.INK if dark else P.WHITE)
    mask = c.layer()
    if round_:
        mask.circle(size / 2, size / 2, size * 0.48, P.WHITE)
    else:
        mask.rrect((size * 0.02, size * 0.02, size * 0.98, size * 0.98), size * 0.16, P.WHITE)
    inner.img.putalpha(ImageChops.multiply(inner.img.getchannel("A"), mask.img.getchannel("A")))
    c.over(inner, 0.85)
    if dark:
        rng = random.Random(7)
        segs = []
        for _ in range(14):
            y = rng.uniform(0.15, 0.85) * size
            x = rng.uniform(0.1, 0.6) * size
            segs.append([(x, y), (x + rng.uniform(0.1, 0.3) * size, y)])
        c.lines(segs, max(1, size * 0.012), P.SEA, 0.5)
        glyphs.draw(c, "question", size / 2, size * 0.44, size * 0.34, P.FOAM, None)
    if round_:
        c.ring(size / 2, size / 2, size * 0.48, size * 0.025, P.WHITE, 0.9)
    return c.finish()


def wallpaper(name, w, h):
    """The backdrop of a character's profile: the character's colour and motif."""
    key, _ = parse(name)
    c = Canvas(w, h, 2)
    if key in ("default", "unknown", "none"):
        lk = dict(bg=P.SLATE, motif="question")
    else:
        lk = look(key)
    bg = lk["bg"]
    c.rect((0, 0, w, h), c.full([P.lighter(bg, 0.3), bg, P.darker(bg, 0.35)]))
    rng = random.Random(zlib.crc32(name.encode("utf-8")))
    c.dots([(rng.uniform(0, w), rng.uniform(0, h), rng.uniform(0.02, 0.09) * h) for _ in range(14)], P.WHITE, 0.08)
    motif = c.layer()
    glyphs.draw(motif, lk["motif"], w * 0.76, h * 0.42, h * 0.78, P.WHITE, None)
    c.over(motif, 0.16)
    for k in range(3):
        pts = []
        y0 = h * (0.78 + k * 0.08)
        for i in range(41):
            x = w * i / 40
            pts.append((x, y0 + h * 0.025 * math.sin(i / 40 * math.tau * 2 + k)))
        pts += [(w, h), (0, h)]
        c.polygon(pts, P.darker(bg, 0.15 + k * 0.12), 0.6)
    c.text(initial(key), w * 0.2, h * 0.45, h * 0.5, P.WHITE, "extrabold", opacity=0.18)
    return c.finish("RGB").convert("RGBA")
