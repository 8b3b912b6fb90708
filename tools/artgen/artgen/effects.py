"""Sound effects: UI clicks and the story's noises, synthesised by name.

The story's effects are recognised by a word of their name (horn, waves,
thunder, static, steps, buzz, splash, chime...); any other "efm_" name gets a
short two-note chime of its own, so no sound is ever missing.
"""
import math
import random
import zlib

from . import synth as S


def click():
    n = int(0.09 * S.RATE)
    out = [0.0] * n
    ph = 0.0
    for k in range(n):
        t = k / S.RATE
        f = 1400 + 900 * math.exp(-t * 80)
        ph += S.TAU * f / S.RATE
        out[k] = 0.7 * math.exp(-t * 70) * math.sin(ph)
    for k, v in enumerate(S.hat(0.4, 3, 0.01)):
        out[k] += v
    return out


def select_click():
    buf = S.Buffer(0.45)
    buf.add(0.0, S.bell(S.freq(S.midi("E6")), 0.05, 0.5))
    buf.add(0.07, S.bell(S.freq(S.midi("B6")), 0.08, 0.45))
    return S.fade_edges(buf.data, 0.001, 0.12)


def chime(notes, step=0.14, tail=1.6):
    buf = S.Buffer(step * len(notes) + tail)
    for i, m in enumerate(notes):
        buf.add(i * step, S.bell(S.freq(m), 0.3, 0.35))
    return S.fade_edges(S.reverb(buf.data, 0.35), 0.001, 0.4)


def horn():
    dur = 2.6
    n = int(dur * S.RATE)
    out = [0.0] * n
    for k in range(n):
        t = k / S.RATE
        a = min(1.0, t / 0.18) * (1.0 if t < dur - 0.5 else max(0.0, (dur - t) / 0.5))
        vib = 1.0 + 0.004 * math.sin(S.TAU * 4.5 * t)
        s = 0.0
        for f0, g in ((110.0, 1.0), (164.8, 0.6)):
            x = S.TAU * f0 * vib * t
            s += g * (math.sin(x) + 0.6 * math.sin(2 * x) + 0.4 * math.sin(3 * x) + 0.25 * math.sin(4 * x)
                      + 0.15 * math.sin(5 * x))
        out[k] = a * s
    out = S.lowpass(out, 1400)
    return S.reverb(out + [0.0] * int(0.8 * S.RATE), 0.35)


def waves(seconds=4.5, seed=5):
    n = int(seconds * S.RATE)
    x = S.lowpass(S.noise(n, seed), 700)
    out = [0.0] * n
    for k in range(n):
        t = k / S.RATE
        swell = math.sin(math.pi * t / seconds) ** 1.5 * (0.7 + 0.3 * math.sin(S.TAU * 0.5 * t))
        out[k] = x[k] * swell * 3.0
    return S.fade_edges(out, 0.2, 0.4)


def thunder(seed=9):
    dur = 4.0
    n = int(dur * S.RATE)
    crack = S.highpass(S.noise(int(0.12 * S.RATE), seed), 1500)
    brown = S.lowpass(S.noise(n, seed + 1), 120)
    rng = random.Random(seed)
    bumps = [(rng.uniform(0.1, 2.5), rng.uniform(0.4, 1.0)) for _ in range(6)]
    out = [0.0] * n
    for k in range(n):
        t = k / S.RATE
        e = min(1.0, t / 0.05) * math.exp(-t * 0.9)
        m = 1.0 + sum(g * math.exp(-((t - c) / 0.15) ** 2) for c, g in bumps)
        out[k] = brown[k] * e * m * 9.0
    for k, v in enumerate(crack):
        out[k] += v * math.exp(-k / S.RATE * 30) * 0.8
    return S.fade_edges(S.reverb(out, 0.3), 0.001, 0.6)


