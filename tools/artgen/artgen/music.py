"""The game's music: short seamless loops, one style per mood.

A track is a chord progression (two bars per chord, eight bars), a tempo and
an arrangement: which instrument plays the chords, the bass, the melody and
the beat. The named tracks of the story have a style chosen by hand; any
other "bgm_" name picks one by its words ("storm", "memory"...) or its hash.
The melody is drawn from the chord tones by a seeded walk, so it is the same
on every run.
"""
import random
import zlib

from . import synth as S

# Chords as note names of one octave (the root first); the bass takes the root.
STYLES = {
    "title": dict(bpm=76, chords=[["C", "E", "G", "B"], ["A", "C", "E", "G"], ["F", "A", "C", "E"], ["G", "B", "D", "F"]],
                  chord="epiano_arp", bass=True, melody="bell", beat=None, padding=True, octave=4),
    "urban": dict(bpm=88, chords=[["F", "A", "C", "E"], ["E", "G", "B", "D"], ["D", "F", "A", "C"], ["C", "E", "G", "B"]],
                  chord="epiano_stab", bass=True, melody="epiano", beat="lofi", padding=False, octave=4),
    "island": dict(bpm=112, chords=[["G", "B", "D"], ["D", "F#", "A"], ["E", "G", "B"], ["C", "E", "G"]],
                   chord="pluck_strum", bass=True, melody="pluck", beat="shaker", padding=False, octave=4),
    "lighthouse": dict(bpm=66, chords=[["E", "G", "B"], ["C", "E", "G", "B"], ["A", "C", "E"], ["B", "D#", "F#", "A"]],
                       chord="pad", bass=False, melody="bell_high", beat=None, padding=True, octave=3),
    "tension": dict(bpm=100, chords=[["D", "F", "A"], ["Bb", "D", "F"], ["G", "Bb", "D"], ["A", "C#", "E"]],
                    chord="ostinato", bass=True, melody=None, beat="heart", padding=True, octave=3),
    "storm": dict(bpm=120, chords=[["C", "Eb", "G"], ["Ab", "C", "Eb"], ["Eb", "G", "Bb"], ["Bb", "D", "F"]],
                  chord="strings", bass=True, melody="strings", beat="drive", padding=False, octave=3),
    "memory": dict(bpm=70, chords=[["F", "A", "C", "E"], ["A", "C", "E", "G"], ["D", "F", "A", "C"], ["Bb", "D", "F", "A"]],
                   chord="pad", bass=True, melody="bell", beat=None, padding=True, octave=4),
}
NAMED = {"bgm_title": "title", "bgm_04_urban": "urban", "bgm_island": "island", "bgm_lighthouse": "lighthouse",
         "bgm_tension": "tension", "bgm_storm": "storm", "bgm_memory": "memory"}
WORDS = [("storm", "storm"), ("tension", "tension"), ("danger", "tension"), ("dark", "tension"),
         ("memory", "memory"), ("dream", "memory"), ("sad", "memory"), ("island", "island"), ("day", "island"),
         ("town", "urban"), ("city", "urban"), ("urban", "urban"), ("night", "lighthouse"),
         ("lighthouse", "lighthouse"), ("title", "title"), ("end", "title")]
BARS_PER_CHORD = 2


def style_of(name):
    if name in NAMED:
        return NAMED[name]
    low = name.lower()
    for w, st in WORDS:
        if w in low:
            return st
    keys = sorted(STYLES)
    return keys[zlib.crc32(name.encode("utf-8")) % len(keys)]


def chord_midis(chord, octave):
    """The chord's notes from its root upwards, starting in `octave`."""
    out = []
    base = S.midi(chord[0] + str(octave))
    for name in chord:
        m = S.midi(name + str(octave))
        while m < base:
            m += 12
        while out and m <= out[-1]:
            m += 12
        out.append(m)
    return out


