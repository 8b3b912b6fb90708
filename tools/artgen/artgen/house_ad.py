"""The house video: the short clip the desktop ads provider plays as a
rewarded video (HouseAd/ in the resources).

It writes the clip's sprite atlas (HouseAd/HouseAdAtlas), its key-framed
layers (HouseAd/HouseAdClip.json, read by the engine's house video player)
and its 20-second tune (Sounds/video_house_ad.ogg, listed in the audio
controller by sounds.py). The clip's words are string-table codes (the
HOUSE_AD_* rows of LanguageKOR.csv), so the video speaks the player's
language; the pictures carry no text.
"""
import json
import math
import os
import random

from PIL import Image, ImageDraw, ImageFilter

from . import packer
from . import paint as P
from . import synth as S

FOLDER = "HouseAd"
ATLAS = "HouseAdAtlas"
SOUND = "video_house_ad"
DURATION = 20.0
SS = 2  # supersampling of the drawings

NIGHT = [(9, 18, 38), (22, 40, 74), (58, 64, 104)]
GOLD = (255, 200, 87)
INK = (27, 42, 65)


def _canvas(w, h):
    return Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))


def _done(img, w, h):
    return img.resize((w, h), Image.LANCZOS)


def sky():
    w, h = 540, 960
    img = P.vgradient(w * SS, h * SS, NIGHT)
    d = ImageDraw.Draw(img)
    rnd = random.Random("house-sky")
    for _ in range(140):
        x, y = rnd.uniform(0, w * SS), rnd.uniform(0, h * SS * 0.62)
        r = rnd.choice((1.0, 1.4, 2.0)) * SS
        a = rnd.randint(120, 255)
        d.ellipse((x - r, y - r, x + r, y + r), fill=(255, 255, 255, a))
    return _done(img, w, h)


def moon():
    w = h = 220
    img = _canvas(w, h)
    glow = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(glow).ellipse((10 * SS, 10 * SS, 210 * SS, 210 * SS), fill=(255, 236, 190, 90))
    img.alpha_composite(glow.filter(ImageFilter.GaussianBlur(14 * SS)))
    d = ImageDraw.Draw(img)
    d.ellipse((50 * SS, 50 * SS, 170 * SS, 170 * SS), fill=(255, 244, 214, 255))
    d.ellipse((84 * SS, 36 * SS, 196 * SS, 150 * SS), fill=(0, 0, 0, 0))
    return _done(img, w, h)


def sea():
    w, h = 1080, 560
    img = P.vgradient(w * SS, h * SS, [(20, 44, 84), (9, 22, 44)])
    d = ImageDraw.Draw(img)
    rnd = random.Random("house-sea")
    for row in range(14):
        y = (20 + row * 38) * SS
        for _ in range(6 + row):
            x = rnd.uniform(0, w) * SS
            ln = rnd.uniform(40, 140) * SS
            d.rounded_rectangle((x, y, x + ln, y + 4 * SS), radius=2 * SS, fill=(120, 160, 210, 70 + row * 6))
    return _done(img, w, h)


def lighthouse():
    w, h = 240, 620
    img = _canvas(w, h)
    d = ImageDraw.Draw(img)
    s = SS
    # rock
    d.ellipse((0, 540 * s, 240 * s, 660 * s), fill=(30, 38, 56, 255))
    # tower with red bands
    d.polygon([(80 * s, 560 * s), (160 * s, 560 * s), (140 * s, 170 * s), (100 * s, 170 * s)], fill=(240, 236, 226, 255))
    for y0 in (250, 380, 500):
        t0 = (y0 - 170) / 390.0
        t1 = (y0 + 50 - 170) / 390.0
        xl0, xr0 = 100 - 20 * t0, 140 + 20 * t0
        xl1, xr1 = 100 - 20 * t1, 140 + 20 * t1
        d.polygon([(xl0 * s, y0 * s), (xr0 * s, y0 * s), (xr1 * s, (y0 + 50) * s), (xl1 * s, (y0 + 50) * s)], fill=(214, 76, 70, 255))
    # lamp room
    d.rectangle((92 * s, 120 * s, 148 * s, 170 * s), fill=(40, 50, 72, 255))
    d.rectangle((100 * s, 126 * s, 140 * s, 166 * s), fill=GOLD + (255,))
    d.polygon([(86 * s, 120 * s), (154 * s, 120 * s), (120 * s, 84 * s)], fill=(214, 76, 70, 255))
    d.rectangle((82 * s, 168 * s, 158 * s, 178 * s), fill=(40, 50, 72, 255))
    return _done(img, w, h)


