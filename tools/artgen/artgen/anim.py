"""Animation clips of the story: a short frame sequence per clip name.

A clip named by an animation node ("anim_lighthouse_beam") gets FRAMES
frames "anim_lighthouse_beam_000" ... drawn over a still of the scene its
words describe, with one moving element chosen by those words (a turning
beam, falling rain, a flash of lightning, a buzzing phone, waves, or a
pulsing sign). The clip asset lists the frames and ends with the
OnAnimationEnd event, which moves the story on.

The animator controller asset (Animation_Clips/AnimatorController.json) is
the one the animated cells and the animation overlay start from: an idle
state and, per clip, a state playing the slot "<clip>_Empty" (filled when the
clip is loaded), entered by the trigger named like the clip from any state
and handing back to idle at its end.
"""
import math

from PIL import ImageChops

from . import glyphs
from . import palette as P
from . import scenes
from .paint import Canvas

FRAMES = 12
FRAME_RATE = 8


def frame_names(clip):
    return [f"{clip}_{i:03d}" for i in range(FRAMES)]


def motion_of(words):
    ws = set(words)
    for kind, keys in (("flash", {"thunder", "lightning", "flash", "storm"}),
                       ("lit", {"lit", "ignite", "glow", "on"}),
                       ("beam", {"beam", "light", "lighthouse", "lamp", "signal"}),
                       ("buzz", {"phone", "buzz", "message", "call", "ring"}),
                       ("rain", {"rain", "drip", "tears"}),
                       ("waves", {"wave", "waves", "sea", "tide", "splash", "ferry", "boat", "ship"})):
        if ws & keys:
            return kind
    return "pulse"


def paint_frame(clip, index, w, h):
    words = scenes.words_of(clip)
    words = [x for x in words if x not in ("anim", "animation")]
    motion = motion_of(words)
    t = index / FRAMES
    extra = {"beam": ["night"], "lit": ["room", "night"]}.get(motion, [])
    sc = scenes.Scene(clip, w, h, ss=2, words=words + extra)
    sc.lightning_bolt = False
    c = sc.render()
    # The frame's own moving part.
    if motion == "beam":
        cx, cy = w * 0.5, h * 0.42
        a = t * 2 * math.pi
        span = max(w, h) * 1.2
        for off in (0.0, math.pi):
            d0, d1 = a + off - 0.18, a + off + 0.18
            c.polygon([(cx, cy), (cx + math.cos(d0) * span, cy + math.sin(d0) * span * 0.35),
                       (cx + math.cos(d1) * span, cy + math.sin(d1) * span * 0.35)], P.GOLD, 0.3, blur=w * 0.01)
        c.glow(cx, cy, w * 0.18, P.GOLD, 0.9)
    elif motion == "lit":
        # The lamp comes on: the room starts dark and warms up frame by frame.
        k = min(1.0, index / (FRAMES - 3))
        c.rect((0, 0, w, h), P.NIGHT, 0.8 * (1.0 - k))
        if k > 0:
            c.glow(w * 0.5, h * 0.45, w * (0.3 + 0.5 * k), P.GOLD, 0.5 * k)
    elif motion == "flash":
        strength = {2: 0.7, 3: 0.35, 7: 0.5, 8: 0.2}.get(index, 0.0)
        sc.rng.seed(index)
        sc.rain(1.0)
        if strength:
            sc.rng.seed(2 if index < 5 else 7)
            sc.lightning()
            c.rect((0, 0, w, h), P.FOAM, strength * 0.6)
    elif motion == "rain":
        sc.rng.seed(index)
        sc.rain(1.2)
    elif motion == "buzz":
        dx = (-1) ** index * w * 0.02
        c.rect((0, 0, w, h), P.NIGHT, 0.45)
        glyphs.draw(c, "phone", w * 0.5 + dx, h * 0.5, h * 0.5, P.CREAM, P.NAVY)
        if index % 2 == 0:
            for sgn in (-1, 1):
                c.arc((w * 0.5 - h * 0.32 + dx, h * 0.26, w * 0.5 + h * 0.32 + dx, h * 0.74),
                      90 + sgn * 90 - 30, 90 + sgn * 90 + 30, h * 0.02, P.AMBER)
    elif motion == "waves":
        for k in range(3):
            y = h * (0.7 + k * 0.09)
            pts = [(w * i / 30, y + h * 0.02 * math.sin(i / 30 * math.tau * 2 + t * math.tau + k)) for i in range(31)]
            c.line(pts, max(2, h * 0.012), P.FOAM, 0.55 - k * 0.12)
    else:
        g = glyphs.glyph_for(" ".join(words), "sparkle")
        s = h * (0.36 + 0.06 * math.sin(t * math.tau))
        c.circle(w / 2, h / 2, s * 0.75, P.NIGHT, 0.35)
        glyphs.draw(c, g, w / 2, h / 2, s, P.WHITE, None)
    img = c.finish()
    # Rounded corners: the frame shows as a card over the chat.
    mask = Canvas(w, h, 2)
    mask.rrect((0, 0, w, h), min(w, h) * 0.06, P.WHITE)
    img.putalpha(ImageChops.multiply(img.getchannel("A"), mask.finish().getchannel("A")))
    return img


def clip_json(clip):
    names = frame_names(clip)
    return {
        "name": clip,
        "frameRate": FRAME_RATE,
        "loop": False,
        "frames": names,
        "events": [{"frame": len(names), "function": "OnAnimationEnd"}],
    }


def controller_json(clips):
    states = [{"name": "Idle", "clip": "Idle_Empty"}]
    transitions = []
    for clip in sorted(clips):
        states.append({"name": clip, "clip": clip + "_Empty", "next": "Idle"})
        transitions.append({"from": "*", "trigger": clip, "to": clip})
    return {"defaultState": "Idle", "states": states, "transitions": transitions}
