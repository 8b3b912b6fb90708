"""A small synthesiser in plain Python: a few instruments, noise, filters.

Everything renders into a mono float buffer at RATE. Music loops: a note
that rings past the end of the buffer wraps round to its start, and the
reverb runs over the loop twice, so the last bar flows into the first
without a seam. Noise comes from a seeded generator, so a sound is the same
on every run.
"""
import math
import random
import struct
import wave

RATE = 32000
TAU = 2.0 * math.pi

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """MIDI number of a note name such as "C4", "F#3", "Bb2"."""
    n = NOTE_NAMES[name[0]]
    i = 1
    while i < len(name) and name[i] in "#b":
        n += 1 if name[i] == "#" else -1
        i += 1
    return n + 12 * (int(name[i:]) + 1)


def freq(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


class Buffer:
    def __init__(self, seconds, loop=False):
        self.n = max(1, int(round(seconds * RATE)))
        self.data = [0.0] * self.n
        self.loop = loop

    def add(self, start, samples, gain=1.0):
        """Adds `samples` from time `start` (s); wraps round on a loop, else cuts."""
        d = self.data
        n = self.n
        i0 = int(round(start * RATE))
        if self.loop:
            for k, v in enumerate(samples):
                d[(i0 + k) % n] += v * gain
        else:
            for k, v in enumerate(samples):
                j = i0 + k
                if 0 <= j < n:
                    d[j] += v * gain


def env_adsr(k, total, a, r, sustain=1.0):
    """Attack `a` s, then hold at `sustain`, release over the last `r` s."""
    t = k / RATE
    if t < a:
        return t / a
    left = total - t
    if left < r:
        return sustain * max(left, 0.0) / r
    return sustain


# -- instruments -------------------------------------------------------------
# Each returns the samples of one note: f in Hz, dur in s (held length), vel 0..1.

def epiano(f, dur, vel):
    ring = dur + 0.6
    n = int(ring * RATE)
    out = [0.0] * n
    w = TAU * f / RATE
    for k in range(n):
        t = k / RATE
        e = math.exp(-t * 2.6) * min(1.0, t / 0.004)
        if t > dur:
            e *= math.exp(-(t - dur) * 9.0)
        out[k] = vel * e * math.sin(w * k + 1.1 * math.exp(-t * 6.0) * math.sin(w * k))
    return out


def bell(f, dur, vel):
    ring = dur + 1.6
    n = int(ring * RATE)
    out = [0.0] * n
    w = TAU * f / RATE
    for k in range(n):
        t = k / RATE
        e = math.exp(-t * 2.2) * min(1.0, t / 0.002)
        out[k] = vel * e * (math.sin(w * k + 2.0 * math.exp(-t * 3.0) * math.sin(3.5 * w * k))
                            + 0.25 * math.sin(2.0 * w * k))
    return out


def pad(f, dur, vel):
    rel = 0.9
    n = int((dur + rel) * RATE)
    out = [0.0] * n
    ws = [TAU * f * d / RATE for d in (1.0, 1.004, 0.996, 2.0)]
    gains = (0.5, 0.35, 0.35, 0.12)
    for k in range(n):
        t = k / RATE
        a = min(1.0, t / 0.5)
        if t > dur:
            a *= max(0.0, 1.0 - (t - dur) / rel)
        trem = 1.0 + 0.08 * math.sin(TAU * 0.25 * t)
        s = 0.0
        for w, g in zip(ws, gains):
            s += g * math.sin(w * k)
        out[k] = vel * a * trem * s
    return out


def bass(f, dur, vel):
    rel = 0.08
    n = int((dur + rel) * RATE)
    out = [0.0] * n
    w = TAU * f / RATE
    for k in range(n):
        t = k / RATE
        e = min(1.0, t / 0.01) * (0.6 + 0.4 * math.exp(-t * 4.0))
        if t > dur:
            e *= max(0.0, 1.0 - (t - dur) / rel)
        out[k] = vel * e * (math.sin(w * k) + 0.3 * math.sin(2 * w * k) + 0.1 * math.sin(3 * w * k))
    return out


def pluck(f, dur, vel, seed=1, bright=0.5):
    """Karplus-Strong plucked string."""
    rng = random.Random(seed)
    period = max(2, int(RATE / f))
    buf = [rng.uniform(-1, 1) for _ in range(period)]
    # A darker start: smooth the noise once.
    buf = [(buf[i] + buf[i - 1]) * 0.5 * (1 - bright) + buf[i] * bright for i in range(period)]
    ring = dur + 0.8
    n = int(ring * RATE)
    out = [0.0] * n
    decay = 0.996
    for k in range(n):
        i = k % period
        v = buf[i]
        out[k] = v * vel
        buf[i] = decay * 0.5 * (v + buf[(i + 1) % period])
        if k / RATE > dur:
            decay = 0.97
    return out


def strings(f, dur, vel):
    """A soft bowed tone: a few harmonics with a slow swell."""
    rel = 0.4
    n = int((dur + rel) * RATE)
    out = [0.0] * n
    w = TAU * f / RATE
    for k in range(n):
        t = k / RATE
        a = min(1.0, t / 0.15)
        if t > dur:
            a *= max(0.0, 1.0 - (t - dur) / rel)
        vib = 1.0 + 0.003 * math.sin(TAU * 5.0 * t)
        x = w * k * vib
        out[k] = vel * a * (math.sin(x) + 0.5 * math.sin(2 * x) + 0.33 * math.sin(3 * x) + 0.2 * math.sin(4 * x)) * 0.5
    return out


def kick(vel, seed=0):
    n = int(0.35 * RATE)
    out = [0.0] * n
    ph = 0.0
    for k in range(n):
        t = k / RATE
        f = 45.0 + 80.0 * math.exp(-t * 30.0)
        ph += TAU * f / RATE
        out[k] = vel * math.exp(-t * 9.0) * math.sin(ph)
    return out


def hat(vel, seed=0, length=0.06):
    rng = random.Random(seed)
    n = int(length * RATE)
    out = [0.0] * n
    prev = 0.0
    for k in range(n):
        x = rng.uniform(-1, 1)
        out[k] = vel * (x - prev) * 0.5 * math.exp(-k / RATE * 60.0)
        prev = x
    return out


def shaker(vel, seed=0):
    rng = random.Random(seed)
    n = int(0.09 * RATE)
    out = [0.0] * n
    for k in range(n):
        t = k / RATE
        e = min(1.0, t / 0.02) * math.exp(-t * 40.0)
        out[k] = vel * e * rng.uniform(-1, 1) * 0.6
    return out


# -- noise and filters -------------------------------------------------------

def noise(n, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1, 1) for _ in range(n)]