def beam():
    w, h = 900, 260
    img = _canvas(w, h)
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    d.polygon([(0, 110 * SS), (0, 150 * SS), (w * SS, 260 * SS), (w * SS, 0)], fill=(255, 236, 170, 120))
    layer = layer.filter(ImageFilter.GaussianBlur(10 * SS))
    fade = P.hgradient(w * SS, h * SS, [(255, 255, 255, 255), (255, 255, 255, 0)]).split()[3]
    a = Image.composite(layer.split()[3], Image.new("L", layer.size, 0), fade)
    layer.putalpha(a)
    img.alpha_composite(layer)
    return _done(img, w, h)


def ferry():
    w, h = 420, 170
    img = _canvas(w, h)
    d = ImageDraw.Draw(img)
    s = SS
    d.polygon([(10 * s, 110 * s), (410 * s, 110 * s), (370 * s, 165 * s), (50 * s, 165 * s)], fill=(30, 34, 48, 255))
    d.rectangle((10 * s, 104 * s, 410 * s, 114 * s), fill=(214, 76, 70, 255))
    d.rounded_rectangle((90 * s, 56 * s, 330 * s, 106 * s), radius=6 * s, fill=(236, 230, 214, 255))
    d.rounded_rectangle((140 * s, 22 * s, 280 * s, 60 * s), radius=6 * s, fill=(236, 230, 214, 255))
    d.rectangle((250 * s, 0, 276 * s, 26 * s), fill=(214, 76, 70, 255))
    for i in range(6):
        x = 110 + i * 36
        d.ellipse((x * s, 72 * s, (x + 16) * s, 88 * s), fill=GOLD + (255,))
    return _done(img, w, h)


def phone():
    w, h = 580, 1000
    img = _canvas(w, h)
    d = ImageDraw.Draw(img)
    s = SS
    shadow = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(shadow).rounded_rectangle((20 * s, 30 * s, 560 * s, 990 * s), radius=70 * s, fill=(0, 0, 0, 120))
    img.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(12 * s)))
    d.rounded_rectangle((20 * s, 10 * s, 560 * s, 970 * s), radius=70 * s, fill=(24, 28, 40, 255))
    screen = P.vgradient((500) * s, (900) * s, [(245, 240, 232), (230, 236, 246)])
    mask = Image.new("L", screen.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, 500 * s, 900 * s), radius=50 * s, fill=255)
    img.paste(screen, (40 * s, 40 * s), mask)
    d.rounded_rectangle((210 * s, 56 * s, 370 * s, 76 * s), radius=10 * s, fill=(24, 28, 40, 255))
    # the chat's title bar
    d.rectangle((40 * s, 100 * s, 540 * s, 104 * s), fill=(210, 216, 228, 255))
    d.ellipse((70 * s, 118 * s, 130 * s, 178 * s), fill=(86, 128, 200, 255))
    d.rounded_rectangle((146 * s, 130 * s, 330 * s, 150 * s), radius=10 * s, fill=(60, 72, 96, 255))
    d.rounded_rectangle((146 * s, 158 * s, 260 * s, 170 * s), radius=6 * s, fill=(150, 160, 180, 255))
    return _done(img, w, h)


def bubble(right):
    w, h = 400, 120
    img = _canvas(w, h)
    d = ImageDraw.Draw(img)
    s = SS
    fill = (255, 200, 87, 255) if right else (255, 255, 255, 255)
    line = (120, 84, 20, 255) if right else (150, 160, 180, 255)
    d.rounded_rectangle((4 * s, 4 * s, 396 * s, 116 * s), radius=40 * s, fill=(0, 0, 0, 40))
    d.rounded_rectangle((0, 0, 392 * s, 110 * s), radius=40 * s, fill=fill)
    d.rounded_rectangle((36 * s, 34 * s, 330 * s, 50 * s), radius=8 * s, fill=line)
    d.rounded_rectangle((36 * s, 64 * s, 250 * s, 80 * s), radius=8 * s, fill=line)
    return _done(img, w, h)


def badge():
    w = h = 300
    img = _canvas(w, h)
    s = SS
    glow = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(glow).ellipse((20 * s, 20 * s, 280 * s, 280 * s), fill=GOLD + (150,))
    img.alpha_composite(glow.filter(ImageFilter.GaussianBlur(18 * s)))
    d = ImageDraw.Draw(img)
    d.ellipse((40 * s, 40 * s, 260 * s, 260 * s), fill=(24, 36, 64, 255), outline=GOLD + (255,), width=8 * s)
    # a speech bubble with a star: the game's mark
    d.rounded_rectangle((86 * s, 92 * s, 214 * s, 188 * s), radius=30 * s, fill=(255, 255, 255, 255))
    d.polygon([(110 * s, 184 * s), (104 * s, 214 * s), (140 * s, 186 * s)], fill=(255, 255, 255, 255))
    pts = P.star_points(150 * s, 140 * s, 34 * s, 15 * s)
    d.polygon(pts, fill=GOLD + (255,))
    return _done(img, w, h)


