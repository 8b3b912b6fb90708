"""The game's limited palette: night sea blues, lighthouse amber, warm coral.

Every picture takes its colours from here so that the screens read as one
set. Colours are (r, g, b) tuples; `mix` and `alpha` build the in-betweens.
"""

NIGHT = (15, 27, 45)
NAVY = (27, 42, 65)
SLATE = (50, 74, 95)
STEEL = (88, 116, 140)
TEAL = (46, 138, 153)
SEA = (79, 179, 191)
FOAM = (205, 237, 240)
SKY = (150, 205, 225)
CREAM = (246, 235, 217)
SAND = (226, 201, 160)
AMBER = (242, 177, 52)
GOLD = (255, 214, 110)
CORAL = (232, 106, 88)
ROSE = (240, 160, 150)
PLUM = (96, 76, 140)
LAVENDER = (170, 150, 210)
MOSS = (107, 163, 104)
PINE = (52, 96, 76)
BROWN = (120, 82, 60)
WOOD = (168, 120, 82)
INK = (34, 38, 48)
GREY = (138, 148, 166)
MIST = (212, 218, 228)
WHITE = (255, 255, 255)
RED = (220, 70, 70)

SKIN = [(246, 214, 186), (232, 190, 150), (205, 150, 112), (160, 110, 80)]
HAIR = [(40, 34, 40), (96, 62, 40), (150, 100, 60), (220, 190, 120), (200, 200, 205), (180, 70, 50)]


def mix(a, b, t):
    """The colour t of the way from a to b (t 0..1)."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def alpha(c, a):
    """The colour with an alpha of a (0..1)."""
    return (c[0], c[1], c[2], int(round(255 * a)))


def darker(c, t=0.25):
    return mix(c, (0, 0, 0), t)


def lighter(c, t=0.25):
    return mix(c, WHITE, t)


# Sky stops (top to bottom) for each time of day a scene can have.
SKIES = {
    "night": [NIGHT, NAVY, SLATE],
    "dusk": [PLUM, CORAL, GOLD],
    "dawn": [LAVENDER, ROSE, (255, 214, 170)],
    "day": [(110, 180, 215), SKY, FOAM],
    "storm": [(30, 38, 50), (55, 70, 84), (90, 104, 112)],
    "rain": [(60, 78, 96), (98, 118, 134), (140, 156, 166)],
    "dream": [(52, 40, 92), PLUM, (200, 150, 200)],
    "dark": [(8, 12, 22), NIGHT, (30, 40, 58)],
}

SEAS = {
    "night": [SLATE, NIGHT],
    "dusk": [(150, 90, 110), PLUM],
    "dawn": [(200, 160, 180), (110, 110, 160)],
    "day": [SEA, TEAL],
    "storm": [(50, 66, 76), (22, 30, 40)],
    "rain": [(84, 108, 120), (46, 62, 76)],
    "dream": [(150, 110, 170), (60, 44, 100)],
    "dark": [(20, 28, 44), (4, 6, 12)],
}
