"""Writes the game's sounds and the audio-controller asset.

Every sound name the content plays, plus the ones the game itself plays
(the click, the selection sound, the default and ending music), becomes an
Ogg Vorbis file in Sounds/, encoded by oggenc with a fixed stream serial so
the files are the same on every run. Audio/AudioController.json (the
resource the game's audio-controller launcher loads, "Audio/AudioController")
lists them for the sound library: music ("bgm_" names) loops in
"Music_Category", everything else plays once in "Sound_Category".
"""
import json
import multiprocessing
import os
import shutil
import subprocess
import tempfile
import zlib

from . import effects, house_ad, music
from . import synth as S

CONTROLLER_FOLDER = "Audio"
MUSIC_CATEGORY = "Music_Category"
SOUND_CATEGORY = "Sound_Category"
# Sounds the game names in its code rather than in the story.
# The house video's tune plays once with its clip, as a sound effect.
BUILT_IN = {"efm_menu_click": "efm", "efm_select_click": "efm", "bgm_04_urban": "bgm", "bgm_title": "bgm",
            house_ad.SOUND: "efm"}
MUSIC_VOLUME = 0.8
EFFECT_VOLUME = 1.0
QUALITY = {"bgm": "1", "efm": "2"}


def is_music(name):
    return name.startswith("bgm")


def render(job):
    name, tmp = job
    if name == house_ad.SOUND:
        data = house_ad.compose()
    else:
        data = music.compose(name) if is_music(name) else effects.render(name)
    wav = os.path.join(tmp, name + ".wav")
    S.write_wav(wav, data)
    return name, wav, len(data) / S.RATE


def encode(name, wav, out_dir):
    ogg = os.path.join(out_dir, name + ".ogg")
    serial = str(zlib.crc32(name.encode("utf-8")) & 0x7FFFFFFF)
    q = QUALITY["bgm" if is_music(name) else "efm"]
    subprocess.run(["oggenc", "-Q", "-q", q, "--serial", serial, "-o", ogg, wav], check=True)
    return ogg


def build(content, res_dir, jobs):
    if not shutil.which("oggenc"):
        raise SystemExit("artgen: oggenc is missing (Debian package vorbis-tools; scripts/install-deps installs it)")
    names = dict(BUILT_IN)
    for name, uses in content.sounds.items():
        names.setdefault(name, "bgm" if "bgm" in uses else "efm")
    out_dir = os.path.join(res_dir, "Sounds")
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        with multiprocessing.Pool(jobs) as pool:
            done = pool.map(render, [(n, tmp) for n in sorted(names)], chunksize=1)
        for name, wav, seconds in done:
            ogg = encode(name, wav, out_dir)
            print(f"  Sounds/{name}.ogg: {seconds:.1f} s, {os.path.getsize(ogg) // 1024} KB")
    items = []
    for name in sorted(names):
        m = is_music(name)
        items.append({"id": name, "category": MUSIC_CATEGORY if m else SOUND_CATEGORY,
                      "files": [f"Sounds/{name}.ogg"], "volume": MUSIC_VOLUME if m else EFFECT_VOLUME, "loop": m})
    categories = [{"name": MUSIC_CATEGORY, "volume": 1.0}, {"name": SOUND_CATEGORY, "volume": 1.0}]
    lines = ",\n".join("    " + json.dumps(e) for e in items)
    cats = ",\n".join("    " + json.dumps(c) for c in categories)
    asset_dir = os.path.join(res_dir, CONTROLLER_FOLDER)
    os.makedirs(asset_dir, exist_ok=True)
    with open(os.path.join(asset_dir, "AudioController.json"), "w", encoding="utf-8") as f:
        f.write('{\n  "categories": [\n%s\n  ],\n  "audioIds": [\n%s\n  ]\n}\n' % (cats, lines))
    print(f"  {CONTROLLER_FOLDER}/AudioController.json: {len(items)} audio ids")


def build_one(name, res_dir):
    """Renders and encodes one built-in sound and lists it in the audio
    controller (kept in its order), leaving the other files as they are."""
    out_dir = os.path.join(res_dir, "Sounds")
    with tempfile.TemporaryDirectory() as tmp:
        _, wav, seconds = render((name, tmp))
        ogg = encode(name, wav, out_dir)
    print(f"  Sounds/{name}.ogg: {seconds:.1f} s, {os.path.getsize(ogg) // 1024} KB")
    path = os.path.join(res_dir, CONTROLLER_FOLDER, "AudioController.json")
    with open(path, encoding="utf-8") as f:
        asset = json.load(f)
    items = [i for i in asset["audioIds"] if i["id"] != name]
    m = is_music(name)
    items.append({"id": name, "category": MUSIC_CATEGORY if m else SOUND_CATEGORY,
                  "files": [f"Sounds/{name}.ogg"], "volume": MUSIC_VOLUME if m else EFFECT_VOLUME, "loop": m})
    items.sort(key=lambda i: i["id"])
    lines = ",\n".join("    " + json.dumps(e) for e in items)
    cats = ",\n".join("    " + json.dumps(c) for c in asset["categories"])
    with open(path, "w", encoding="utf-8") as f:
        f.write('{\n  "categories": [\n%s\n  ],\n  "audioIds": [\n%s\n  ]\n}\n' % (cats, lines))