def compose(name):
    """The samples of one loop of track `name`."""
    st = STYLES[style_of(name)]
    rng = random.Random(zlib.crc32(name.encode("utf-8")))
    beat = 60.0 / st["bpm"]
    bar = beat * 4
    chords = st["chords"]
    total = bar * BARS_PER_CHORD * len(chords)
    buf = S.Buffer(total, loop=True)
    seed = 1
    melody_prev = None
    for ci, chord in enumerate(chords):
        t0 = ci * BARS_PER_CHORD * bar
        notes = chord_midis(chord, st["octave"])
        span = BARS_PER_CHORD * bar
        kind = st["chord"]
        if kind == "epiano_arp":
            pattern = [0, 1, 2, 3, 2, 1, 2, 3]
            for b in range(BARS_PER_CHORD * 8):
                m = notes[pattern[b % 8] % len(notes)]
                buf.add(t0 + b * beat / 2, S.epiano(S.freq(m), beat * 0.45, 0.22))
        elif kind == "epiano_stab":
            for b in range(BARS_PER_CHORD * 4):
                at = t0 + b * beat + beat * 0.5
                for m in notes:
                    buf.add(at, S.epiano(S.freq(m), beat * 0.35, 0.1))
        elif kind == "pluck_strum":
            for b in range(BARS_PER_CHORD * 4):
                for hit, vel in ((0.0, 0.3), (0.5, 0.18)):
                    at = t0 + (b + hit) * beat
                    for k, m in enumerate(notes + [notes[0] + 12]):
                        seed += 1
                        buf.add(at + k * 0.012, S.pluck(S.freq(m), beat * 0.4, vel * 0.5, seed=seed))
        elif kind == "pad":
            for m in notes:
                buf.add(t0, S.pad(S.freq(m), span - 0.2, 0.1))
        elif kind == "ostinato":
            for b in range(BARS_PER_CHORD * 8):
                m = notes[0] + (12 if b % 4 == 3 else 0)
                seed += 1
                buf.add(t0 + b * beat / 2, S.pluck(S.freq(m), beat * 0.3, 0.35, seed=seed, bright=0.2))
            for m in notes:
                buf.add(t0, S.strings(S.freq(m), span - 0.1, 0.05))
        elif kind == "strings":
            for m in notes:
                buf.add(t0, S.strings(S.freq(m), span - 0.1, 0.07))
        if st["padding"] and kind != "pad":
            for m in notes[:3]:
                buf.add(t0, S.pad(S.freq(m - 12 if st["octave"] >= 4 else m), span - 0.2, 0.05))
        if st["bass"]:
            root = S.midi(chord[0] + "2")
            if st["beat"] == "drive":
                for b in range(BARS_PER_CHORD * 8):
                    buf.add(t0 + b * beat / 2, S.bass(S.freq(root), beat * 0.4, 0.35))
            else:
                for b in range(BARS_PER_CHORD * 2):
                    m = root if b % 2 == 0 else root + 7
                    buf.add(t0 + b * beat * 2, S.bass(S.freq(m), beat * 1.8, 0.4))
        # Melody: one note per beat or half beat, walking over the chord tones.
        inst = st["melody"]
        if inst:
            high = 12 if inst in ("bell_high",) else (0 if inst == "strings" else 12)
            pool = [m + high for m in notes] + [notes[0] + high + 12]
            step = beat if inst != "pluck" else beat / 2
            count = int(span / step)
            i = 0
            while i < count:
                if rng.random() < 0.28 and i > 0:
                    i += 1
                    continue
                if melody_prev is None:
                    m = pool[0]
                else:
                    near = sorted(pool, key=lambda x: (abs(x - melody_prev), x))
                    m = near[min(len(near) - 1, rng.choice([0, 0, 1, 1, 2]))]
                melody_prev = m
                held = step * (2 if rng.random() < 0.3 else 1)
                fn = {"bell": S.bell, "bell_high": S.bell, "epiano": S.epiano, "strings": S.strings}.get(inst)
                if inst == "pluck":
                    seed += 1
                    samples = S.pluck(S.freq(m), held * 0.8, 0.3, seed=seed, bright=0.7)
                else:
                    samples = fn(S.freq(m), held * 0.8, 0.12 if inst != "strings" else 0.08)
                buf.add(t0 + i * step, samples)
                i += 2 if held > step else 1
        drums = st["beat"]
        for b in range(BARS_PER_CHORD * 4):
            at = t0 + b * beat
            seed += 1
            if drums == "lofi":
                if b % 4 in (0, 2):
                    buf.add(at, S.kick(0.5))
                if b % 4 in (1, 3):
                    buf.add(at, S.hat(0.25, seed, 0.12))
                buf.add(at + beat / 2, S.hat(0.12, seed + 1000))
            elif drums == "shaker":
                buf.add(at, S.shaker(0.2, seed))
                buf.add(at + beat / 2, S.shaker(0.12, seed + 1000))
                if b % 4 == 0:
                    buf.add(at, S.kick(0.3))
            elif drums == "heart":
                if b % 2 == 0:
                    buf.add(at, S.kick(0.45))
                    buf.add(at + beat * 0.28, S.kick(0.3))
            elif drums == "drive":
                buf.add(at, S.kick(0.45 if b % 2 == 0 else 0.3))
                buf.add(at + beat / 2, S.hat(0.15, seed))
    data = S.reverb(buf.data, mix=0.3 if st["padding"] else 0.2, loop=True)
    return S.finish(data, 0.8)
