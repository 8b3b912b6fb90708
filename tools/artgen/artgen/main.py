"""Regenerates the sample game's atlases, animation clips and sounds.

    tools/artgen/generate [--only images|sounds] [--jobs N]

Reads the story's CSV sources (assets/content) for the names it must draw
and writes into assets/resources: Atlas/<name>.json + .png (the eight game
atlases and the fallback "UI" atlas), Animation_Clips/<clip>.json with the
animator controller, Sounds/<name>.ogg and Audio/AudioController.json. The output depends only on the
content and this script: run it twice and the files are the same.
"""
import argparse
import json
import multiprocessing
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.dirname(HERE))

from artgen import anim, atlases, pictures, ui  # noqa: E402
from artgen.content import Content, listed_names  # noqa: E402


def render(job):
    what, name, kind, hint, w, h = job
    if what == "frame":
        clip, index = hint
        img = anim.paint_frame(clip, index, w, h)
    else:
        img = pictures.paint(kind, name, hint, w, h)
    if img.size != (w, h):
        img = img.resize((w, h))
    return name, img


def ui_pieces(_):
    return [(n, img, b) for n, img, b in ui.pieces()]


def build_images(content, res_dir, jobs):
    clips = {clip: anim.frame_names(clip) for clip in content.animations}
    plan = atlases.plan(content, clips)
    frame_of = {f: (clip, i) for clip, frames in clips.items() for i, f in enumerate(frames)}
    fitted = {}
    work = []
    for name in atlases.GAME_ATLASES:
        specs = plan.get(name, [])
        if not specs:
            raise SystemExit(f"artgen: atlas {name} would be empty")
        scale, (pw, ph, places) = atlases.fit(specs, name)
        fitted[name] = (scale, pw, ph, places)
        for s in specs:
            w, h = s.scaled(scale)
            if s.kind == "frame":
                work.append(("frame", s.name, s.kind, frame_of[s.name], w, h))
            else:
                work.append(("pic", s.name, s.kind, s.hint, w, h))
    out_dir = os.path.join(res_dir, "Atlas")
    with multiprocessing.Pool(jobs) as pool:
        ui_async = pool.map_async(ui_pieces, [None])
        images = dict(pool.map(render, work, chunksize=1))
        pieces = ui_async.get()[0]
    for name in atlases.GAME_ATLASES:
        scale, pw, ph, places = fitted[name]
        n = atlases.write(name, plan[name], images, places, (pw, ph), out_dir)
        note = "" if scale >= 1.0 else f", pictures scaled to {scale:.2f}"
        print(f"  Atlas/{name}: {n} sprites on {pw} x {ph}{note}")
    ui_specs = [atlases.Spec(atlases.UI_ATLAS, n, "ui", size=img.size, scalable=False, border=b) for n, img, b in pieces]
    ui_images = {n: img for n, img, _ in pieces}
    _, (pw, ph, places) = atlases.fit(ui_specs, atlases.UI_ATLAS)
    n = atlases.write(atlases.UI_ATLAS, ui_specs, ui_images, places, (pw, ph), out_dir)
    print(f"  Atlas/{atlases.UI_ATLAS}: {n} sprites on {pw} x {ph}")
    clip_dir = os.path.join(res_dir, "Animation_Clips")
    if clips:
        os.makedirs(clip_dir, exist_ok=True)
    for clip in sorted(clips):
        with open(os.path.join(clip_dir, clip + ".json"), "w", encoding="utf-8") as f:
            json.dump(anim.clip_json(clip), f, indent=2)
            f.write("\n")
        print(f"  Animation_Clips/{clip}: {len(clips[clip])} frames")
    os.makedirs(clip_dir, exist_ok=True)
    with open(os.path.join(clip_dir, "AnimatorController.json"), "w", encoding="utf-8") as f:
        json.dump(anim.controller_json(clips), f, indent=2)
        f.write("\n")
    print(f"  Animation_Clips/AnimatorController: {len(clips)} clip states")


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--content", default=os.path.join(REPO, "assets", "content"))
    ap.add_argument("--resources", default=os.path.join(REPO, "assets", "resources"))
    ap.add_argument("--only", choices=["images", "sounds", "banners", "house"])
    ap.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    args = ap.parse_args(argv)
    t0 = time.time()
    content = Content(args.content)
    for w in content.warnings:
        print("artgen: warning:", w)
    if args.only in (None, "images"):
        print("artgen: pictures")
        build_images(content, args.resources, args.jobs)
    if args.only in (None, "images", "house"):
        from artgen import house_ad
        print("artgen: house video")
        house_ad.build(args.resources)
    if args.only == "house":
        from artgen import house_ad, sounds
        sounds.build_one(house_ad.SOUND, args.resources)
        print(f"artgen: done in {time.time() - t0:.1f} s")
        return
    if args.only in (None, "sounds"):
        from artgen import sounds
        print("artgen: sounds")
        sounds.build(content, args.resources, args.jobs)
    if args.only in (None, "banners"):
        from artgen import banners
        print("artgen: cross-promotion banners")
        banners.build(REPO)
    check_listed(content, args.content, args.resources)
    print(f"artgen: done in {time.time() - t0:.1f} s")


def check_listed(content, content_dir, res_dir):
    """Warns about names the story's README lists but the output lacks."""
    have = set()
    for name in atlases.GAME_ATLASES + [atlases.UI_ATLAS]:
        path = os.path.join(res_dir, "Atlas", name + ".json")
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                have |= {s["name"] for s in json.load(f)["sprites"]}
    sounds_dir = os.path.join(res_dir, "Sounds")
    if os.path.isdir(sounds_dir):
        have |= {os.path.splitext(f)[0] for f in os.listdir(sounds_dir)}
    clips_dir = os.path.join(res_dir, "Animation_Clips")
    if os.path.isdir(clips_dir):
        have |= {os.path.splitext(f)[0] for f in os.listdir(clips_dir)}
    missing = sorted(listed_names(content_dir) - have)
    for name in missing:
        print(f"artgen: warning: the content README lists \"{name}\", which nothing generated provides")


if __name__ == "__main__":
    main()
