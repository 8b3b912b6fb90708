"""Drawing on a supersampled canvas: shapes, gradients, text.

PIL draws without anti-aliasing, so a Canvas draws at `ss` times the asked
size and `finish()` scales it down. Coordinates are in output pixels (floats
are fine); every shape is drawn into a mask the size of its bounding box and
blended over what is there, so layers with transparency stack as expected.
"""
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

FONT_DIRS = [
    "/usr/share/fonts/truetype/open-sans",
    "/usr/share/fonts/truetype/roboto/unhinted",
]
FONT_FILES = {
    "bold": "OpenSans-Bold.ttf",
    "extrabold": "OpenSans-ExtraBold.ttf",
    "semibold": "OpenSans-Semibold.ttf",
    "regular": "OpenSans-Regular.ttf",
    "condensed": "RobotoCondensed-Bold.ttf",
}
_fonts = {}


def font(style, px):
    key = (style, int(px))
    if key not in _fonts:
        name = FONT_FILES[style]
        for d in FONT_DIRS:
            path = os.path.join(d, name)
            if os.path.exists(path):
                _fonts[key] = ImageFont.truetype(path, int(px))
                break
        else:
            raise SystemExit(f"artgen: font {name} is missing (install fonts-open-sans and fonts-roboto-unhinted)")
    return _fonts[key]


def rgba(c, opacity=1.0):
    a = c[3] if len(c) == 4 else 255
    return (c[0], c[1], c[2], int(round(a * opacity)))


def lerp_stops(stops, t):
    """Colour at t (0..1) of evenly spaced colour stops."""
    if len(stops) == 1:
        return tuple(stops[0])
    t = min(max(t, 0.0), 1.0) * (len(stops) - 1)
    i = min(int(t), len(stops) - 2)
    f = t - i
    a, b = stops[i], stops[i + 1]
    n = max(len(a), len(b))
    a = tuple(a) + ((255,) if len(a) < n else ())
    b = tuple(b) + ((255,) if len(b) < n else ())
    return tuple(int(round(a[k] + (b[k] - a[k]) * f)) for k in range(n))


def vgradient(w, h, stops):
    """An RGBA image w x h going through `stops` from top to bottom."""
    col = Image.new("RGBA", (1, max(h, 1)))
    col.putdata([rgba(lerp_stops(stops, y / max(h - 1, 1))) for y in range(max(h, 1))])
    return col.resize((max(w, 1), max(h, 1)), Image.NEAREST)


def hgradient(w, h, stops):
    row = Image.new("RGBA", (max(w, 1), 1))
    row.putdata([rgba(lerp_stops(stops, x / max(w - 1, 1))) for x in range(max(w, 1))])
    return row.resize((max(w, 1), max(h, 1)), Image.NEAREST)


def radial(w, h, stops):
    """Stops from the centre (t 0) to the corners of the inscribed ellipse (t 1)."""
    base = Image.radial_gradient("L").resize((max(w, 1), max(h, 1)), Image.BILINEAR)
    # radial_gradient is 0 in the middle and 255 at radius 128 of 256.
    lut = [rgba(lerp_stops(stops, min(v / 128.0, 1.0))) for v in range(256)]
    bands = [base.point([c[k] for c in lut]) for k in range(4)]
    out = Image.merge("RGBA", bands)
    return out


