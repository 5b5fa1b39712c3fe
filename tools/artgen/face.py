"""Face items: eyes (whites and lash line), irises, eyebrows, lips, cheeks and make-up.

Every eye shape holds the iris circle (IRIS_R around the iris centre) so the irises need no
clipping; the lash line is a separate layer above the irises and hides their top edge.
"""

import math

from figure import CHEEK_Y, CX, EYE_DX, EYE_Y, MOUTH_Y
from svg import (
    Path,
    circle,
    ellipse,
    heart,
    light_of,
    line_of,
    mix,
    path,
    piece,
    shade_of,
    smooth,
    star,
    stroke,
)

LASH = "#3d2838"
WHITE = "#fffdfb"
IRIS_R = 12.5
IRIS_Y = EYE_Y + 2


def both(p):
    """A shape drawn for the viewer-left eye, and its mirror for the other."""
    return [p, p.mirrored()]


def eye_centre(side):
    return CX + side * EYE_DX


# Eye shapes for the viewer-left eye: (white outline points, lash line points, lash flicks).
EYE_SHAPES = {
    "round": dict(
        white=[(304, 219), (309, 206), (325, 200), (341, 206), (346, 219), (340, 233), (325, 238), (310, 233)],
        lash=[(301, 214), (310, 202), (325, 197), (340, 202), (348, 212)],
        flicks=[((302, 212), (295, 206)), ((306, 206), (300, 199))],
        lower=True,
    ),
    "almond": dict(
        white=[(300, 222, 1), (310, 209), (326, 204), (342, 209), (350, 218, 1), (342, 231), (326, 236), (310, 232)],
        lash=[(298, 222), (310, 206), (326, 201), (343, 206), (352, 216)],
        flicks=[((299, 220), (290, 214)), ((302, 214), (294, 207))],
        lower=False,
    ),
    "doe": dict(
        white=[(302, 220), (307, 204), (325, 197), (343, 204), (348, 220), (342, 235), (325, 240), (308, 235)],
        lash=[(299, 217), (307, 201), (325, 194), (343, 201), (350, 214)],
        flicks=[((300, 214), (291, 209)), ((303, 207), (295, 200)), ((309, 201), (305, 193)), ((317, 197), (315, 189))],
        lower=True,
    ),
    "cat": dict(
        white=[(301, 224, 1), (309, 210), (326, 203), (343, 207), (351, 214, 1), (345, 229), (327, 236), (311, 233)],
        lash=[(300, 224), (310, 207), (327, 200), (344, 204), (352, 212)],
        flicks=[((301, 221), (290, 210))],
        lower=False,
    ),
}


def eyes(kind):
    """Two layers: the whites (below the irises) and the lash line (above them)."""
    s = EYE_SHAPES[kind]
    white = smooth(s["white"])
    whites = [piece(both(white), WHITE, "#8a6a7a", 1.6)]
    # A soft shade under the upper lid gives the eye depth.
    lid = smooth([(s["white"][0][0] + 2, 214), (325, 203), (s["white"][4][0] - 2, 213), (325, 210)])
    whites.append(path(both(lid), fill="#e9dde6"))
    lash_pts = s["lash"]
    upper = smooth(lash_pts, closed=False)
    lash = [stroke(both(upper), LASH, 5)]
    for a, b in s["flicks"]:
        f = Path().M(*a).Q((a[0] + b[0]) / 2 + 1, (a[1] + b[1]) / 2 + 2, *b)
        lash.append(stroke(both(f), LASH, 3.2))
    if s["lower"]:
        lower = Path().M(312, 236).Q(325, 242, 338, 236)
        lash.append(stroke(both(lower), mix(LASH, "#ffffff", 0.35), 1.8))
    return whites, lash


def irises(color):
    c = color
    items = []
    for side in (-1, 1):
        x = eye_centre(side)
        items.append(path(circle(x, IRIS_Y, IRIS_R), fill=c, stroke=line_of(c), sw=1.8))
        items.append(path(ellipse(x, IRIS_Y + 4, IRIS_R - 3, IRIS_R - 6), fill=light_of(c, 0.3)))
        items.append(path(circle(x, IRIS_Y, 6), fill=mix(c, "#1e1420", 0.75)))
        items.append(path(circle(x - 4, IRIS_Y - 5, 3.6), fill="#ffffff"))
        items.append(path(circle(x + 4.5, IRIS_Y + 4, 1.6), fill="#ffffff"))
    return items


def irises_icon(color):
    """An eye with the iris in it, so the button shows more than a coloured dot."""
    whites, lash = eyes("round")
    return whites + irises(color) + lash


# Brow shapes for the viewer-left brow: filled tapered outlines.
BROWS = {
    "soft": [(303, 190), (314, 181), (330, 178), (346, 182), (345, 186), (330, 184), (314, 186)],
    "arched": [(301, 192), (312, 178), (328, 173), (347, 180), (346, 185), (329, 180), (313, 185)],
    "straight": [(303, 186), (320, 181), (346, 181), (347, 186, 1), (320, 187), (304, 190)],
    "bold": [(302, 189), (313, 178), (331, 175), (348, 180), (347, 188), (330, 184), (314, 188)],
}