def lowpass(x, cutoff):
    """One-pole low-pass; `cutoff` in Hz (a number or a list per sample)."""
    y = 0.0
    out = [0.0] * len(x)
    if isinstance(cutoff, (int, float)):
        a = 1.0 - math.exp(-TAU * cutoff / RATE)
        for i, v in enumerate(x):
            y += a * (v - y)
            out[i] = y
    else:
        for i, v in enumerate(x):
            a = 1.0 - math.exp(-TAU * cutoff[i] / RATE)
            y += a * (v - y)
            out[i] = y
    return out


def highpass(x, cutoff):
    lo = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, lo)]


def reverb(data, mix=0.25, loop=False, room=0.78):
    """A Schroeder reverb (four combs, two all-passes). On a loop it runs over
    the buffer twice and keeps the second pass, so the tail wraps round."""
    n = len(data)
    combs = [int(RATE * d) for d in (0.0297, 0.0371, 0.0411, 0.0437)]
    passes = 2 if loop else 1
    src = data
    wet = [0.0] * n
    bufs = [[0.0] * d for d in combs]
    idx = [0] * 4
    for p in range(passes):
        for i in range(n):
            x = src[i]
            s = 0.0
            for c in range(4):
                b = bufs[c]
                j = idx[c]
                y = b[j]
                b[j] = x + y * room
                idx[c] = (j + 1) % len(b)
                s += y
            wet[i] = s * 0.25
    for d, g in ((int(RATE * 0.005), 0.7), (int(RATE * 0.0017), 0.7)):
        buf = [0.0] * d
        j = 0
        out = [0.0] * n
        for p in range(passes):
            for i in range(n):
                x = wet[i]
                b = buf[j]
                y = -g * x + b
                buf[j] = x + g * y
                j = (j + 1) % d
                out[i] = y
        wet = out
    return [d * (1.0 - mix) + w * mix for d, w in zip(data, wet)]


def finish(data, peak=0.89):
    """Soft-limits and scales to `peak`."""
    m = max((abs(v) for v in data), default=0.0)
    if m <= 0:
        return data
    g = 1.6 / m
    out = [math.tanh(v * g) for v in data]
    m2 = max(abs(v) for v in out)
    return [v * peak / m2 for v in out]


def fade_edges(data, fade_in=0.005, fade_out=0.05):
    n = len(data)
    a, b = int(fade_in * RATE), int(fade_out * RATE)
    for i in range(min(a, n)):
        data[i] *= i / a
    for i in range(min(b, n)):
        data[n - 1 - i] *= i / b
    return data


def write_wav(path, data):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in data))