def static(seed=13):
    dur = 2.2
    n = int(dur * S.RATE)
    band = S.highpass(S.lowpass(S.noise(n, seed), 4000), 600)
    rng = random.Random(seed)
    pops = {int(rng.uniform(0, dur) * S.RATE) for _ in range(40)}
    out = [0.0] * n
    ph = 0.0
    for k in range(n):
        t = k / S.RATE
        f = 900 + 400 * math.sin(S.TAU * 0.4 * t)
        ph += S.TAU * f / S.RATE
        e = min(1.0, t / 0.05) * (1.0 if t < dur - 0.3 else (dur - t) / 0.3)
        s = band[k] * (0.6 + 0.4 * math.sin(S.TAU * 7 * t)) + 0.08 * math.sin(ph)
        if k in pops:
            s += rng.choice([-1, 1]) * 0.9
        out[k] = s * e
    return out


def footsteps(count=4, seed=17):
    step = 0.48
    buf = S.Buffer(step * count + 0.4)
    rng = random.Random(seed)
    for i in range(count):
        n = int(0.12 * S.RATE)
        thump = [0.0] * n
        for k in range(n):
            t = k / S.RATE
            thump[k] = math.exp(-t * 40) * math.sin(S.TAU * (70 + 40 * math.exp(-t * 50)) * t)
        grit = S.lowpass(S.noise(int(0.1 * S.RATE), seed + i), 2500)
        grit = [v * math.exp(-k / S.RATE * 35) * 0.6 for k, v in enumerate(grit)]
        at = i * step + rng.uniform(-0.03, 0.03) + 0.05
        buf.add(at, thump, 0.8 if i % 2 == 0 else 0.65)
        buf.add(at + 0.01, grit)
    return S.reverb(buf.data, 0.15)


def buzz():
    buf = S.Buffer(1.7)
    for start in (0.05, 0.9):
        n = int(0.55 * S.RATE)
        out = [0.0] * n
        for k in range(n):
            t = k / S.RATE
            x = S.TAU * 170 * t
            s = math.sin(x) + math.sin(3 * x) / 3 + math.sin(5 * x) / 5
            out[k] = s * (0.6 + 0.4 * math.sin(S.TAU * 28 * t)) * min(1.0, t / 0.01, (0.55 - t) / 0.03)
        buf.add(start, out, 0.6)
    return buf.data


def splash(seed=21):
    dur = 1.6
    n = int(dur * S.RATE)
    cut = [max(200.0, 5000.0 * math.exp(-k / S.RATE * 3.0)) for k in range(n)]
    x = S.lowpass(S.noise(n, seed), cut)
    out = [x[k] * min(1.0, k / (0.01 * S.RATE)) * math.exp(-k / S.RATE * 2.5) * 2.5 for k in range(n)]
    rng = random.Random(seed)
    for _ in range(7):
        at = int(rng.uniform(0.2, 1.1) * S.RATE)
        f0 = rng.uniform(500, 1100)
        m = int(0.06 * S.RATE)
        ph = 0.0
        for k in range(m):
            if at + k >= n:
                break
            ph += S.TAU * f0 * (1 + k / m) / S.RATE
            out[at + k] += 0.15 * math.sin(ph) * math.exp(-k / m * 3)
    return S.fade_edges(out, 0.001, 0.2)


def generic(name):
    rng = random.Random(zlib.crc32(name.encode("utf-8")))
    root = rng.choice([S.midi(n) for n in ("C5", "D5", "E5", "G5", "A5")])
    return chime([root, root + rng.choice([4, 5, 7])], step=0.12, tail=0.9)


RECIPES = [
    ("menu_click", click), ("select", select_click), ("click", click), ("dream", lambda: chime(
        [S.midi(n) for n in ("C6", "E6", "G6", "B6", "D7", "G7")], 0.16, 2.2)), ("chime", lambda: chime(
            [S.midi(n) for n in ("E6", "G6", "C7")])), ("bell", lambda: chime([S.midi("A5"), S.midi("E6")], 0.3)),
    ("horn", horn), ("wave", waves), ("sea", waves), ("thunder", thunder), ("lightning", thunder),
    ("static", static), ("radio", static), ("footstep", footsteps), ("step", footsteps), ("buzz", buzz),
    ("phone", buzz), ("splash", splash), ("water", splash),
]


def render(name):
    low = name.lower()
    fn = next((f for word, f in RECIPES if word in low), None)
    data = fn() if fn else generic(name)
    # A short fade at both ends: no click when a sound starts or is cut.
    return S.fade_edges(S.finish(data, 0.85), 0.002, 0.01)
