"""Hats, glasses, jewellery, bags and the small extras (scarves, belts, gloves)."""

import math

from figure import CX, EYE_DX, EYE_Y, HAND_C, arm_point, arm_tube, hand, torso_outline
from svg import (
    Path,
    circle,
    ellipse,
    heart,
    light_of,
    line_of,
    path,
    piece,
    poly,
    rrect,
    shade_of,
    smooth,
    star,
    stroke,
)

GOLD = "#f2c35a"
SILVER = "#d9dde8"
PEARL = "#fbf5ee"

# The hands, as the viewer sees them: HandRight is the figure's right (viewer-left) hand.
RIGHT_HAND = HAND_C
LEFT_HAND = (2 * CX - HAND_C[0], HAND_C[1])
EAR_LOBE = (283, 248)


def flower(x, y, r, petal, centre="#ffd66e", n=5):
    petals = [circle(x + r * 0.62 * math.cos(2 * math.pi * i / n - 1.2), y + r * 0.62 * math.sin(2 * math.pi * i / n - 1.2), r * 0.48) for i in range(n)]
    return [piece(petals, petal, line_of(petal), 1.6), path(circle(x, y, r * 0.32), fill=centre, stroke=line_of(centre), sw=1.2)]


def leaf(x, y, ang, size, color="#8cc98a"):
    p = smooth([(0, 0, 1), (size * 0.5, -size * 0.28), (size, 0, 1), (size * 0.5, size * 0.28)]).rotated(ang, 0, 0).moved(x, y)
    return piece(p, color, line_of(color), 1.4)


# ---------------------------------------------------------------- hats


def beanie(color, accent="#ffffff"):
    dome = smooth([(258, 176, 1), (262, 124), (298, 86), (360, 74), (422, 86), (458, 124), (462, 176, 1)])
    cuff = smooth([(254, 150, 1), (360, 138), (466, 150, 1), (468, 180, 1), (360, 168), (252, 180, 1)])
    items = [piece(dome, color)]
    for x in range(-80, 81, 20):
        items.append(stroke(Path().M(CX + x * 0.9, 92 + abs(x) * 0.22).Q(CX + x, 120, CX + x * 1.05, 146), shade_of(color, 0.2), 2))
    items.append(piece(cuff, shade_of(color, 0.08)))
    for x in range(-96, 97, 12):
        y0 = 146 - 12 * (1 - (x / 106) ** 2)
        items.append(stroke(Path().M(CX + x, y0 + 6).L(CX + x, y0 + 28), shade_of(color, 0.22), 2))
    items.append(piece(circle(CX, 68, 25), accent, line_of(accent), 2.6))
    items.append(path(circle(CX - 8, 60, 6.5), fill="#ffffff", fill_opacity=0.6))
    return items


def sunhat(color, band="#f47a9a"):
    """Front: crown and the near half of the brim. Back: the whole brim, behind head and hair."""
    brim = ellipse(CX, 150, 176, 30)
    front_brim = smooth([(CX - 176, 150, 1), (CX - 120, 172), (CX, 182), (CX + 120, 172), (CX + 176, 150, 1), (CX + 120, 158), (CX, 160), (CX - 120, 158)])
    crown = smooth([(CX - 88, 160, 1), (CX - 86, 104), (CX - 50, 72), (CX, 66), (CX + 50, 72), (CX + 86, 104), (CX + 88, 160, 1)])
    back = [piece(brim, shade_of(color, 0.12))]
    front = [piece(front_brim, color), piece(crown, color)]
    front.append(piece(smooth([(CX - 88, 132, 1), (CX, 126), (CX + 88, 132, 1), (CX + 88, 150, 1), (CX, 146), (CX - 88, 150, 1)]), band, line_of(band), 2.4))
    front += flower(CX + 64, 138, 22, "#ffffff")
    front.append(stroke(Path().M(CX - 150, 162).Q(CX, 186, CX + 150, 162), shade_of(color, 0.2), 2))
    return back, front


