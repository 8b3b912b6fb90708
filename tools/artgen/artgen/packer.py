"""Skyline packing of sprites into one atlas page.

The page is the smallest power-of-two rectangle (up to 2048 x 2048) that
takes every sprite with `pad` pixels between neighbours and around the edge.
Sprites go in tallest first; each lands where the skyline lets it sit lowest
(then leftmost), which keeps the waste small for the mixed sizes of an atlas.
"""

MAX_SIDE = 2048


class Skyline:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.segments = [[0, 0, width]]  # x, y, width

    def _fit(self, i, w, h):
        x = self.segments[i][0]
        if x + w > self.width:
            return None
        y, left, j = 0, w, i
        while left > 0:
            if j >= len(self.segments):
                return None
            y = max(y, self.segments[j][1])
            if y + h > self.height:
                return None
            left -= self.segments[j][2]
            j += 1
        return y

    def insert(self, w, h):
        best = None
        for i in range(len(self.segments)):
            y = self._fit(i, w, h)
            if y is None:
                continue
            key = (y + h, self.segments[i][0])
            if best is None or key < best[0]:
                best = (key, i, y)
        if best is None:
            return None
        _, i, y = best
        x = self.segments[i][0]
        self._add(i, x, y + h, w)
        return x, y

    def _add(self, i, x, y, w):
        self.segments.insert(i, [x, y, w])
        j = i + 1
        while j < len(self.segments):
            seg, prev = self.segments[j], self.segments[j - 1]
            end = prev[0] + prev[2]
            if seg[0] < end:
                cut = end - seg[0]
                seg[0] += cut
                seg[2] -= cut
                if seg[2] <= 0:
                    del self.segments[j]
                    continue
                break
            break
        j = 0
        while j < len(self.segments) - 1:
            if self.segments[j][1] == self.segments[j + 1][1]:
                self.segments[j][2] += self.segments[j + 1][2]
                del self.segments[j + 1]
            else:
                j += 1


def page_sizes(limit=MAX_SIDE):
    sides = []
    s = 64
    while s <= limit:
        sides.append(s)
        s *= 2
    sizes = [(w, h) for w in sides for h in sides if max(w, h) <= 2 * min(w, h)]
    return sorted(sizes, key=lambda wh: (wh[0] * wh[1], wh[1], wh[0]))


def pack(items, pad=2, limit=MAX_SIDE):
    """items: list of (key, w, h). Returns (page_w, page_h, {key: (x, y)}) or None."""
    order = sorted(items, key=lambda it: (-it[2], -it[1], str(it[0])))
    area = sum((w + pad) * (h + pad) for _, w, h in items)
    for pw, ph in page_sizes(limit):
        if pw * ph < area:
            continue
        if any(w + 2 * pad > pw or h + 2 * pad > ph for _, w, h in items):
            continue
        sky = Skyline(pw - pad, ph - pad)
        places = {}
        for key, w, h in order:
            at = sky.insert(w + pad, h + pad)
            if at is None:
                break
            places[key] = (at[0] + pad, at[1] + pad)
        else:
            return pw, ph, places
    return None
