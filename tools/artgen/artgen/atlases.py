"""Which sprite goes into which atlas, and the writing of the atlas pages.

The eight game atlases are searched by short sprite name, so a name lives
in exactly one of them. Content names its pictures "Folder/name"; a folder
that is an atlas name decides, otherwise the name's prefix does. The screens'
own pieces go into the fallback atlas "UI".
"""
import json
import os

from PIL import Image

from . import packer
from . import pictures

GAME_ATLASES = ["Achievement", "ImagesAlpha", "ImagesNotAlpha", "Profile", "Thumbnail", "ChatViewBg", "Timeline",
                "Icon"]
UI_ATLAS = "UI"
# Pages without transparency are stored as RGB: smaller files, same pixels.
OPAQUE = {"ImagesNotAlpha", "ChatViewBg"}
PAD = 2

ATLAS_OF_KIND = {
    "face": "Thumbnail", "prof": "Profile", "wall": "Profile", "ach": "Achievement", "lock_ach": "Achievement",
    "hist": "ImagesNotAlpha", "end": "ImagesNotAlpha", "prologue": "ImagesNotAlpha", "img": "ImagesNotAlpha",
    "img_tall": "ImagesNotAlpha", "error": "ImagesNotAlpha", "lock_end": "ImagesNotAlpha",
    "route": "Timeline", "chapter": "Timeline", "lock_route": "Timeline", "note": "Icon", "noti": "Icon",
    "ic": "Icon", "ic_color": "Icon", "art": "ImagesAlpha", "frame": "ImagesAlpha", "bg": "ChatViewBg",
    "bg_default": "ChatViewBg", "anim_backdrop": "ChatViewBg",
}

# Sprites every build has, whatever the story: lock pictures and placeholders
# the screens name, and the icons of the screens.
FIXED = [
    ("Thumbnail", "default"), ("Thumbnail", "unknown"), ("Achievement", "ui_ic_locked_00"),
    ("Timeline", "ui_ti_th_lock_01"), ("ImagesNotAlpha", "end_ui_lock"), ("ImagesNotAlpha", "error"),
    ("ChatViewBg", "bg_default_00"), ("ChatViewBg", "bg__factory_00"),
]
UI_ICONS = ["ic_tab_achievement", "ic_tab_history", "ic_tab_chat", "ic_tab_character", "ic_tab_timeline",
            "ic_close", "ic_back", "ic_settings", "ic_play", "ic_pause", "ic_plus", "ic_video", "ic_gift",
            "ic_mail", "ic_cloud_up", "ic_cloud_down", "ic_lock", "ic_heart", "ic_star", "ic_hint", "ic_check",
            "ic_x", "ic_more", "ic_arrow_down", "ic_arrow_right", "ic_info", "ic_question", "ic_music",
            "ic_sound", "ic_speed", "ic_language", "ic_credit", "ic_sandglass", "ic_ticket_white"]


class Spec:
    def __init__(self, atlas, name, kind, hint="", size=None, scalable=None, border=None):
        self.atlas, self.name, self.kind, self.hint = atlas, name, kind, hint
        (w, h), sc = pictures.size_of(kind)
        if size:
            w, h = size
        self.w, self.h = w, h
        self.scalable = sc if scalable is None else scalable
        self.border = border

    def scaled(self, s):
        if not self.scalable or s >= 1.0:
            return self.w, self.h
        return max(8, int(round(self.w * s))), max(8, int(round(self.h * s)))


def plan(content, clips):
    """Every sprite spec of the game atlases (UI pieces come separately)."""
    specs = {}
    where = {}

    def put(spec):
        if spec.name in where:
            return
        where[spec.name] = spec.atlas
        specs.setdefault(spec.atlas, []).append(spec)

    for atlas, name in FIXED:
        put(Spec(atlas, name, pictures.kind_of(name, atlas)))
    for name in UI_ICONS:
        put(Spec("Icon", name, "ic"))
    for name, (size, _, _) in pictures.COLOR_ICONS.items():
        put(Spec("Icon", name, "ic_color", size=(size, size), scalable=False))
    for name in sorted(content.sprites):
        info = content.sprites[name]
        kind = pictures.kind_of(name, info["atlas"])
        atlas = info["atlas"] or ATLAS_OF_KIND.get(kind, "ImagesNotAlpha")
        put(Spec(atlas, name, kind, info["hint"]))
    for clip in sorted(clips):
        for frame in clips[clip]:
            put(Spec("ImagesAlpha", frame, "frame", clip))
    return specs


def fit(specs, name):
    """Packs an atlas, shrinking the scalable sprites step by step until it fits."""
    scale = 1.0
    while scale > 0.3:
        items = [(s.name, *s.scaled(scale)) for s in specs]
        res = packer.pack(items, PAD)
        if res:
            return scale, res
        scale *= 0.92
    raise SystemExit(f"artgen: atlas {name} does not fit one 2048 x 2048 page even at scale {scale:.2f}")


def extrude(page, x, y, w, h):
    """Repeats a sprite's edge pixels into its padding, so filtering at the edge
    of a sliced or scaled sprite does not pull in its neighbours."""
    def cp(box, to):
        page.paste(page.crop(box), to)
    cp((x, y, x + w, y + 1), (x, y - 1))
    cp((x, y + h - 1, x + w, y + h), (x, y + h))
    cp((x, y - 1, x + 1, y + h + 1), (x - 1, y - 1))
    cp((x + w - 1, y - 1, x + w, y + h + 1), (x + w, y - 1))


def write(name, specs, images, places, page_size, out_dir):
    pw, ph = page_size
    mode = "RGB" if name in OPAQUE else "RGBA"
    page = Image.new("RGBA", (pw, ph), (0, 0, 0, 0))
    sprites = []
    for s in sorted(specs, key=lambda s: s.name):
        img = images[s.name]
        x, y = places[s.name]
        page.paste(img, (x, y))
        extrude(page, x, y, img.width, img.height)
        entry = {"name": s.name, "rect": [x, y, img.width, img.height]}
        if s.border:
            entry["border"] = list(s.border)
        entry["pivot"] = [0.5, 0.5]
        sprites.append(entry)
    if mode == "RGB":
        page = page.convert("RGB")
    os.makedirs(out_dir, exist_ok=True)
    page.save(os.path.join(out_dir, name + ".png"), optimize=True)
    lines = ",\n".join("    " + json.dumps(e, ensure_ascii=False) for e in sprites)
    text = '{\n  "name": %s,\n  "texture": %s,\n  "sprites": [\n%s\n  ]\n}\n' % (
        json.dumps(name), json.dumps(name + ".png"), lines)
    with open(os.path.join(out_dir, name + ".json"), "w", encoding="utf-8") as f:
        f.write(text)
    return len(sprites)