class Canvas:
    def __init__(self, w, h, ss=3, bg=None):
        self.w, self.h, self.ss = int(w), int(h), ss
        self.W, self.H = self.w * ss, self.h * ss
        if bg is None:
            self.img = Image.new("RGBA", (self.W, self.H), (0, 0, 0, 0))
        elif isinstance(bg, Image.Image):
            self.img = bg.convert("RGBA").resize((self.W, self.H), Image.BILINEAR)
        else:
            self.img = Image.new("RGBA", (self.W, self.H), rgba(bg))

    # -- low level ---------------------------------------------------------
    def S(self, v):
        return v * self.ss

    def _bbox(self, box, pad=2):
        x0, y0, x1, y1 = box
        x0, x1 = sorted((x0, x1))
        y0, y1 = sorted((y0, y1))
        x0 = max(int(math.floor(x0 * self.ss)) - pad, 0)
        y0 = max(int(math.floor(y0 * self.ss)) - pad, 0)
        x1 = min(int(math.ceil(x1 * self.ss)) + pad, self.W)
        y1 = min(int(math.ceil(y1 * self.ss)) + pad, self.H)
        return x0, y0, x1, y1

    def shape(self, box, drawer, fill, opacity=1.0, blur=0.0):
        """Runs drawer(draw, tx) on a mask covering `box` (output px); tx maps
        output-px points to the mask's pixels. Fills the mask with `fill`:
        a colour, or an RGBA image the size of the whole canvas (a gradient)."""
        pad = 2 + int(blur * self.ss * 3)
        x0, y0, x1, y1 = self._bbox(box, pad)
        if x1 <= x0 or y1 <= y0:
            return
        m = Image.new("L", (x1 - x0, y1 - y0), 0)
        d = ImageDraw.Draw(m)
        ss = self.ss

        def tx(*pts):
            out = []
            for p in pts:
                out.append((p[0] * ss - x0, p[1] * ss - y0))
            return out

        drawer(d, tx)
        if blur > 0:
            m = m.filter(ImageFilter.GaussianBlur(blur * ss))
        self.paint_mask(m, (x0, y0), fill, opacity)

    def paint_mask(self, m, at, fill, opacity=1.0):
        x0, y0 = at
        if fill is None:
            # No fill: cut the shape out of what is there.
            region = self.img.crop((x0, y0, x0 + m.width, y0 + m.height))
            if opacity < 1.0:
                m = m.point(lambda v: int(v * opacity))
            a = ImageChops.multiply(region.getchannel("A"), ImageChops.invert(m))
            region.putalpha(a)
            self.img.paste(region, (x0, y0))
            return
        if isinstance(fill, Image.Image):
            layer = fill.crop((x0, y0, x0 + m.width, y0 + m.height)).copy()
            a = ImageChops.multiply(layer.getchannel("A"), m)
            if opacity < 1.0:
                a = a.point(lambda v: int(v * opacity))
            layer.putalpha(a)
        else:
            c = rgba(fill, opacity)
            layer = Image.new("RGBA", m.size, (c[0], c[1], c[2], 255))
            if c[3] < 255:
                m = m.point(lambda v, k=c[3]: v * k // 255)
            layer.putalpha(m)
        self.img.alpha_composite(layer, (x0, y0))

    def full(self, stops=None, image=None, direction="v"):
        """A gradient image the size of the canvas, for use as a fill."""
        if image is not None:
            return image.convert("RGBA").resize((self.W, self.H), Image.BILINEAR)
        if direction == "v":
            return vgradient(self.W, self.H, stops)
        if direction == "h":
            return hgradient(self.W, self.H, stops)
        return radial(self.W, self.H, stops)

    def grad_box(self, box, stops, direction="v"):
        """A gradient laid over `box` only, as a full-canvas fill image."""
        x0, y0, x1, y1 = [int(v * self.ss) for v in box]
        w, h = max(x1 - x0, 1), max(y1 - y0, 1)
        g = vgradient(w, h, stops) if direction == "v" else (hgradient(w, h, stops) if direction == "h" else radial(w, h, stops))
        out = Image.new("RGBA", (self.W, self.H), (0, 0, 0, 0))
        out.paste(g, (x0, y0))
        return out

    # -- shapes ------------------------------------------------------------
    def rect(self, box, fill, opacity=1.0, blur=0.0):
        self.shape(box, lambda d, tx: d.rectangle(tx(box[:2], box[2:]), fill=255), fill, opacity, blur)

    def rrect(self, box, r, fill, opacity=1.0, blur=0.0, outline=None, width=0):
        def draw(d, tx):
            (a, b) = tx(box[:2], box[2:])
            rr = max(0, min(r * self.ss, (b[0] - a[0]) / 2, (b[1] - a[1]) / 2))
            d.rounded_rectangle([a, b], radius=rr, fill=255)
        self.shape(box, draw, fill, opacity, blur)

    def ring_rrect(self, box, r, width, fill, opacity=1.0):
        """The outline of a rounded rectangle, `width` px thick, inside box."""
        def draw(d, tx):
            (a, b) = tx(box[:2], box[2:])
            rr = max(0, min(r * self.ss, (b[0] - a[0]) / 2, (b[1] - a[1]) / 2))
            d.rounded_rectangle([a, b], radius=rr, fill=255)
            wv = width * self.ss
            inner = [(a[0] + wv, a[1] + wv), (b[0] - wv, b[1] - wv)]
            if inner[1][0] > inner[0][0] and inner[1][1] > inner[0][1]:
                d.rounded_rectangle(inner, radius=max(rr - wv, 0), fill=0)
        self.shape(box, draw, fill, opacity)

    def ellipse(self, box, fill, opacity=1.0, blur=0.0):
        self.shape(box, lambda d, tx: d.ellipse(tx(box[:2], box[2:]), fill=255), fill, opacity, blur)

    def circle(self, cx, cy, r, fill, opacity=1.0, blur=0.0):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, opacity, blur)

    def ring(self, cx, cy, r, width, fill, opacity=1.0):
        box = (cx - r, cy - r, cx + r, cy + r)

        def draw(d, tx):
            d.ellipse(tx(box[:2], box[2:]), fill=255)
            w = width
            d.ellipse(tx((cx - r + w, cy - r + w), (cx + r - w, cy + r - w)), fill=0)
        self.shape(box, draw, fill, opacity)

    def polygon(self, pts, fill, opacity=1.0, blur=0.0):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        box = (min(xs), min(ys), max(xs), max(ys))
        self.shape(box, lambda d, tx: d.polygon(tx(*pts), fill=255), fill, opacity, blur)

    def polygons(self, polys, fill, opacity=1.0, blur=0.0):
        """Several polygons in one mask (they do not darken where they overlap)."""
        xs = [p[0] for poly in polys for p in poly]
        ys = [p[1] for poly in polys for p in poly]
        if not xs:
            return
        box = (min(xs), min(ys), max(xs), max(ys))

        def draw(d, tx):
            for poly in polys:
                d.polygon(tx(*poly), fill=255)
        self.shape(box, draw, fill, opacity, blur)

    def line(self, pts, width, fill, opacity=1.0, round_caps=True, blur=0.0):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        hw = width / 2 + 1
        box = (min(xs) - hw, min(ys) - hw, max(xs) + hw, max(ys) + hw)

        def draw(d, tx):
            t = tx(*pts)
            wv = max(int(round(width * self.ss)), 1)
            d.line(t, fill=255, width=wv, joint="curve")
            if round_caps:
                for p in (t[0], t[-1]):
                    d.ellipse((p[0] - wv / 2, p[1] - wv / 2, p[0] + wv / 2, p[1] + wv / 2), fill=255)
        self.shape(box, draw, fill, opacity, blur)

    def lines(self, segs, width, fill, opacity=1.0, blur=0.0):
        """Many straight strokes in one mask (rain, hatching)."""
        xs = [p[0] for s in segs for p in s]
        ys = [p[1] for s in segs for p in s]
        if not xs:
            return
        box = (min(xs) - width, min(ys) - width, max(xs) + width, max(ys) + width)

        def draw(d, tx):
            wv = max(int(round(width * self.ss)), 1)
            for s in segs:
                d.line(tx(*s), fill=255, width=wv)
        self.shape(box, draw, fill, opacity, blur)

    def dots(self, pts, fill, opacity=1.0, blur=0.0):
        """Many small circles (x, y, r) in one mask (stars, bubbles)."""
        if not pts:
            return
        box = (min(p[0] - p[2] for p in pts), min(p[1] - p[2] for p in pts),
               max(p[0] + p[2] for p in pts), max(p[1] + p[2] for p in pts))

        def draw(d, tx):
            for x, y, r in pts:
                a, b = tx((x - r, y - r), (x + r, y + r))
                d.ellipse([a, b], fill=255)
        self.shape(box, draw, fill, opacity, blur)

    def arc(self, box, start, end, width, fill, opacity=1.0):
        def draw(d, tx):
            d.arc(tx(box[:2], box[2:]), start, end, fill=255, width=max(int(width * self.ss), 1))
        self.shape(box, draw, fill, opacity)

    def pieslice(self, box, start, end, fill, opacity=1.0, blur=0.0):
        self.shape(box, lambda d, tx: d.pieslice(tx(box[:2], box[2:]), start, end, fill=255), fill, opacity, blur)

    def glow(self, cx, cy, r, color, opacity=0.6):
        """A soft round light: a radial falloff from `color` to nothing."""
        box = (cx - r, cy - r, cx + r, cy + r)
        x0, y0, x1, y1 = self._bbox(box, 0)
        if x1 <= x0 or y1 <= y0:
            return
        size = int(2 * r * self.ss)
        if size < 2:
            return
        g = Image.radial_gradient("L").resize((size, size), Image.BILINEAR)
        m = g.point(lambda v: int(max(0.0, 1.0 - v / 128.0) ** 1.6 * 255 * opacity))
        ox, oy = int((cx - r) * self.ss), int((cy - r) * self.ss)
        layer = Image.new("RGBA", (size, size), rgba(color))
        layer.putalpha(m)
        self.blend(layer, ox, oy)

    def blend(self, layer, ox, oy):
        """Blends an RGBA layer at supersampled px ox, oy, clipped to the canvas."""
        sx, sy = max(-ox, 0), max(-oy, 0)
        ex, ey = min(layer.width, self.W - ox), min(layer.height, self.H - oy)
        if ex <= sx or ey <= sy:
            return
        part = layer.crop((sx, sy, ex, ey))
        self.img.alpha_composite(part, (ox + sx, oy + sy))

    def text(self, s, cx, cy, px, fill, style="bold", opacity=1.0, anchor="mm"):
        f = font(style, px * self.ss)
        d0 = ImageDraw.Draw(Image.new("L", (1, 1)))
        bx = d0.textbbox((0, 0), s, font=f, anchor=anchor)
        box = (cx + bx[0] / self.ss, cy + bx[1] / self.ss, cx + bx[2] / self.ss, cy + bx[3] / self.ss)

        def draw(d, tx):
            (p,) = tx((cx, cy))
            d.text(p, s, font=f, fill=255, anchor=anchor)
        self.shape(box, draw, fill, opacity)

    def shadow_of(self, drawfn, offset=(0, 4), blur=6, opacity=0.35, color=(0, 0, 0)):
        """Draws what `drawfn(canvas)` draws as a blurred shadow below it."""
        tmp = Canvas(self.w, self.h, self.ss)
        drawfn(tmp)
        a = tmp.img.getchannel("A").filter(ImageFilter.GaussianBlur(blur * self.ss))
        a = a.point(lambda v: int(v * opacity))
        layer = Image.new("RGBA", a.size, rgba(color))
        layer.putalpha(a)
        self.blend(layer, int(offset[0] * self.ss), int(offset[1] * self.ss))

    def clip_to(self, mask_fn):
        """Keeps only what lies inside the shape mask_fn(canvas) draws."""
        tmp = Canvas(self.w, self.h, self.ss)
        mask_fn(tmp)
        a = ImageChops.multiply(self.img.getchannel("A"), tmp.img.getchannel("A"))
        self.img.putalpha(a)

    def layer(self):
        """An empty canvas of the same size, to build a shape with cut-outs."""
        return Canvas(self.w, self.h, self.ss)

    def over(self, layer, opacity=1.0):
        """Blends a layer made by `layer()` over this canvas."""
        img = layer.img
        if opacity < 1.0:
            img = img.copy()
            img.putalpha(img.getchannel("A").point(lambda v: int(v * opacity)))
        self.img.alpha_composite(img)

    def paste(self, img, x, y):
        """Blends an RGBA image (already at supersampled scale) at output px x, y."""
        self.blend(img, int(x * self.ss), int(y * self.ss))

    def finish(self, mode="RGBA"):
        out = self.img.resize((self.w, self.h), Image.LANCZOS)
        return out.convert(mode) if mode != "RGBA" else out


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts
