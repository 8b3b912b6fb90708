"""Flat scenes of the island, composed from the words of a picture's name.

"bg_cliff_storm" gives a stormy sky over a cliff, "hist_cafe" the café inside,
"img_logbook_page" a close-up of a page on a desk. The words pick the time of
day, the place and what stands in it; anything not understood still gives a
calm seascape, so every name gets a picture. The same name always gives the
same picture (the random details are seeded by the name).
"""
import random
import zlib

from . import glyphs
from . import palette as P
from .paint import Canvas

MOODS = ["night", "storm", "rain", "dawn", "dusk", "dream", "dark", "day"]
MOOD_WORDS = {
    "night": "night", "midnight": "night", "seventh": "storm", "storm": "storm", "thunder": "storm",
    "rain": "rain", "dawn": "dawn", "morning": "day", "sunrise": "dawn", "dusk": "dusk", "sunset": "dusk",
    "evening": "dusk", "dream": "dream", "memory": "dream", "dark": "dark", "death": "dark", "day": "day",
    "light": "dawn", "truth": "dawn", "ebb": "dusk", "tide": "night", "arrival": "dusk", "ferry": "night",
    "last": "night", "static": "night", "voices": "night", "cliff": "storm", "juno": "day", "tae": "day",
    "lightning": "storm", "lit": "night", "leaving": "dusk", "top": "night", "box": "day", "endings": "dawn",
}
# Words that stand for a place: a character's haunt, a chapter's theme.
ALIASES = {"juno": "cafe", "tae": "police", "ohn": "lighthouse", "gil": "ferry", "ari": "radio",
           "nell": "cliff", "arrival": "ferry", "static": "radio", "keepers": "lighthouse",
           "endings": "lighthouse", "low": "beach"}
# What stands in a scene that names no place of its own, by the name's hash.
DEFAULT_SUBJECTS = ["lighthouse", "ferry", "town", "pier", "island"]
INDOOR = {"cafe", "room", "radio", "static", "police", "logbook", "log", "book", "chair", "kitchen", "office", "house", "station",
          "library", "interior", "desk", "lamp", "bedroom", "attic", "keeper", "keepers", "police", "hall",
          "inside", "table", "window"}
OBJECTS = {"page", "logbook", "letter", "photo", "key", "phone", "badge", "feather", "radio", "button", "note",
           "map", "compass", "ticket", "card", "cup", "lamp", "raincoat", "notebook", "newspaper"}
PLACES = {"island", "lighthouse", "pier", "harbour", "harbor", "cliff", "cave", "beach", "sea", "ferry",
          "ship", "boat", "town", "street", "shore", "rocks", "view", "storm", "night", "tide", "path"}


def words_of(name):
    return [w for w in name.lower().replace("-", "_").split("_") if w]


def seed_of(name):
    return zlib.crc32(name.encode("utf-8"))


def mood_of(words, default="night"):
    for w in words:
        if w in MOODS:
            return w
    for w in words:
        if w in MOOD_WORDS:
            return MOOD_WORDS[w]
    return default


