"""The figure: one body on the 720x1280 canvas that every garment is measured against.

Coordinates are canvas pixels, y down. The figure faces the viewer; "left" in slot names is
the figure's own left, which is the viewer's right (x > 360). Geometry is written for the
viewer-left half and mirrored.
"""

import math

from svg import (
    CX,
    Path,
    ellipse,
    interp,
    lerp,
    limb,
    line_of,
    path,
    piece,
    shade_of,
    smooth,
    stroke,
)

# Landmarks (canvas y).
HEAD_TOP = 118
CHIN = 302
EYE_Y = 218
EYE_DX = 35  # eye centres at CX -/+ EYE_DX
BROW_Y = 184
NOSE_Y = 250
MOUTH_Y = 273
CHEEK_Y = 254
EAR_Y = 226
NECK_TOP, NECK_BASE = 280, 330
SHOULDER_Y = 352
WAIST_Y = 530
HIP_Y = 612
CROTCH_Y = 662
KNEE_Y = 810
ANKLE_Y = 955
SOLE_Y = 1003

# Viewer-left arm (the figure's right arm): centre line from the shoulder joint to the wrist.
ARM = [(293, 368), (282, 430), (269, 500), (258, 560), (250, 618)]
ARM_W = [20, 18, 15, 13.5, 12]
HAND_C = (246, 652)

# Viewer-left leg (the figure's right leg), hip to ankle.
LEG = [(326, 612), (325, 700), (326, 810), (327, 872), (330, 952)]
LEG_W = [34, 30, 20, 22, 12]

# Half-width of the torso by height, arms left out.
TORSO = [
    (320, 20),
    (334, 40),
    (344, 62),
    (354, 74),
    (370, 76),
    (404, 61),
    (440, 58),
    (490, 50),
    (530, 46),
    (570, 57),
    (612, 67),
    (650, 64),
]


def torso_w(y):
    return interp(TORSO, y)


def _along(centre, widths, t):
    """Point and half-width at fraction t (0..1) of a polyline centre line."""
    lens = [math.dist(a, b) for a, b in zip(centre, centre[1:])]
    total = sum(lens)
    d = max(0.0, min(1.0, t)) * total
    for i, ln in enumerate(lens):
        if d <= ln or i == len(lens) - 1:
            u = d / ln if ln else 0
            a, b = centre[i], centre[i + 1]
            return (lerp(a[0], b[0], u), lerp(a[1], b[1], u)), lerp(widths[i], widths[i + 1], u)
        d -= ln
    return centre[-1], widths[-1]


def _extend(centre, widths, t):
    """Like _along, but t < 0 or t > 1 runs on past the end along the end segment."""
    if t > 1:
        (x0, y0), (x1, y1) = centre[-2], centre[-1]
        total = sum(math.dist(a, b) for a, b in zip(centre, centre[1:]))
        k = (t - 1) * total / math.dist(centre[-2], centre[-1])
        return (x1 + (x1 - x0) * k, y1 + (y1 - y0) * k), widths[-1]
    if t >= 0:
        return _along(centre, widths, t)
    (x0, y0), (x1, y1) = centre[0], centre[1]
    total = sum(math.dist(a, b) for a, b in zip(centre, centre[1:]))
    ln = math.dist(centre[0], centre[1])
    k = t * total / ln
    return (x0 + (x1 - x0) * k, y0 + (y1 - y0) * k), widths[0]


def tube(centre, widths, t0, t1, ease=0.0, flare=0.0, steps=5, cap_top=True, cap_bottom=True):
    """A tube over part of a limb: t0..t1 of its length, widened by ease (plus flare at t1)."""
    cs, ws = [], []
    for i in range(steps + 1):
        t = lerp(t0, t1, i / steps)
        p, w = _extend(centre, widths, t)
        cs.append(p)
        ws.append(w + ease + flare * (i / steps) ** 2)
    return limb(cs, ws, cap_top=cap_top, cap_bottom=cap_bottom)


def arm_tube(t0, t1, ease=0.0, flare=0.0, **kw):
    return tube(ARM, ARM_W, t0, t1, ease, flare, **kw)


def leg_tube(t0, t1, ease=0.0, flare=0.0, **kw):
    return tube(LEG, LEG_W, t0, t1, ease, flare, **kw)


def leg_t(y):
    """The fraction along the leg at canvas height y."""
    return (y - LEG[0][1]) / (LEG[-1][1] - LEG[0][1])