def close_button():
    w = h = 112
    img = _canvas(w, h)
    d = ImageDraw.Draw(img)
    s = SS
    d.ellipse((4 * s, 4 * s, 108 * s, 108 * s), fill=(0, 0, 0, 150), outline=(255, 255, 255, 220), width=4 * s)
    d.line((38 * s, 38 * s, 74 * s, 74 * s), fill=(255, 255, 255, 255), width=8 * s)
    d.line((74 * s, 38 * s, 38 * s, 74 * s), fill=(255, 255, 255, 255), width=8 * s)
    return _done(img, w, h)


def white():
    return Image.new("RGBA", (8, 8), (255, 255, 255, 255))


SPRITES = {
    "ha_sky": sky, "ha_moon": moon, "ha_sea": sea, "ha_lighthouse": lighthouse, "ha_beam": beam,
    "ha_ferry": ferry, "ha_phone": phone, "ha_bubble_l": lambda: bubble(False),
    "ha_bubble_r": lambda: bubble(True), "ha_badge": badge, "ha_close": close_button, "ha_white": white,
}


def write_atlas(out_dir):
    images = {name: make() for name, make in sorted(SPRITES.items())}
    res = packer.pack([(n, im.width, im.height) for n, im in images.items()], 2)
    if not res:
        raise SystemExit("artgen: the house video's atlas does not fit one page")
    pw, ph, places = res
    page = Image.new("RGBA", (pw, ph), (0, 0, 0, 0))
    entries = []
    for name in sorted(images):
        im = images[name]
        x, y = places[name]
        page.paste(im, (x, y))
        entries.append({"name": name, "rect": [x, y, im.width, im.height], "pivot": [0.5, 0.5]})
    page.save(os.path.join(out_dir, ATLAS + ".png"), optimize=True)
    lines = ",\n".join("    " + json.dumps(e) for e in entries)
    with open(os.path.join(out_dir, ATLAS + ".json"), "w", encoding="utf-8") as f:
        f.write('{\n  "name": %s,\n  "texture": %s,\n  "sprites": [\n%s\n  ]\n}\n' % (
            json.dumps(ATLAS), json.dumps(ATLAS + ".png"), lines))
    return len(entries), (pw, ph)