def cap(color, accent="#ffffff"):
    dome = smooth([(262, 164, 1), (266, 116), (304, 82), (360, 72), (416, 82), (454, 116), (458, 164, 1)])
    visor = smooth([(262, 160, 1), (360, 150), (458, 160, 1), (440, 178), (360, 184), (280, 178)])
    items = [piece(dome, color)]
    for x in (-52, 0, 52):
        items.append(stroke(Path().M(CX, 74).Q(CX + x * 0.8, 100, CX + x * 1.4, 156), shade_of(color, 0.25), 2))
    items.append(path(circle(CX, 74, 6), fill=shade_of(color, 0.2)))
    items.append(piece(visor, accent, line_of(accent), 2.8))
    items.append(path(star(CX, 118, 16, 7), fill=accent, stroke=line_of(accent), sw=1.6))
    return items


def beret(color):
    body = smooth([(250, 146), (262, 102), (320, 76), (400, 74), (456, 100), (468, 136), (440, 150), (360, 152), (290, 156)])
    items = [piece(body, color)]
    items.append(piece(rrect(352, 62, 12, 16, 4), shade_of(color, 0.2), line_of(color), 2))
    items.append(stroke(Path().M(268, 138).Q(360, 152, 452, 132), shade_of(color, 0.25), 2.4))
    items.append(stroke(Path().M(300, 96).Q(340, 84, 380, 86), light_of(color, 0.4), 5))
    return items