def arm_t(y):
    return (y - ARM[0][1]) / (ARM[-1][1] - ARM[0][1])


def arm_point(t):
    return _along(ARM, ARM_W, t)


def leg_point(t):
    return _along(LEG, LEG_W, t)


def torso_outline(y0, y1, ease=0.0, step=24, flare=0.0, hem=None, top=None, reach=None):
    """Closed outline of the torso between heights y0 and y1, widened by ease.

    flare widens the lower end (grows with the square of the height fraction); reach, a
    function of y, is a half-width the outline never falls short of; hem and top,
    when given, are lists of (x offset from centre, y) points replacing the straight cut at
    that end, written for the viewer-left half from the side inward (mirrored for the right).
    """
    ys = [y0]
    y = y0
    while y + step < y1:
        y += step
        ys.append(y)
    # A sample just above the end makes the curve hook out past a flared hem.
    if reach and len(ys) > 1 and y1 - ys[-1] < step / 3:
        ys.pop()
    ys.append(y1)

    def hw(y):
        f = (y - y0) / (y1 - y0) if y1 > y0 else 0
        w = torso_w(y) + ease + flare * f * f
        return max(w, reach(y)) if reach else w

    side = [(CX - hw(y), y) for y in ys]
    last = len(side) - 1
    left = [(x, y, 1 if (i == 0 and top) or (i == last and hem) else 0) for i, (x, y) in enumerate(side)]
    if not top:
        left[0] = side[0] + (1,)
    if not hem:
        left[last] = side[last] + (1,)
    right = [(2 * CX - x, y, c) for x, y, c in reversed(left)]
    bottom = []
    if hem:
        half = [(CX + dx, y, 0) for dx, y in hem]
        bottom = half + [(2 * CX - x, y, 0) for x, y, _ in reversed(half)]
    upper = []
    if top:
        half = [(CX + dx, y, 0) for dx, y in top]
        upper = [(2 * CX - x, y, 0) for x, y, _ in half] + list(reversed(half))
    # Down the viewer-left side, across the hem, up the right side, back across the top.
    return smooth(left + bottom + right + upper)


# ---------------------------------------------------------------- skin


def hand(side=-1):
    """A relaxed hand hanging from the wrist, thumb toward the body."""
    hx, hy = HAND_C
    pts = [
        (hx - 11, hy - 32),
        (hx - 15, hy - 12),
        (hx - 15, hy + 14),
        (hx - 9, hy + 30),
        (hx + 1, hy + 35),
        (hx + 10, hy + 28),
        (hx + 14, hy + 12),
        (hx + 19, hy + 2),
        (hx + 17, hy - 10),
        (hx + 12, hy - 14),
        (hx + 13, hy - 30),
    ]
    p = smooth(pts)
    return p if side < 0 else p.mirrored()


def foot(side=-1):
    pts = [
        (318, 944),
        (317, 968),
        (307, 985),
        (305, 996),
        (316, 1004),
        (334, 1004),
        (346, 998),
        (345, 982),
        (342, 962),
        (342, 944),
    ]
    p = smooth(pts)
    return p if side < 0 else p.mirrored()


def head_shape():
    return smooth(
        [
            (360, HEAD_TOP),
            (408, 122),
            (434, 166),
            (432, 226),
            (418, 262),
            (392, 290),
            (360, CHIN),
            (328, 290),
            (302, 262),
            (288, 226),
            (286, 166),
            (312, 122),
        ]
    )


def neck_shape():
    return smooth(
        [
            (341, 270, 1),
            (379, 270, 1),
            (380, 318),
            (392, 338),
            (360, 346),
            (328, 338),
            (340, 318),
        ]
    )


def ear(side=-1):
    p = smooth([(290, 202), (278, 204), (274, 222), (280, 244), (292, 250)], closed=True)
    return p if side < 0 else p.mirrored()


def body_shapes():
    """Everything below the head as shapes: arms, hands, legs, feet, torso, neck."""
    shapes = []
    for s in (-1, 1):
        a = limb(ARM, ARM_W)
        shapes.append(a if s < 0 else a.mirrored())
        shapes.append(hand(s))
        lg = limb(LEG, LEG_W)
        shapes.append(lg if s < 0 else lg.mirrored())
        shapes.append(foot(s))
    shapes.append(torso_outline(322, 650))
    shapes.append(neck_shape())
    return shapes


