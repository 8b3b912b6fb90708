"""The cross-promotion banners of the sample game's data folder.

Four made-up titles of the studio, each drawn as a big banner (720 x 360)
and a normal one (720 x 180): a scene of the title's setting, a dark fade
on the left for the name and the tag line, and a "PLAY" pill. Written with
the list that names them into
assets/promotion/RecommendationGamesLink/Farwick/.
"""
import json
import os

from PIL import Image, ImageDraw

from artgen import paint, scenes

# name, tag line, scene words, mood, accent colour, banner size in the list
GAMES = [
    ("Harbour Lights", "A ferry, a storm, one night to choose", "harbour_ferry_night", "night", (255, 196, 92), 1),
    ("Cliffside Letters", "Someone still writes to the keeper", "cliff_lighthouse_dusk", "dusk", (255, 138, 128), 0),
    ("Tidewatch", "Every tide brings back a secret", "beach_tide_dawn", "dawn", (120, 214, 255), 0),
    ("Rain Street", "A town that never stops talking", "town_street_rain", "rain", (180, 160, 255), 0),
]
BIG = (720, 360)
NORMAL = (720, 180)


def slug(name):
    return name.lower().replace(" ", "_")


def banner(name, tag, words, mood, accent, size):
    w, h = size
    img = scenes.paint(words, w, h, mood=mood, kind="outdoor").finish("RGBA")
    if img.size != (w, h):
        img = img.resize((w, h))
    fade = paint.hgradient(w, h, [(8, 14, 28, 235), (8, 14, 28, 170), (8, 14, 28, 40), (8, 14, 28, 0)])
    img = Image.alpha_composite(img, fade)
    d = ImageDraw.Draw(img)
    big = h >= 300
    pad = 36 if big else 28
    title_px = 58 if big else 40
    tag_px = 26 if big else 20
    title_font = paint.font("condensed", title_px)
    tag_font = paint.font("semibold", tag_px)
    # A thin accent bar above the name, the name, the tag line.
    top = h - pad - title_px - tag_px - 22 if big else (h - title_px - tag_px - 10) // 2
    if big:
        d.rounded_rectangle([pad, top - 18, pad + 64, top - 10], radius=4, fill=accent + (255,))
    d.text((pad, top), name, font=title_font, fill=(255, 255, 255, 255))
    d.text((pad + 2, top + title_px + 8), tag, font=tag_font, fill=(222, 230, 244, 255))
    # The PLAY pill on the right.
    pw, ph = (150, 56) if big else (120, 46)
    px = w - pad - pw
    py = h - pad - ph if big else (h - ph) // 2
    d.rounded_rectangle([px, py, px + pw, py + ph], radius=ph // 2, fill=accent + (255,))
    label_font = paint.font("condensed", 28 if big else 24)
    box = d.textbbox((0, 0), "PLAY", font=label_font)
    d.text((px + (pw - (box[2] - box[0])) // 2 - box[0], py + (ph - (box[3] - box[1])) // 2 - box[1]), "PLAY",
           font=label_font, fill=(20, 26, 40, 255))
    # A soft frame so the banner reads as a card on the white panel.
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=18, outline=(255, 255, 255, 60), width=2)
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, w - 1, h - 1], radius=18, fill=255)
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.paste(img, (0, 0), mask)
    return out


def build(repo):
    out_dir = os.path.join(repo, "assets", "promotion", "RecommendationGamesLink", "Farwick")
    os.makedirs(out_dir, exist_ok=True)
    datas = []
    for name, tag, words, mood, accent, size_kind in GAMES:
        for suffix, size in (("big", BIG), ("normal", NORMAL)):
            path = os.path.join(out_dir, f"{slug(name)}_{suffix}.png")
            banner(name, tag, words, mood, accent, size).save(path, optimize=True)
            print(f"  promotion/{slug(name)}_{suffix}.png: {size[0]} x {size[1]}")
        picture = f"{slug(name)}_{'big' if size_kind == 1 else 'normal'}.png"
        store = "https://play.google.com/store/apps/details?id=com.farwick." + slug(name).replace("_", "")
        datas.append({
            "GooglePlay": {"imageURL": picture, "linkAddress": store},
            "AppleAppStore": {"imageURL": picture, "linkAddress": store},
            "Size": size_kind,
        })
    with open(os.path.join(out_dir, "GameLink.json"), "w", encoding="utf-8") as f:
        json.dump({"datas": datas, "enable": True}, f, indent=2)
        f.write("\n")
    print(f"  promotion/GameLink.json: {len(datas)} banners")