def flower_crown(petals=("#f4a6c6", "#ffffff", "#f7c873", "#b9a2e6")):
    items = []
    pts = []
    for i in range(9):
        a = math.radians(200 + i * 140 / 8)
        pts.append((CX + 100 * math.cos(a), 176 + 72 * math.sin(a)))
    vine = smooth(pts, closed=False)
    items.append(stroke(vine, "#6fae72", 4))
    for i, (x, y) in enumerate(pts):
        items.append(leaf(x + 4, y + 2, -30 + i * 40, 20))
    for i, (x, y) in enumerate(pts):
        if i % 2 == 0:
            items += flower(x, y, 17 if i in (2, 4, 6) else 14, petals[(i // 2) % len(petals)])
        else:
            items.append(path(circle(x, y - 4, 5), fill="#ffffff", stroke=line_of("#ffffff"), sw=1.2))
    return items


def tiara(color=GOLD, gem="#f47a9a"):
    band = smooth(
        [(268, 150, 1), (300, 126), (330, 120, 1), (340, 96, 1), (350, 116, 1), (360, 80, 1), (370, 116, 1), (380, 96, 1), (390, 120, 1), (420, 126), (452, 150, 1), (440, 154), (360, 132), (280, 154)]
    )
    items = [piece(band, color)]
    items.append(path(heart(CX, 112, 16), fill=gem, stroke=line_of(gem), sw=1.6))
    items += [path(circle(x, y, 4.5), fill="#9ad7f0", stroke=line_of("#9ad7f0"), sw=1.2) for x, y in ((340, 112), (380, 112))]
    items.append(path(circle(CX - 3, 108, 2.4), fill="#ffffff"))
    return items


def animal_ears(color, inner="#f7b8cc", kind="bunny"):
    if kind == "bunny":
        ear = smooth([(318, 122), (296, 70), (296, 24), (314, 16), (332, 30), (338, 100)])
        ear_in = smooth([(318, 108), (306, 66), (308, 34), (318, 32), (326, 56), (328, 104)])
        band = smooth([(262, 160, 1), (290, 118), (360, 104), (430, 118), (458, 160, 1), (448, 164), (420, 128), (360, 116), (300, 128), (272, 164)])
        items = [piece([ear, ear.mirrored()], color), path([ear_in, ear_in.mirrored()], fill=inner)]
        items.append(piece(band, shade_of(color, 0.15), line_of(color), 2.2))
        return items
    ear = smooth([(300, 124, 1), (300, 70, 1), (346, 104, 1)])
    ear_in = smooth([(308, 114, 1), (308, 84, 1), (334, 104, 1)])
    band = smooth([(262, 160, 1), (290, 118), (360, 104), (430, 118), (458, 160, 1), (448, 164), (420, 128), (360, 116), (300, 128), (272, 164)])
    return [piece([ear, ear.mirrored()], color), path([ear_in, ear_in.mirrored()], fill=inner), piece(band, shade_of(color, 0.15), line_of(color), 2.2)]


def hood(color):
    """A raised rain hood: a ring around the face, worn in the hat's place."""
    outer = smooth([(CX, 72), (CX + 74, 86), (CX + 110, 150), (CX + 112, 236), (CX + 94, 298), (CX + 54, 326), (CX - 54, 326), (CX - 94, 298), (CX - 112, 236), (CX - 110, 150), (CX - 74, 86)])
    inner = smooth([(CX, 108), (CX + 64, 124), (CX + 88, 190), (CX + 82, 262), (CX + 52, 300), (CX - 52, 300), (CX - 82, 262), (CX - 88, 190), (CX - 64, 124)])
    # No clip paths: an even-odd ring leaves the face open.
    ring = outer + inner
    line = line_of(color)
    return [
        path(ring, fill=line, stroke=line, sw=6, fill_rule="evenodd"),
        path(ring, fill=color, fill_rule="evenodd"),
        stroke(inner, shade_of(color, 0.3), 3),
        stroke(Path().M(CX - 40, 88).Q(CX, 80, CX + 40, 88), light_of(color, 0.4), 5),
    ]


# ---------------------------------------------------------------- glasses


def lens_pair(shape_fn, frame, tint=None, tint_op=0.5, sw=4.5):
    items = []
    lenses = [shape_fn(CX - EYE_DX, EYE_Y + 2), shape_fn(CX + EYE_DX, EYE_Y + 2)]
    if tint:
        items.append(path(lenses, fill=tint, fill_opacity=tint_op))
    else:
        items.append(path(lenses, fill="#e8f4fb", fill_opacity=0.25))
    items.append(stroke(lenses, frame, sw))
    items.append(stroke(Path().M(CX - 12, EYE_Y - 2).Q(CX, EYE_Y - 8, CX + 12, EYE_Y - 2), frame, sw))
    for s in (-1, 1):
        arm = Path().M(CX + s * (EYE_DX + 24), EYE_Y - 4).L(CX + s * 74, EYE_Y - 8)
        items.append(stroke(arm, frame, sw - 0.5))
    glare = [Path().M(x - 10, EYE_Y + 4).L(x - 2, EYE_Y - 8) for x in (CX - EYE_DX, CX + EYE_DX)]
    items.append(stroke(glare, "#ffffff", 3, stroke_opacity=0.7))
    return items


def glasses(kind, frame, tint=None):
    if kind == "round":
        return lens_pair(lambda x, y: circle(x, y, 23), frame, tint)
    if kind == "heart":
        return lens_pair(lambda x, y: heart(x, y + 1, 52), frame, tint, 0.6)
    if kind == "cateye":
        def shape(x, y):
            s = 1 if x > CX else -1
            return smooth([(x - 24 * s, y - 6), (x - 20 * s, y + 14), (x, y + 20), (x + 18 * s, y + 12), (x + 28 * s, y - 16, 1), (x, y - 16)])
        return lens_pair(shape, frame, tint, 0.55)
    if kind == "star":
        return lens_pair(lambda x, y: star(x, y, 28, 14, rot=-90), frame, tint, 0.55, 4)
    return lens_pair(lambda x, y: rrect(x - 25, y - 17, 50, 36, 9), frame, tint)


# ---------------------------------------------------------------- jewellery


def earrings(kind, color=GOLD, gem="#f47a9a"):
    items = []
    for s in (-1, 1):
        x = EAR_LOBE[0] if s < 0 else 2 * CX - EAR_LOBE[0]
        y = EAR_LOBE[1]
        if kind == "pearl":
            items.append(path(circle(x, y, 6), fill=PEARL, stroke="#b8a898", sw=1.6))
            items.append(path(circle(x - 2, y - 2, 2), fill="#ffffff"))
        elif kind == "hoop":
            items.append(stroke(circle(x, y + 13, 13), line_of(color), 5.5))
            items.append(stroke(circle(x, y + 13, 13), color, 3))
        elif kind == "star":
            items.append(stroke(Path().M(x, y).L(x, y + 12), line_of(color), 2))
            items.append(path(star(x, y + 22, 11, 5), fill=color, stroke=line_of(color), sw=1.6))
        else:  # heart drops
            items.append(path(circle(x, y, 3.5), fill=color, stroke=line_of(color), sw=1.2))
            items.append(stroke(Path().M(x, y + 3).L(x, y + 12), line_of(color), 2))
            items.append(path(heart(x, y + 20, 16), fill=gem, stroke=line_of(gem), sw=1.6))
    return items


def necklace(kind, color=GOLD, gem="#f47a9a"):
    chain_pts = [(CX - 30, 330), (CX - 22, 356), (CX, 368), (CX + 22, 356), (CX + 30, 330)]
    chain = smooth(chain_pts, closed=False)
    if kind == "pearls":
        beads = []
        for i in range(13):
            t = i / 12
            a = math.pi * (1 - t)
            beads.append(circle(CX + 30 * math.cos(a), 334 + 34 * math.sin(a), 5))
        return [path(beads, fill=PEARL, stroke="#b8a898", sw=1.4)]
    if kind == "choker":
        band = smooth([(CX - 21, 300, 1), (CX, 306), (CX + 21, 300, 1), (CX + 21, 312, 1), (CX, 318), (CX - 21, 312, 1)])
        return [piece(band, color, line_of(color), 1.6), path(circle(CX, 320, 5), fill=gem, stroke=line_of(gem), sw=1.4)]
    items = [stroke(chain, line_of(color), 3.5), stroke(chain, color, 2)]
    if kind == "heart":
        items.append(path(heart(CX, 382, 26), fill=gem, stroke=line_of(gem), sw=2))
        items.append(path(ellipse(CX - 5, 376, 3.5, 2.5), fill="#ffffff", fill_opacity=0.7))
    elif kind == "star":
        items.append(path(star(CX, 382, 16, 7), fill=color, stroke=line_of(color), sw=1.6))
    return items


def wrist_band(side, color, ease=3.0, t0=0.975, t1=1.04):
    b = arm_tube(t0, t1, ease, 0, steps=2, cap_top=False, cap_bottom=False)
    return b if side < 0 else b.mirrored()


def bracelet(side, kind, color=GOLD, accent="#9ad7f0"):
    """side -1: the figure's right wrist (viewer-left); +1: its left wrist."""
    if kind == "bangle":
        return [piece(wrist_band(side, color), color, line_of(color), 2), stroke(_wrist_line(side, 1.0, 3), light_of(color, 0.5), 1.8)]
    if kind == "watch":
        band = wrist_band(side, "#f4a6c6", 2.6, 0.98, 1.035)
        (x, y), _ = arm_point(1.0)
        x = x if side < 0 else 2 * CX - x
        return [piece(band, "#f4a6c6", line_of("#f4a6c6"), 1.8), piece(rrect(x - 10, y - 9, 20, 18, 5), "#ffffff", "#8a7a9a", 2), path(circle(x, y, 3), fill=accent)]
    # beads
    beads = []
    (x, y), w = arm_point(1.0)
    y += 4
    for i in range(6):
        bx = x - w - 3 + i * (2 * w + 6) / 5
        beads.append(circle(bx if side < 0 else 2 * CX - bx, y + (i - 2.5) * 1.2 * -1, 4.2))
    cols = [accent, color, "#f4a6c6"]
    return [path([b], fill=cols[i % 3], stroke=line_of(cols[i % 3]), sw=1.2) for i, b in enumerate(beads)]


def _wrist_line(side, t, inset):
    (x, y), w = arm_point(t)
    p = Path().M(x - w, y - 2).L(x + w, y + 1)
    return p if side < 0 else p.mirrored()


# ---------------------------------------------------------------- bags and held things


def handbag(color, accent=GOLD):
    x, y = LEFT_HAND
    handle = Path().M(x - 22, y + 46).C(x - 20, y - 14, x + 20, y - 14, x + 22, y + 46)
    body = smooth([(x - 40, y + 40, 1), (x + 40, y + 40, 1), (x + 48, y + 104), (x + 40, y + 112), (x - 40, y + 112), (x - 48, y + 104)])
    flap = smooth([(x - 41, y + 40, 1), (x + 41, y + 40, 1), (x + 42, y + 64), (x, y + 78), (x - 42, y + 64)])
    return [
        stroke(handle, line_of(color), 8),
        stroke(handle, color, 4.5),
        piece(body, color),
        piece(flap, shade_of(color, 0.1), line_of(color), 2.4),
        path(circle(x, y + 74, 6), fill=accent, stroke=line_of(accent), sw=1.6),
    ]


def tote(color, accent="#ffffff"):
    x, y = RIGHT_HAND
    body = smooth([(x - 50, y + 34, 1), (x + 46, y + 34, 1), (x + 52, y + 148, 1), (x - 56, y + 148, 1)])
    handle = Path().M(x - 26, y + 36).C(x - 26, y - 20, x + 22, y - 20, x + 22, y + 36)
    return [
        stroke(handle, line_of(color), 8),
        stroke(handle, light_of(color, 0.2), 4.5),
        piece(body, color),
        path(heart(x - 2, y + 96, 40), fill=accent, stroke=line_of(accent), sw=2),
        stroke(Path().M(x - 48, y + 50).L(x + 46, y + 50), shade_of(color, 0.2), 2),
    ]


def crossbody(color, accent=GOLD):
    """Two layers: a strap from the figure's right shoulder across the chest, and the bag."""
    x, y = LEFT_HAND[0] - 18, 600
    strap = Path().M(296, 346).C(330, 420, 400, 520, x - 8, y - 10)
    strap_l = [stroke(strap, line_of(color), 9), stroke(strap, color, 5.5)]
    body = smooth([(x - 36, y - 14), (x + 34, y - 14), (x + 40, y + 36), (x, y + 50), (x - 40, y + 36)])
    bag = [piece(body, color), stroke(Path().M(x - 34, y + 4).Q(x, y + 22, x + 34, y + 4), shade_of(color, 0.25), 2.4), path(heart(x, y + 14, 14), fill=accent, stroke=line_of(accent), sw=1.4)]
    return strap_l, bag


def bouquet(petals=("#f4a6c6", "#ffffff", "#f7c873")):
    x, y = LEFT_HAND
    wrap = smooth([(x - 6, y + 44, 1), (x - 30, y - 40), (x + 34, y - 40), (x + 10, y + 44, 1)])
    items = []
    for i, (dx, dy) in enumerate(((-18, -52), (14, -56), (-2, -70), (26, -40), (-26, -34))):
        items += flower(x + dx, y + dy, 18, petals[i % len(petals)])
    items += [leaf(x - 30, y - 38, 200, 24), leaf(x + 30, y - 30, -20, 24)]
    items.append(piece(wrap, "#b9e0c8", line_of("#b9e0c8"), 2.4))
    items += _bow_small(x + 2, y + 6, "#f47a9a")
    return items


def _bow_small(x, y, c):
    wing = smooth([(x, y), (x - 14, y - 9), (x - 16, y + 7)])
    return [piece([wing, wing.mirrored(x)], c, line_of(c), 1.8), path(circle(x, y, 4), fill=light_of(c, 0.2))]


def balloon(color="#f47a9a"):
    x, y = RIGHT_HAND
    bx, by = 150, 330
    string = Path().M(x - 2, y - 4).C(x - 40, y - 120, bx + 30, by + 140, bx, by + 54)
    body = heart(bx, by, 110)
    return [
        stroke(string, "#9a8aa6", 2),
        piece(body, color),
        path(ellipse(bx - 22, by - 18, 10, 14), fill="#ffffff", fill_opacity=0.55),
        path(poly([(bx - 6, by + 58), (bx + 6, by + 58), (bx, by + 50)]), fill=line_of(color)),
    ]


def teddy(color="#d9a26a"):
    x, y = LEFT_HAND
    cx, cy = x + 6, y + 86
    shapes = [
        circle(cx - 30, cy - 74, 12),
        circle(cx + 30, cy - 74, 12),
        circle(cx, cy - 52, 32),
        ellipse(cx, cy + 10, 34, 40),
        ellipse(cx - 34, cy - 6, 12, 20),
        ellipse(cx + 36, cy - 12, 12, 20),
        ellipse(cx - 20, cy + 46, 15, 12),
        ellipse(cx + 20, cy + 46, 15, 12),
    ]
    face = [
        path(ellipse(cx, cy - 42, 13, 10), fill=light_of(color, 0.45)),
        path([circle(cx - 12, cy - 56, 3.4), circle(cx + 12, cy - 56, 3.4)], fill="#3d2838"),
        path(ellipse(cx, cy - 46, 5, 3.5), fill="#3d2838"),
        path(ellipse(cx, cy + 14, 18, 22), fill=light_of(color, 0.35)),
    ]
    return [piece(shapes, color)] + face + _bow_small(cx, cy - 22, "#9ad7f0")


# ---------------------------------------------------------------- extras


def knit_scarf(color, accent="#ffffff"):
    wrap = smooth([(CX - 50, 330), (CX - 26, 316), (CX, 318), (CX + 26, 316), (CX + 50, 330), (CX + 46, 360), (CX, 372), (CX - 46, 360)])
    tail = smooth([(CX - 40, 350, 1), (CX - 6, 354, 1), (CX - 12, 520, 1), (CX - 48, 516, 1)])
    items = [piece(tail, color), piece(wrap, color)]
    for y in (380, 430, 480):
        items.append(path(poly([(CX - 38 - (y - 350) * 0.05, y), (CX - 8 - (y - 350) * 0.04, y), (CX - 8 - (y - 362) * 0.04, y + 14), (CX - 39 - (y - 362) * 0.05, y + 14)]), fill=accent))
    items.append(path(poly([(CX - 48, 330), (CX + 48, 330), (CX + 46, 342), (CX - 48, 342)]), fill=accent))
    for x in range(-46, -8, 7):
        items.append(stroke(Path().M(CX + x - 0.2 * (x + 30), 518).L(CX + x - 0.2 * (x + 30), 536), color, 3))
    return items


def neck_scarf(color, accent="#ffffff"):
    band = smooth([(CX - 24, 318), (CX, 326), (CX + 24, 318), (CX + 26, 334), (CX, 344), (CX - 26, 334)])
    tri = smooth([(CX - 18, 336, 1), (CX + 18, 336, 1), (CX + 30, 384, 1)])
    knot = ellipse(CX, 340, 9, 8)
    items = [piece([band, tri], color), piece(knot, shade_of(color, 0.1), line_of(color), 2)]
    items.append(path([circle(CX + 6, 356, 2.6), circle(CX + 16, 368, 2.6), circle(CX - 4, 350, 2.2)], fill=accent))
    return items


def belt(color, buckle=GOLD, y=540):
    band = torso_outline(y, y + 16, 9)
    return [
        piece(band, color),
        piece(rrect(CX - 13, y - 3, 26, 22, 4), "none", line_of(buckle), 2.5),
        stroke(rrect(CX - 13, y - 3, 26, 22, 4), buckle, 3),
        stroke(Path().M(CX, y + 2).L(CX, y + 14), buckle, 2.4),
    ]


def sash(color, y=538):
    band = torso_outline(y, y + 18, 7)
    return [piece(band, color)] + _bow_small_big(CX + 40, y + 9, color)


def _bow_small_big(x, y, c):
    wing = smooth([(x, y), (x - 20, y - 14), (x - 24, y + 10)])
    tail = smooth([(x - 2, y + 4), (x - 12, y + 40), (x - 2, y + 36), (x + 4, y + 6)])
    return [piece([wing, wing.mirrored(x), tail, tail.mirrored(x)], c, line_of(c), 2.2), piece(circle(x, y, 6), light_of(c, 0.15), line_of(c), 2)]


def mittens(color, accent="#ffffff"):
    items = []
    for s in (-1, 1):
        h = hand(-1).scaled(1.14, HAND_C[0], HAND_C[1] - 10)
        cuff = arm_tube(0.9, 1.02, 4.5, 0, steps=2, cap_top=False, cap_bottom=False)
        if s > 0:
            h, cuff = h.mirrored(), cuff.mirrored()
        items.append(piece(h, color))
        items.append(piece(cuff, accent, line_of(accent), 2))
        for t in (0.93, 0.97):
            (x, y), w = arm_point(t)
            rib = Path().M(x - w - 3, y - 1).L(x + w + 3, y + 1)
            items.append(stroke(rib if s < 0 else rib.mirrored(), shade_of(accent, 0.25), 1.6))
        hx = HAND_C[0] if s < 0 else 2 * CX - HAND_C[0]
        items.append(path(heart(hx, HAND_C[1] + 12, 14), fill=accent))
    return items


def bracelet_icon(kind, color=GOLD, accent="#9ad7f0"):
    """Bracelets are thin bands on the figure; their buttons show them as rings instead."""
    if kind == "bangle":
        return [stroke(ellipse(100, 100, 60, 30), line_of(color), 16), stroke(ellipse(100, 100, 60, 30), color, 11), path(circle(100, 130, 9), fill="#f47a9a", stroke=line_of("#f47a9a"), sw=2)]
    if kind == "watch":
        strap = "#f4a6c6"
        return [
            stroke(ellipse(100, 100, 56, 30), line_of(strap), 16),
            stroke(ellipse(100, 100, 56, 30), strap, 11),
            piece(rrect(76, 102, 48, 44, 12), "#ffffff", "#8a7a9a", 3),
            path(circle(100, 124, 7), fill=accent),
        ]
    items = []
    cols = [accent, color, "#f4a6c6"]
    for k, (cx, cy) in enumerate(((80, 90), (120, 116))):
        for i in range(14):
            a = 2 * math.pi * i / 14
            c = cols[(i + k) % 3]
            items.append(path(circle(cx + 46 * math.cos(a), cy + 22 * math.sin(a), 7.5), fill=c, stroke=line_of(c), sw=1.6))
    return items


def mittens_icon(color, accent="#ffffff"):
    items = []
    for dx in (-34, 34):
        h = hand(-1).scaled(1.6, HAND_C[0], HAND_C[1]).moved(100 - HAND_C[0] + dx, 100 - HAND_C[1])
        items.append(piece(h if dx < 0 else h.mirrored(100 + dx), color))
        items.append(piece(rrect(100 + dx - 22, 40, 44, 18, 6), accent, line_of(accent), 2))
        items.append(path(heart(100 + dx, 118, 20), fill=accent))
    return items