def skin(tone, head_only=False):
    """The Skin layer: the whole bare figure in one tone, with a few quiet details.

    head_only keeps the head and neck, for icons that show just a face.
    """
    base = tone
    line = line_of(base)
    sh = shade_of(base, 0.14)
    items = [piece([neck_shape(), torso_outline(322, 420)] if head_only else body_shapes(), base, line, 2.6)]
    # Shadow under the chin and small contours that give the body form.
    items.append(path(smooth([(341, 286), (379, 286), (379, 304), (360, 312), (341, 304)]), fill=sh))
    for s in (-1, 1):
        knee = Path().M(318, 812).Q(326, 820, 336, 812)
        items.append(stroke(knee if s < 0 else knee.mirrored(), sh, 2.2))
        toes = Path().M(312, 994).Q(324, 999, 340, 995)
        items.append(stroke(toes if s < 0 else toes.mirrored(), sh, 1.6))
    collar = Path().M(322, 356).Q(340, 364, 352, 360)
    items.append(stroke(collar.both(), sh, 2))
    for s in (-1, 1):
        items.append(piece(ear(s), base, line, 2.6))
        inner = Path().M(288, 212).Q(280, 222, 287, 238)
        items.append(stroke(inner if s < 0 else inner.mirrored(), sh, 2))
    items.append(piece(head_shape(), base, line, 2.6))
    # Nose: a soft shadow and a nostril line, small so every face item suits it.
    items.append(path(ellipse(360, NOSE_Y - 2, 6, 4), fill=sh))
    items.append(stroke(Path().M(353, NOSE_Y + 2).Q(360, NOSE_Y + 6, 367, NOSE_Y + 2), line, 2))
    return items


def hands(tone):
    """The hands again, for a layer above skirts and coat fronts that would otherwise hide them.

    Filled without an outline across the wrist, so on a bare arm it joins the arm unseen.
    """
    line = line_of(tone)
    sh = shade_of(tone, 0.14)
    items = []
    for s in (-1, 1):
        h = hand(s)
        contour = _hand_contour()
        if s > 0:
            contour = contour.mirrored()
        items.append(path(h, fill=tone))
        items.append(stroke(contour, line, 5.2))
        # Three parted fingers and the thumb's crease: at the face zoom a hand with one line
        # read as a mitten.
        hx, hy = HAND_C
        fingers = Path()
        for dx, top, bottom in ((-8, 10, 27), (-2, 13, 31), (4, 12, 27)):
            fingers.M(hx + dx, hy + top).Q(hx + dx + 1, hy + (top + bottom) / 2, hx + dx + 2, hy + bottom)
        fingers.M(hx + 13, hy - 9).Q(hx + 9, hy - 2, hx + 8, hy + 6)
        items.append(stroke(fingers if s < 0 else fingers.mirrored(), sh, 1.6))
    return items


def _hand_contour():
    hx, hy = HAND_C
    return smooth([(hx - 12, hy - 26), (hx - 15, hy - 12), (hx - 15, hy + 14), (hx - 9, hy + 30), (hx + 1, hy + 35), (hx + 10, hy + 28), (hx + 14, hy + 12), (hx + 19, hy + 2), (hx + 17, hy - 10), (hx + 12, hy - 14), (hx + 13, hy - 26)], closed=False)


def guide():
    """A reference sheet for artists: the bare outline with the landmark heights."""
    items = [piece(body_shapes(), "#f4eef6", "#9a8aa6", 2)]
    items.append(piece(head_shape(), "#f4eef6", "#9a8aa6", 2))
    for y, c in (
        (HEAD_TOP, "#e07a9a"),
        (EYE_Y, "#7ab0e0"),
        (CHIN, "#e07a9a"),
        (SHOULDER_Y, "#7ac0a0"),
        (WAIST_Y, "#e0b07a"),
        (HIP_Y, "#7ac0a0"),
        (KNEE_Y, "#7ab0e0"),
        (ANKLE_Y, "#e0b07a"),
        (SOLE_Y, "#e07a9a"),
    ):
        items.append(stroke(Path().M(150, y).L(570, y), c, 1.5, stroke_dasharray="6 6"))
    items.append(stroke(Path().M(CX, 80).L(CX, 1040), "#c0b0c8", 1.5, stroke_dasharray="4 8"))
    return items