def eyebrows(kind, color):
    p = smooth(BROWS[kind])
    # A soft, lighter rim under the brow: dark brows on the deepest skin tone would otherwise
    # all but vanish; on light skin the rim melts into the face.
    rim = mix(color, "#ffffff", 0.55)
    return [path(both(p), fill=rim, stroke=rim, sw=2.4, opacity=0.4),
            path(both(p), fill=color, stroke=line_of(color), sw=1.2)]


def lips(kind, color):
    y = MOUTH_Y
    line = line_of(color)
    if kind == "smile":
        m = Path().M(344, y - 2).Q(360, y + 10, 376, y - 2)
        return [stroke(m, line, 3), path(ellipse(360, y + 8, 6, 2.4), fill=shade_of(color, 0.05), fill_opacity=0.6)]
    if kind == "grin":
        mouth = smooth([(340, y - 4, 1), (360, y - 1), (380, y - 4, 1), (372, y + 10), (360, y + 14), (348, y + 10)])
        teeth = smooth([(343, y - 3, 1), (360, y), (377, y - 3, 1), (374, y + 2), (360, y + 4), (346, y + 2)])
        tongue = smooth([(350, y + 9), (360, y + 5), (370, y + 9), (360, y + 13)])
        return [
            piece(mouth, "#a8405a", line_of("#a8405a"), 1.8),
            path(teeth, fill="#ffffff"),
            path(tongue, fill="#ec7f95"),
        ]
    if kind == "pout":
        upper = smooth([(344, y, 1), (352, y - 6), (360, y - 3), (368, y - 6), (376, y, 1), (360, y + 1)])
        lower = smooth([(345, y + 1, 1), (360, y + 1), (375, y + 1, 1), (368, y + 9), (360, y + 10), (352, y + 9)])
        return [
            piece([upper, lower], color, line, 1.4),
            stroke(Path().M(346, y + 0.5).Q(360, y + 3, 374, y + 0.5), line, 1.6),
            path(ellipse(358, y + 5, 5, 2), fill=light_of(color, 0.5)),
        ]
    if kind == "heart":
        upper = smooth([(346, y, 1), (353, y - 5), (360, y - 2), (367, y - 5), (374, y, 1), (360, y + 1)])
        lower = smooth([(346, y + 1, 1), (360, y + 1), (374, y + 1, 1), (366, y + 8), (360, y + 9), (354, y + 8)])
        return [
            piece([upper, lower], color, line, 1.3),
            stroke(Path().M(348, y + 0.5).Q(360, y + 3, 372, y + 0.5), line, 1.5),
            path(ellipse(357, y + 5, 4, 1.6), fill=light_of(color, 0.55)),
        ]
    # "natural": a closed soft smile with a tinted lower lip.
    lower = smooth([(346, y, 1), (360, y + 3), (374, y, 1), (367, y + 8), (360, y + 9), (353, y + 8)])
    return [
        path(lower, fill=color),
        stroke(Path().M(344, y - 1).Q(360, y + 5, 376, y - 1), line, 2.6),
        path(ellipse(358, y + 5, 4, 1.5), fill=light_of(color, 0.5)),
    ]


def cheeks(color, kind="round"):
    if kind == "hearts":
        return [path(both(heart(312, CHEEK_Y, 16)), fill=color, fill_opacity=0.8)]
    return [
        path(both(ellipse(311, CHEEK_Y, 16, 9)), fill=color, fill_opacity=0.45),
        path(both(ellipse(311, CHEEK_Y, 9, 5)), fill=color, fill_opacity=0.35),
    ]


def eyeshadow(color):
    p = smooth([(298, 222), (304, 200), (325, 189), (346, 197), (354, 216), (340, 212), (325, 208), (310, 212)])
    return [path(both(p), fill=color, fill_opacity=0.75)]


def freckles():
    dots = []
    for side in (-1, 1):
        for dx, dy, r in ((16, -4, 1.9), (24, -8, 1.6), (32, -3, 1.8), (40, -7, 1.5), (20, 3, 1.5), (30, 5, 1.7), (44, 1, 1.4)):
            dots.append(circle(CX + side * dx, CHEEK_Y - 8 + dy, r))
    return [path(dots, fill="#b8795e", fill_opacity=0.75)]


def face_star():
    s = star(404, CHEEK_Y - 4, 9, 4)
    return [path(s, fill="#ffd66e", stroke="#e0a13c", sw=1.5), path(circle(392, CHEEK_Y + 6, 2.4), fill="#ffd66e")]


def iris_fits(kind):
    """True when the iris circle lies inside the eye white (checked on a flattened outline)."""
    pts = _flatten(smooth(EYE_SHAPES[kind]["white"]))
    cx = eye_centre(-1)
    for k in range(36):
        a = 2 * math.pi * k / 36
        if not _inside(pts, cx + IRIS_R * math.cos(a), IRIS_Y + IRIS_R * math.sin(a)):
            return False
    return True


def _flatten(p, n=12):
    out, cur = [], None
    for c in p.cmds:
        if c[0] in "ML":
            cur = c[1]
            out.append(cur)
        elif c[0] == "C":
            (x0, y0), (x1, y1), (x2, y2), (x3, y3) = cur, c[1], c[2], c[3]
            for i in range(1, n + 1):
                t = i / n
                u = 1 - t
                out.append(
                    (
                        u**3 * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t**3 * x3,
                        u**3 * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t**3 * y3,
                    )
                )
            cur = c[3]
    return out


def _inside(poly, x, y):
    inside = False
    for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            inside = not inside
    return inside