class Scene:
    def __init__(self, name, w, h, mood=None, ss=2, kind=None, words=None):
        self.name = name
        ws = words if words is not None else words_of(name)
        self.words = ws + [ALIASES[w] for w in ws if w in ALIASES and ALIASES[w] not in ws]
        self.w, self.h = w, h
        self.rng = random.Random(seed_of(name))
        self.mood = mood or mood_of(self.words)
        self.c = Canvas(w, h, ss)
        self.kind = kind or self._kind()
        self.lightning_bolt = True  # animations draw their own flashes

    def _kind(self):
        ws = set(self.words)
        if ws & PLACES and not ws & {"room", "cafe", "desk", "inside"}:
            return "outdoor"
        if ws & OBJECTS and not ws & (PLACES | {"room", "cafe"}):
            return "object"
        if ws & INDOOR:
            return "indoor"
        return "outdoor"

    def has(self, *ws):
        return any(w in self.words for w in ws)

    # -- outdoor -------------------------------------------------------------
    def sky(self, horizon):
        c = self.c
        stops = P.SKIES[self.mood]
        c.rect((0, 0, self.w, horizon + 2), c.grad_box((0, 0, self.w, horizon + 2), stops))
        if self.mood in ("night", "dream", "dark"):
            n = int(self.w * self.h / 2500)
            pts = [(self.rng.uniform(0, self.w), self.rng.uniform(0, horizon * 0.85),
                    self.rng.choice([0.6, 0.8, 1.0, 1.4]) * max(self.w, self.h) / 700) for _ in range(n)]
            c.dots(pts, P.WHITE, 0.75 if self.mood != "dark" else 0.4)
        if self.mood in ("night", "dream") and not self.has("storm"):
            mx, my, mr = self.w * self.rng.uniform(0.15, 0.3), horizon * 0.28, min(self.w, self.h) * 0.07
            c.glow(mx, my, mr * 4, P.FOAM, 0.35)
            moon = c.layer()
            moon.circle(mx, my, mr, P.CREAM)
            moon.circle(mx + mr * 0.45, my - mr * 0.25, mr * 0.85, None)
            c.over(moon)
        if self.mood in ("dawn", "dusk", "day"):
            sx = self.w * (0.72 if self.mood != "day" else 0.2)
            sy = horizon * (0.8 if self.mood != "day" else 0.3)
            sr = min(self.w, self.h) * 0.09
            c.glow(sx, sy, sr * 5, P.GOLD, 0.55)
            c.circle(sx, sy, sr, P.lighter(P.GOLD, 0.4))
        if self.mood in ("storm", "rain", "day", "dusk", "dream"):
            self.clouds(horizon)

    def clouds(self, horizon):
        c = self.c
        dark = self.mood in ("storm", "rain")
        col = {"storm": (40, 50, 62), "rain": (84, 100, 116), "day": P.WHITE, "dusk": P.ROSE,
               "dream": P.LAVENDER}[self.mood]
        count = 6 if dark else 3
        for i in range(count):
            cx = self.rng.uniform(-0.1, 1.1) * self.w
            cy = self.rng.uniform(0.05, 0.5 if dark else 0.35) * horizon
            s = self.rng.uniform(0.12, 0.22) * self.w
            parts = [(cx + dx * s, cy + dy * s, r * s) for dx, dy, r in
                     ((-0.5, 0.1, 0.32), (-0.1, -0.1, 0.42), (0.35, 0.05, 0.34), (0.75, 0.15, 0.24))]
            c.dots(parts, col, 0.9 if dark else 0.7)
            c.rrect((cx - 0.8 * s, cy + 0.05 * s, cx + 1.0 * s, cy + 0.42 * s), 0.18 * s, col, 0.9 if dark else 0.7)

    def sea(self, horizon):
        c = self.c
        stops = P.SEAS[self.mood]
        c.rect((0, horizon, self.w, self.h), c.grad_box((0, horizon, self.w, self.h), stops))
        hi = P.lighter(stops[0], 0.35)
        segs = []
        rows = 14
        for i in range(rows):
            t = (i + 1) / (rows + 1)
            y = horizon + (self.h - horizon) * t * t
            for _ in range(2 + i // 3):
                x = self.rng.uniform(0, self.w)
                ln = self.w * (0.03 + 0.06 * t)
                segs.append([(x, y), (x + ln, y)])
        c.lines(segs, max(1.0, self.h / 500), hi, 0.45)

    def far_islands(self, horizon):
        c = self.c
        col = P.mix(P.SKIES[self.mood][-1], P.SEAS[self.mood][0], 0.6)
        for i in range(self.rng.randint(1, 2)):
            x0 = self.rng.uniform(0.0, 0.7) * self.w
            wd = self.rng.uniform(0.15, 0.3) * self.w
            ht = self.rng.uniform(0.02, 0.05) * self.h
            c.ellipse((x0, horizon - ht, x0 + wd, horizon + ht), col, 0.8)

    def cliff(self, horizon, side, top, span=0.5):
        """A rocky headland rising from the bottom corner on `side`, `span` of the
        width wide; returns its summit point."""
        c = self.c
        w, h = self.w, self.h
        rock = P.mix(P.SKIES[self.mood][0], P.INK, 0.45)
        grass = P.mix(P.PINE, P.SKIES[self.mood][0], 0.45)

        def X(f):  # f: 0 at the outer edge, 1 at the cliff's foot towards the sea
            return w - f * w * span if side > 0 else f * w * span

        pts = [(X(0), h), (X(0), top), (X(0.36), top - h * 0.01), (X(0.64), top + h * 0.03),
               (X(0.9), horizon + h * 0.06), (X(1.0), h)]
        summit = (X(0.4), top)
        c.polygon(pts, rock)
        g = [pts[1], pts[2], pts[3], (pts[3][0], pts[3][1] + h * 0.02), (pts[1][0], top + h * 0.04)]
        c.polygon(g, grass)
        shade = [pts[3], pts[4], pts[5], ((pts[5][0] + pts[0][0]) / 2, h)]
        c.polygon(shade, P.darker(rock, 0.3), 0.6)
        return summit

    def lighthouse(self, base_x, base_y, height, lit=True):
        c = self.c
        bw, tw = height * 0.2, height * 0.13
        top = base_y - height
        body = [(base_x - bw / 2, base_y), (base_x - tw / 2, top), (base_x + tw / 2, top), (base_x + bw / 2, base_y)]
        c.polygon(body, P.CREAM)
        for k in range(3):
            y0 = top + height * (0.2 + k * 0.27)
            y1 = y0 + height * 0.12
            f0 = (y0 - top) / height
            f1 = (y1 - top) / height
            wa = tw + (bw - tw) * f0
            wb = tw + (bw - tw) * f1
            c.polygon([(base_x - wa / 2, y0), (base_x + wa / 2, y0), (base_x + wb / 2, y1), (base_x - wb / 2, y1)],
                      P.CORAL)
        c.polygon([body[0], ((body[0][0] + body[3][0]) / 2, base_y), (base_x, top), body[1]], P.INK, 0.12)
        c.rect((base_x - tw * 0.7, top - height * 0.04, base_x + tw * 0.7, top), P.NAVY)
        lamp_top = top - height * 0.16
        lamp_col = P.GOLD if lit else P.STEEL
        c.rect((base_x - tw * 0.45, lamp_top, base_x + tw * 0.45, top - height * 0.04), lamp_col)
        c.polygon([(base_x - tw * 0.6, lamp_top), (base_x + tw * 0.6, lamp_top), (base_x, lamp_top - height * 0.1)],
                  P.NAVY)
        if lit:
            ly = (lamp_top + top - height * 0.04) / 2
            c.glow(base_x, ly, height * 0.35, P.GOLD, 0.7)
            span = self.w * 1.3
            for sgn, spread in ((-1, 0.5), (1, 0.3)):
                beam = [(base_x, ly - height * 0.02), (base_x + sgn * span, ly - height * spread),
                        (base_x + sgn * span, ly + height * spread * 0.7), (base_x, ly + height * 0.02)]
                c.polygon(beam, P.GOLD, 0.22, blur=height * 0.02)

    def boat(self, cx, wy, size, lit=True):
        c = self.c
        hull = [(cx - size * 0.5, wy - size * 0.08), (cx + size * 0.55, wy - size * 0.08),
                (cx + size * 0.42, wy + size * 0.06), (cx - size * 0.42, wy + size * 0.06)]
        c.polygon(hull, P.INK)
        c.rect((cx - size * 0.5, wy - size * 0.1, cx + size * 0.55, wy - size * 0.07), P.CORAL)
        c.rect((cx - size * 0.3, wy - size * 0.22, cx + size * 0.3, wy - size * 0.1), P.CREAM)
        c.rect((cx - size * 0.18, wy - size * 0.32, cx + size * 0.14, wy - size * 0.22), P.CREAM)
        c.rect((cx + size * 0.02, wy - size * 0.44, cx + size * 0.1, wy - size * 0.32), P.CORAL)
        win = P.GOLD if lit else P.STEEL
        c.dots([(cx + dx * size, wy - size * 0.16, size * 0.025) for dx in (-0.22, -0.12, -0.02, 0.08, 0.18)], win)
        if lit:
            c.glow(cx, wy - size * 0.18, size * 0.5, P.GOLD, 0.25)
        refl = P.lighter(P.SEAS[self.mood][0], 0.2)
        c.lines([[(cx - size * 0.4 + i * size * 0.08, wy + size * (0.1 + 0.03 * (i % 3))),
                  (cx - size * 0.34 + i * size * 0.08, wy + size * (0.1 + 0.03 * (i % 3)))] for i in range(10)],
                max(1, size * 0.015), refl, 0.6)

    def pier(self, horizon):
        c = self.c
        w, h = self.w, self.h
        wood = P.mix(P.WOOD, P.SKIES[self.mood][0], 0.35)
        c.polygon([(w * 0.38, horizon + h * 0.05), (w * 0.5, horizon + h * 0.05), (w * 0.85, h), (w * 0.05, h)],
                  wood)
        for i in range(12):
            t = (i / 11.0) ** 1.6
            y = horizon + h * 0.05 + (h - horizon - h * 0.05) * t
            xl = w * 0.38 + (w * 0.05 - w * 0.38) * t
            xr = w * 0.5 + (w * 0.85 - w * 0.5) * t
            c.line([(xl, y), (xr, y)], max(1, h * 0.003 * (1 + 3 * t)), P.darker(wood, 0.35), 0.7)
        for t in (0.15, 0.45, 0.85):
            y = horizon + h * 0.05 + (h - horizon - h * 0.05) * t
            xl = w * 0.38 + (w * 0.05 - w * 0.38) * t
            pw = w * 0.008 * (1 + 3 * t)
            c.rect((xl - pw, y - h * 0.08 * (0.3 + t), xl + pw, y), P.darker(wood, 0.5))
            lamp_y = y - h * 0.08 * (0.3 + t)
            c.glow(xl, lamp_y, h * 0.05 * (0.5 + t), P.GOLD, 0.8 if self.mood in ("night", "rain", "dusk") else 0.4)
            c.circle(xl, lamp_y, pw * 1.6, P.GOLD)

    def town(self, horizon):
        c = self.c
        w, h = self.w, self.h
        x = w * 0.05
        cols = [P.CREAM, P.ROSE, P.FOAM, P.SAND, P.lighter(P.SEA, 0.4)]
        while x < w * 0.95:
            bw = self.rng.uniform(0.07, 0.12) * w
            bh = self.rng.uniform(0.06, 0.12) * h
            col = P.mix(self.rng.choice(cols), P.SKIES[self.mood][0], 0.35)
            c.rect((x, horizon - bh, x + bw, horizon + h * 0.01), col)
            c.polygon([(x - bw * 0.08, horizon - bh), (x + bw / 2, horizon - bh - bh * 0.45),
                       (x + bw * 1.08, horizon - bh)], P.mix(P.CORAL, P.SKIES[self.mood][0], 0.3))
            c.rect((x + bw * 0.35, horizon - bh * 0.55, x + bw * 0.65, horizon - bh * 0.25),
                   P.GOLD if self.mood in ("night", "dusk", "rain", "storm") else P.STEEL)
            x += bw + self.rng.uniform(0.01, 0.04) * w

    def rain(self, amount=1.0):
        segs = []
        n = int(self.w * self.h / 1600 * amount)
        L = self.h * 0.05
        for _ in range(n):
            x = self.rng.uniform(-0.1, 1.1) * self.w
            y = self.rng.uniform(0, 1) * self.h
            segs.append([(x, y), (x - L * 0.25, y + L)])
        self.c.lines(segs, max(1.0, self.h / 900), P.FOAM, 0.35)

    def lightning(self):
        c = self.c
        x = self.w * self.rng.uniform(0.3, 0.6)
        pts = [(x, 0)]
        y = 0
        while y < self.h * 0.45:
            y += self.h * self.rng.uniform(0.05, 0.09)
            x += self.w * self.rng.uniform(-0.06, 0.06)
            pts.append((x, y))
        c.line(pts, max(2, self.w * 0.008), P.WHITE, 0.9)
        c.glow(pts[-1][0], pts[-1][1] * 0.5, self.h * 0.3, P.FOAM, 0.25)

    def cave_frame(self):
        """Dark rock all round with a rounded mouth that looks out to sea."""
        c = self.c
        w, h = self.w, self.h
        rock = P.mix(P.INK, P.SKIES[self.mood][0], 0.2)
        frame = c.layer()
        frame.rect((0, 0, w, h), rock)
        mouth = (w * 0.14, h * 0.14, w * 0.86, h * 1.25)
        frame.ellipse((mouth[0] - w * 0.04, mouth[1] - h * 0.03, mouth[2] + w * 0.04, mouth[3]), P.lighter(rock, 0.12))
        frame.ellipse(mouth, None)
        for k in range(5):
            x = w * (0.2 + 0.15 * k)
            frame.polygon([(x - w * 0.03, h * 0.1), (x + w * 0.03, h * 0.1), (x, h * (0.2 + 0.04 * (k % 2)))], rock)
        c.over(frame)
        c.polygon([(0, h * 0.9), (w * 0.3, h * 0.84), (w * 0.7, h * 0.86), (w, h * 0.9), (w, h), (0, h)],
                  P.darker(rock, 0.3))
        c.glow(w * 0.5, h * 0.6, w * 0.4, P.FOAM, 0.12)

    def figure(self, cx, base_y, size, col):
        c = self.c
        c.polygon([(cx - size * 0.16, base_y - size * 0.55), (cx + size * 0.16, base_y - size * 0.55),
                   (cx + size * 0.26, base_y), (cx - size * 0.26, base_y)], col)
        c.circle(cx, base_y - size * 0.68, size * 0.16, col)

    def ripples(self, cx, cy, r):
        for k in range(4):
            rr = r * (0.4 + k * 0.3)
            self.c.ring(cx, cy, rr, max(1, r * 0.03), P.FOAM, 0.5 - k * 0.1)

    def vignette(self, strength=0.35):
        c = self.c
        g = c.full([(0, 0, 0, 0), (0, 0, 0, 0), (0, 0, 0, int(255 * strength))], direction="r")
        c.img.alpha_composite(g)

    def outdoor(self):
        w, h = self.w, self.h
        portrait = h > w
        horizon = h * (0.58 if not portrait else 0.56)
        if self.has("cave"):
            horizon = h * 0.52
        self.sky(horizon)
        if self.lightning_bolt and (self.mood == "storm" or self.has("thunder", "lightning")):
            self.lightning()
        self.far_islands(horizon)
        self.sea(horizon)
        lit = self.mood not in ("dark",) and not self.has("dark", "death")
        subjects = ("town", "rumour", "harbour", "harbor", "street", "lighthouse", "light", "keeper", "seventh",
                    "island", "truth", "cliff", "ferry", "ship", "boat", "star", "pier", "dock", "cave", "beach",
                    "shore", "ebb", "low")
        if not self.has(*subjects):
            self.words.append(DEFAULT_SUBJECTS[seed_of(self.name) % len(DEFAULT_SUBJECTS)])
        if self.has("town", "rumour", "harbour", "harbor", "street"):
            self.town(horizon + h * 0.005)
        if self.has("lighthouse", "light", "keeper", "seventh", "island", "truth", "cliff") and not self.has("cave"):
            side = 1 if seed_of(self.name) % 2 else -1
            top = horizon - h * (0.16 if portrait else 0.12)
            summit = self.cliff(horizon, side, top)
            if not self.has("cliff") or self.has("lighthouse", "light", "keeper"):
                self.lighthouse(summit[0], summit[1] + h * 0.01, h * (0.26 if portrait else 0.34), lit)
            if self.has("cliff", "path") and self.has("death", "fall", "storm"):
                self.c.line([(summit[0] - side * w * 0.05, summit[1] + h * 0.02),
                             (summit[0] - side * w * 0.25, summit[1] + h * 0.12)], max(2, w * 0.01), P.SAND, 0.7)
        if self.has("ferry", "ship", "boat", "arrival", "star") and not self.has("cave"):
            self.boat(w * (0.36 if not portrait else 0.42), horizon + h * 0.12, min(w, h) * 0.42, lit)
        if self.has("pier", "harbour", "harbor", "dock"):
            self.pier(horizon)
        if self.has("beach", "shore", "ebb", "low"):
            self.c.polygon([(0, h * 0.82), (w * 0.4, h * 0.78), (w, h * 0.85), (w, h), (0, h)], P.mix(P.SAND, P.SKIES[self.mood][0], 0.3))
        if self.has("voices", "below", "tide", "high"):
            self.ripples(w * 0.5, horizon + (h - horizon) * 0.45, min(w, h) * 0.25)
        if self.has("raincoat", "child", "girl"):
            self.figure(w * 0.6, h * 0.9, h * 0.18, P.AMBER)
        if self.has("cave"):
            self.cave_frame()
        if self.mood in ("rain", "storm") or self.has("rain"):
            self.rain(1.0 if self.mood == "storm" else 0.7)
        if self.mood == "dream":
            self.dream_overlay()
        self.vignette(0.4 if self.mood in ("night", "storm", "dark") else 0.2)

    def dream_overlay(self):
        pts = [(self.rng.uniform(0, self.w), self.rng.uniform(0, self.h), self.rng.uniform(0.004, 0.012) * self.w)
               for _ in range(40)]
        self.c.dots(pts, P.lighter(P.LAVENDER, 0.5), 0.5, blur=1.5)
        self.c.rect((0, 0, self.w, self.h), self.c.full([(255, 230, 255, 40), (0, 0, 0, 0), (255, 200, 230, 60)]))

    # -- indoor ----------------------------------------------------------------
    def window(self, box):
        c = self.c
        x0, y0, x1, y1 = box
        inner = Scene(self.name + "#window", int(x1 - x0), int(y1 - y0), mood=self.mood, ss=1, kind="outdoor",
                      words=[w for w in self.words if w not in INDOOR] + ["sea", "lighthouse"])
        inner.outdoor()
        img = inner.c.finish().resize((int((x1 - x0) * c.ss), int((y1 - y0) * c.ss)))
        frame = P.darker(P.WOOD, 0.2)
        c.rrect((x0 - 8, y0 - 8, x1 + 8, y1 + 8), 6, frame)
        c.paste(img, x0, y0)
        c.line([((x0 + x1) / 2, y0), ((x0 + x1) / 2, y1)], max(2, (x1 - x0) * 0.03), frame)
        c.line([(x0, (y0 + y1) / 2), (x1, (y0 + y1) / 2)], max(2, (x1 - x0) * 0.03), frame)
        if self.mood in ("storm", "rain"):
            c.rect(box, P.FOAM, 0.08)

    def indoor(self):
        c = self.c
        w, h = self.w, self.h
        night = self.mood in ("night", "storm", "rain", "dark", "dusk", "dream")
        if self.has("cafe", "kitchen"):
            wall = [P.mix(P.CREAM, P.CORAL, 0.15), P.mix(P.SAND, P.BROWN, 0.2)]
        elif self.has("police", "station", "office"):
            wall = [P.mix(P.FOAM, P.STEEL, 0.3), P.mix(P.STEEL, P.SLATE, 0.2)]
        else:
            wall = [P.mix(P.SLATE, P.STEEL, 0.3), P.mix(P.NAVY, P.SLATE, 0.5)]
        if night:
            wall = [P.mix(x, P.NIGHT, 0.35) for x in wall]
        floor_y = h * 0.72
        c.rect((0, 0, w, floor_y + 2), c.grad_box((0, 0, w, floor_y + 2), wall))
        floor = P.mix(P.WOOD, P.NIGHT, 0.35 if night else 0.1)
        c.rect((0, floor_y, w, h), c.grad_box((0, floor_y, w, h), [floor, P.darker(floor, 0.3)]))
        for i in range(1, 8):
            c.line([(w * i / 8 - w * 0.05, floor_y), (w * i / 8 - w * 0.2 + w * 0.1 * (i / 8), h)], max(1, h * 0.003),
                   P.darker(floor, 0.25), 0.6)
        s = min(w, h)
        ww, wh = s * 0.42, s * 0.36
        wx = w * (0.62 if w > h else 0.5) - ww / 2
        self.window((wx, h * 0.12, wx + ww, h * 0.12 + wh))
        if self.has("cafe", "kitchen"):
            self.cafe(floor_y)
        elif self.has("room", "lamp", "keeper", "keepers", "lighthouse"):
            self.lamp_room(floor_y)
        else:
            self.desk(floor_y)
        self.vignette(0.35 if night else 0.2)

    def cafe(self, floor_y):
        c = self.c
        w, h = self.w, self.h
        counter = P.mix(P.TEAL, P.NIGHT, 0.2)
        c.rect((0, floor_y - h * 0.16, w * 0.5, floor_y + h * 0.06), counter)
        c.rect((0, floor_y - h * 0.18, w * 0.52, floor_y - h * 0.15), P.lighter(P.WOOD, 0.15))
        for i, x in enumerate((0.1, 0.25, 0.4)):
            glyphs.draw(c, "cup", w * x, floor_y - h * 0.22, min(w, h) * 0.08, P.CREAM, P.mix(P.WOOD, P.NIGHT, 0.2))
        for x in (0.2, 0.45, 0.8):
            c.line([(w * x, 0), (w * x, h * 0.14)], max(1, h * 0.004), P.INK)
            c.pieslice((w * x - h * 0.05, h * 0.12, w * x + h * 0.05, h * 0.22), 180, 360, P.AMBER)
            c.glow(w * x, h * 0.2, h * 0.18, P.GOLD, 0.45)
        for x in (0.65, 0.85):
            c.ellipse((w * x - h * 0.08, floor_y - h * 0.09, w * x + h * 0.08, floor_y - h * 0.05), P.lighter(P.WOOD, 0.1))
            c.rect((w * x - h * 0.008, floor_y - h * 0.07, w * x + h * 0.008, floor_y + h * 0.08), P.darker(P.WOOD, 0.3))

    def lamp_room(self, floor_y):
        c = self.c
        w, h = self.w, self.h
        cx = w * (0.25 if w > h else 0.5)
        r = min(w, h) * 0.2
        c.glow(cx, floor_y - r * 1.4, r * 3.2, P.GOLD, 0.55)
        c.rect((cx - r * 0.3, floor_y - r * 0.6, cx + r * 0.3, floor_y + h * 0.04), P.INK)
        c.ellipse((cx - r, floor_y - r * 2.4, cx + r, floor_y - r * 0.5), P.lighter(P.GOLD, 0.3))
        for k in range(5):
            y = floor_y - r * 2.2 + k * r * 0.38
            c.line([(cx - r * 0.9, y), (cx + r * 0.9, y)], max(1, r * 0.04), P.AMBER, 0.8)
        c.rect((cx - r * 0.1, floor_y - r * 2.6, cx + r * 0.1, floor_y - r * 2.35), P.INK)
        if self.has("radio", "static"):
            self.desk(floor_y, only_radio=True)

    def desk(self, floor_y, only_radio=False):
        c = self.c
        w, h = self.w, self.h
        x0, x1 = (w * 0.52, w * 0.96) if only_radio else (w * 0.12, w * 0.88)
        top = floor_y - h * 0.1
        wood = P.mix(P.BROWN, P.NIGHT, 0.15)
        c.rect((x0, top, x1, top + h * 0.04), P.lighter(wood, 0.1))
        c.rect((x0 + w * 0.03, top + h * 0.04, x0 + w * 0.06, floor_y + h * 0.12), P.darker(wood, 0.2))
        c.rect((x1 - w * 0.06, top + h * 0.04, x1 - w * 0.03, floor_y + h * 0.12), P.darker(wood, 0.2))
        s = min(w, h) * 0.22
        things = ["radio"] if only_radio else [self.object_glyph(default="book"), "lamp"]
        for i, g in enumerate(things):
            cx = (x0 + x1) / 2 + (i - (len(things) - 1) / 2) * s * 1.4
            col = {"radio": P.WOOD, "lamp": P.AMBER, "book": P.CORAL}.get(g, P.CREAM)
            glyphs.draw(c, g, cx, top - s * 0.42, s, col, P.darker(col, 0.45))
            if g == "lamp":
                c.glow(cx, top - s * 0.5, s * 1.6, P.GOLD, 0.45)
            if g == "radio" and self.has("static", "radio", "voice"):
                for k in range(3):
                    c.arc((cx - s * (0.5 + k * 0.2), top - s * (1.3 + k * 0.2), cx + s * (0.5 + k * 0.2),
                           top - s * (0.3 - k * 0.2)), 220, 320, max(1, s * 0.03), P.FOAM)

    def object_glyph(self, default="star"):
        objects = [w for w in self.words if w in OBJECTS or w in ("log", "book", "diary", "static")]
        if objects:
            return glyphs.glyph_for_last(objects, default)
        return glyphs.glyph_for("_".join(self.words), default)

    # -- close-up of an object -------------------------------------------------
    def closeup(self, transparent=False):
        c = self.c
        w, h = self.w, self.h
        g = self.object_glyph()
        s = min(w, h) * 0.72
        col = {"book": P.CORAL, "radio": P.WOOD, "page": P.CREAM, "badge": P.AMBER, "feather": P.FOAM,
               "lamp": P.AMBER, "cup": P.CREAM, "key": P.GOLD, "phone": P.SLATE, "cat": P.INK,
               "raincoat": P.AMBER, "mail": P.CREAM}.get(g, P.SEA)
        if not transparent:
            night = self.mood in ("night", "storm", "rain", "dark", "dream")
            top = P.mix(P.WOOD, P.NIGHT, 0.4 if night else 0.1)
            c.rect((0, 0, w, h), c.full([P.lighter(top, 0.1), P.darker(top, 0.35)]))
            for i in range(9):
                y = h * (i + 0.5) / 9
                c.line([(0, y), (w, y + h * 0.01)], max(1, h * 0.004), P.darker(top, 0.25), 0.5)
            c.glow(w * 0.5, h * 0.45, max(w, h) * 0.6, P.GOLD, 0.3)
        else:
            c.circle(w / 2, h / 2, min(w, h) * 0.47, P.CREAM, 0.35)
        hole = P.darker(col, 0.5)
        c.shadow_of(lambda t: glyphs.draw(t, g, w / 2, h / 2, s, P.INK, None), offset=(0, s * 0.04),
                    blur=s * 0.03, opacity=0.4)
        if g == "page":
            hole = P.STEEL
        glyphs.draw(c, g, w / 2, h / 2, s, col, hole)
        if not transparent:
            self.vignette(0.3)

    def render(self, transparent=False):
        if self.kind == "object":
            self.closeup(transparent)
        elif self.kind == "indoor":
            self.indoor()
        else:
            self.outdoor()
        return self.c


def paint(name, w, h, mood=None, kind=None, transparent=False, ss=2):
    s = Scene(name, w, h, mood=mood, ss=ss, kind=kind)
    return s.render(transparent)