def clip():
    """The layers, back to front; positions are centres on the 1080 x 1920
    stage with y up."""
    def key(t, **kw):
        k = {"t": t}
        for name, v in kw.items():
            k[name] = v
        return k
    L = []
    L.append({"name": "Sky", "sprite": "ha_sky", "size": [1080, 1920],
              "keys": [key(0, pos=[540, 960], scale=1.0), key(20, scale=1.08)]})
    L.append({"name": "Moon", "sprite": "ha_moon", "size": [220, 220],
              "keys": [key(0, pos=[900, 1700], scale=0.62), key(20, pos=[860, 1716])]})
    L.append({"name": "Beam", "sprite": "ha_beam", "size": [900, 260],
              "keys": [key(0, pos=[690, 880], alpha=0.0), key(1.5, alpha=0.9, ease="OutCubic"),
                       key(3.5, alpha=0.35), key(5.5, alpha=0.9), key(7.5, alpha=0.35), key(9.5, alpha=0.9),
                       key(11.5, alpha=0.35), key(13.5, alpha=0.9), key(16, alpha=0.35), key(20, alpha=0.8)]})
    L.append({"name": "Lighthouse", "sprite": "ha_lighthouse", "size": [240, 620],
              "keys": [key(0, pos=[230, 700])]})
    L.append({"name": "Sea", "sprite": "ha_sea", "size": [1080, 560], "keys": [key(0, pos=[540, 280])]})
    L.append({"name": "Ferry", "sprite": "ha_ferry", "size": [420, 170],
              "keys": [key(0, pos=[-260, 470]), key(20, pos=[1340, 500])]})
    L.append({"name": "Line1", "text": 9150, "fontSize": 84, "size": [980, 260], "until": 6.2,
              "keys": [key(0.6, pos=[540, 1380], alpha=0.0), key(1.6, pos=[540, 1420], alpha=1.0, ease="OutCubic"),
                       key(5.4, alpha=1.0), key(6.2, alpha=0.0)]})
    L.append({"name": "Phone", "sprite": "ha_phone", "size": [580, 1000], "until": 14.2,
              "keys": [key(5.6, pos=[540, -560]), key(7.0, pos=[540, 900], ease="OutBack"),
                       key(12.8, pos=[540, 900]), key(14.2, pos=[540, -560], ease="InCubic")]})
    bubbles = [("ha_bubble_l", 420, 1120, 7.4), ("ha_bubble_r", 660, 960, 8.6), ("ha_bubble_l", 420, 800, 9.8),
               ("ha_bubble_r", 660, 640, 11.0)]
    for i, (sprite, x, y, t) in enumerate(bubbles):
        L.append({"name": "Bubble%d" % (i + 1), "sprite": sprite, "size": [400, 120], "until": 12.8,
                  "keys": [key(t, pos=[x, y - 30], alpha=0.0, scale=0.8),
                           key(t + 0.35, pos=[x, y], alpha=1.0, scale=1.0, ease="OutBack")]})
    L.append({"name": "Line2", "text": 9151, "fontSize": 64, "size": [980, 260], "until": 13.0,
              "keys": [key(7.2, pos=[540, 1530], alpha=0.0), key(8.0, alpha=1.0, ease="OutCubic"),
                       key(12.4, alpha=1.0), key(13.0, alpha=0.0)]})
    L.append({"name": "Badge", "sprite": "ha_badge", "size": [300, 300],
              "keys": [key(14.0, pos=[540, 1450], scale=0.0, alpha=0.0),
                       key(14.8, scale=1.0, alpha=1.0, ease="OutBack"), key(20, scale=1.06)]})
    L.append({"name": "Line3", "text": 9152, "fontSize": 72, "size": [980, 260],
              "keys": [key(15.0, pos=[540, 1230], alpha=0.0), key(15.8, alpha=1.0, ease="OutCubic")]})
    L.append({"name": "Line4", "text": 9153, "fontSize": 56, "size": [1000, 160], "color": "#FFC857FF",
              "keys": [key(17.0, pos=[540, 1070], alpha=0.0), key(17.8, alpha=1.0, ease="OutCubic")]})
    return {"duration": DURATION, "atlas": FOLDER + "/" + ATLAS, "sound": SOUND, "background": "#0A1626",
            "closeSprite": "ha_close", "barSprite": "ha_white",
            "texts": {"rewardIn": 9140, "rewardEarned": 9141}, "layers": L}


def write_clip(out_dir):
    data = clip()
    with open(os.path.join(out_dir, "HouseAdClip.json"), "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    return len(data["layers"])


def compose():
    """20 s: a warm pad through A minor, F, C and G, a bell melody over it
    and a soft pulse, fading out at the end."""
    n = int(DURATION * S.RATE)
    out = [0.0] * n

    def add(samples, at):
        i0 = int(at * S.RATE)
        for k, v in enumerate(samples):
            if i0 + k >= n:
                break
            out[i0 + k] += v

    chords = [["A3", "C4", "E4"], ["F3", "A3", "C4"], ["C3", "E3", "G3"], ["G3", "B3", "D4"]]
    bar = 2.5
    for b in range(8):
        for note in chords[b % 4]:
            add(S.pad(S.freq(S.midi(note)), bar - 0.2, 0.16), b * bar)
        add(S.bass(S.freq(S.midi(chords[b % 4][0]) - 12), bar * 0.45, 0.22), b * bar)
        add(S.bass(S.freq(S.midi(chords[b % 4][0]) - 12), bar * 0.3, 0.16), b * bar + bar * 0.5)
    melody = ["E5", "A5", "C6", "B5", "A5", "G5", "E5", "G5", "C6", "E6", "D6", "C6", "B5", "G5", "D6", "B5"]
    for i, note in enumerate(melody):
        add(S.bell(S.freq(S.midi(note)), 0.3, 0.13), 2.5 + i * 1.0 + (0.5 if i % 2 else 0.0))
    for i in range(int(DURATION / 0.625)):
        if 2.5 <= i * 0.625 < 18.5:
            add(S.kick(0.28 if i % 2 == 0 else 0.16, seed=i), i * 0.625)
    data = S.reverb(out, mix=0.22)
    data = S.finish(data, peak=0.8)
    tail = int(2.0 * S.RATE)
    for k in range(tail):
        data[n - 1 - k] *= k / tail
    return S.fade_edges(data, 0.01, 0.05)


def build(res_dir):
    out_dir = os.path.join(res_dir, FOLDER)
    os.makedirs(out_dir, exist_ok=True)
    count, size = write_atlas(out_dir)
    print(f"  {FOLDER}/{ATLAS}: {count} sprites on {size[0]} x {size[1]}")
    print(f"  {FOLDER}/HouseAdClip.json: {write_clip(out_dir)} layers, {DURATION:.0f} s")
