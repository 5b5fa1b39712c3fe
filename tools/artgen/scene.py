"""Backgrounds (full canvas), the extras placed around the figure, and the skybox textures.

The floor line of every room sits near y=860 so the figure's soles (y~1003) stand on it and
the floor extras (pets, plants) stand beside the feet.
"""

import math
import random

from svg import (
    Path,
    circle,
    ellipse,
    fmt,
    heart,
    light_of,
    line_of,
    mix,
    path,
    piece,
    poly,
    raw,
    rect,
    rrect,
    shade_of,
    smooth,
    star,
    stroke,
)
from accessories import flower, leaf

W, H = 720, 1280
FLOOR = 860


def vgrad(gid, stops, y0=0, y1=H):
    """A vertical gradient in user space (fractional coordinates would render flat)."""
    s = "".join(f'<stop offset="{o}%" stop-color="{c}"/>' for o, c in stops)
    return raw(
        f'<defs><linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="0" y1="{fmt(y0)}" x2="0" y2="{fmt(y1)}">{s}</linearGradient></defs>'
    )


def cloud(x, y, s=1.0, color="#ffffff"):
    blobs = [ellipse(x, y, 46 * s, 22 * s), circle(x - 22 * s, y - 10 * s, 22 * s), circle(x + 12 * s, y - 18 * s, 28 * s), circle(x + 36 * s, y - 4 * s, 18 * s)]
    return piece(blobs, color, mix(color, "#9ab0d0", 0.35), 2)


def tree(x, y, s=1.0, leaves="#9fd39a", trunk="#b98a66"):
    t = rrect(x - 12 * s, y - 10 * s, 24 * s, 120 * s, 8 * s)
    crown = [circle(x, y - 60 * s, 62 * s), circle(x - 50 * s, y - 20 * s, 44 * s), circle(x + 50 * s, y - 24 * s, 46 * s), circle(x, y - 4 * s, 48 * s)]
    items = [piece(t, trunk), piece(crown, leaves)]
    for dx, dy in ((-30, -70), (24, -50), (-44, -12), (40, -8), (2, -96)):
        items.append(path(circle(x + dx * s, y + dy * s, 7 * s), fill=light_of(leaves, 0.35)))
    return items


# Every backdrop reaches past the canvas by PAD_X at each side and PAD_Y above and below, so a
# view of any phone's shape (and the widest framing) stays covered. The margins carry on the
# backdrop's surfaces (wall, sky, floor, ground, their patterns) and hold none of its props:
# a window or a tree shows once, where it stands on the canvas.
PAD_X, PAD_Y = 420, 820
X0, Y0, X1, Y1 = -PAD_X, -PAD_Y, W + PAD_X, H + PAD_Y


def across(x, pitch, x0=X0, x1=X1):
    """x and its repeats every pitch, from before x0 to past x1: a pattern carried on."""
    start = x - math.ceil((x - x0) / pitch) * pitch - pitch
    return [start + k * pitch for k in range(int((x1 - start) // pitch) + 2)]


def outside(x, y, pad=0):
    """Whether (x, y) is off the canvas by more than pad."""
    return x < -pad or x > W + pad or y < -pad or y > H + pad


def scatter(seed, count, x0, y0, x1, y1, keep=lambda x, y: True, pad=8):
    """count points spread over the box, those on the canvas (and those keep refuses) left
    out: the margins' share of a scattered pattern (stars, flakes, tufts)."""
    rng = random.Random(seed)
    out = []
    for _ in range(count):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        if outside(x, y, pad) and keep(x, y):
            out.append((x, y, rng.random()))
    return out


def margin_only(el):
    """Marks a shape that paints only off the canvas (though its box spans it), so a picture
    of the canvas alone, such as the backdrop's icon, leaves it out."""
    el.margin_only = True
    return el


def pattern(shapes, **kw):
    """A pattern's shapes as two paths: those that reach onto the canvas, and the margins'
    share (margin_only)."""
    def on(p):
        xs, ys = [q[0] for q in p.points()], [q[1] for q in p.points()]
        return min(xs) < W and max(xs) > 0 and min(ys) < H and max(ys) > 0
    inner = [p for p in shapes if on(p)]
    outer = [p for p in shapes if not on(p)]
    return [path(inner, **kw)] + ([margin_only(path(outer, **kw))] if outer else [])


def floor_planks(color, y0=FLOOR):
    items = [path(rect(X0, y0, X1 - X0, Y1 - y0), fill=color)]
    ys = [y0]
    y, h = y0, 34
    while y < Y1:
        y += h
        h *= 1.25
        ys.append(y)
    rows = []
    rng = random.Random(7)
    for a, b in zip(ys, ys[1:]):
        lines = Path()
        rows.append(lines)
        lines.M(X0, a).L(X1, a)
        off = rng.uniform(0, 160)
        for x in across(int(off), 220):
            # A seam leans out from the middle; the canvas's last row stops its seams at the
            # bottom edge, and the margin carries each on.
            end = H if a < H < b else b
            x2 = x - (x - 360) * 0.04
            sx, sy = x, a
            if x >= W > x2:  # a margin seam leaning onto the canvas stops at its edge
                sx, sy = W, a + (end - a) * (x - W) / (x - x2)
            lines.M(sx, sy).L(x2, end)
            if end < b:  # on at a whole row's lean, not the steeper one of its cut-off top
                lines.M(x2, H).L(x2 + (x2 - x) * (b - H) / (b - a), b)
    # The rows below the canvas apart: a picture of the canvas alone leaves them out.
    line = shade_of(color, 0.18)
    items.append(stroke(sum((r for r, a in zip(rows, ys) if a < H), Path()), line, 2))
    items.append(margin_only(stroke(sum((r for r, a in zip(rows, ys) if a >= H), Path()), line, 2)))
    return items


def ridge(fill, left, right, base=None):
    """A hill's or a hedge's line carried on into the side margins: left and right are the
    (x, y) points of its top edge there, from where the canvas's shape ends (20 past the
    edge) outwards, leaving at about the slope that shape has there. Each piece starts a
    little inside that shape, so no seam shows, and closes down to base (default: 120 below
    its lowest point)."""
    out = []
    for pts, edge, inward in ((left, X0 - 40, 4), (right, X1 + 40, -4)):
        b = base or max(y for _, y in pts) + 120
        (x, y), rest = pts[0], list(pts[1:])
        xy = [(x + inward, b, 1), (x + inward, y + 6, 1), (x, y, 1)] + rest + [(edge, rest[-1][1], 1), (edge, b, 1)]
        out.append(path(smooth(xy), fill=fill))
    return out


def bedroom():
    wall = "#fbe3ec"
    ceiling = -260  # the cornice, above the canvas: the tallest views show the room's top
    items = [path(rect(X0, Y0, X1 - X0, ceiling - Y0), fill="#f4d3df")]
    items.append(path(rect(X0, ceiling, X1 - X0, FLOOR - ceiling), fill=wall))
    stripes = [rect(x, ceiling, 36, FLOOR - ceiling) for x in across(20, 88)]
    items += pattern(stripes, fill="#fdedf2")
    dots = [heart(x + 44, y, 12) for x in across(20, 88) for y in range(-50, FLOOR - 40, 110)]
    items += pattern(dots, fill="#f7cddc")
    items.append(path(rect(X0, ceiling, X1 - X0, 18), fill="#ffffff"))
    items.append(stroke(Path().M(X0, ceiling + 18).L(X1, ceiling + 18), "#e2c2d0", 2))
    # Window with curtains, upper left.
    items.append(vgrad("win", [(0, "#b8e2fb"), (100, "#e6f6ff")], 180, 460))
    items.append(piece(rrect(54, 170, 214, 290, 18), "#ffffff", "#c9a6b8", 3))
    items.append(path(rrect(70, 186, 182, 258, 10), fill="url(#win)"))
    items.append(cloud(132, 270, 0.7))
    items.append(cloud(206, 360, 0.5))
    items.append(path([rect(157, 186, 8, 258), rect(70, 311, 182, 8)], fill="#ffffff"))
    for s in (-1, 1):
        cur = smooth([(40, 150, 1), (108, 150, 1), (96, 260), (110, 400), (86, 500, 1), (36, 500, 1)])
        if s > 0:
            cur = cur.mirrored(161)
        items.append(piece(cur, "#f7a8c4"))
    items.append(piece(rrect(30, 140, 262, 16, 8), "#d98aa8", "#b0708a", 2))
    # A framed picture and a shelf on the right.
    items.append(piece(rrect(480, 200, 170, 136, 10), "#ffffff", "#c9a6b8", 3))
    items.append(path(rrect(494, 214, 142, 108, 6), fill="#cdeafa"))
    items.append(path(poly([(494, 322), (540, 262), (580, 322)]), fill="#a6d98c"))
    items.append(path(poly([(548, 322), (596, 250), (636, 322)]), fill="#8cc98a"))
    items.append(path(circle(606, 240, 14), fill="#ffd66e"))
    items.append(piece(rrect(470, 470, 200, 16, 6), "#e7c19c", "#b58e6a", 2))
    items += flower(510, 446, 16, "#f4a6c6")
    items.append(piece(rrect(498, 448, 24, 22, 5), "#9ad7f0", "#6aa8c0", 2))
    items.append(piece([rrect(560, 420, 20, 50, 3), rrect(584, 428, 18, 42, 3), rrect(606, 416, 22, 54, 3)], "#b9a2e6", "#8a72b8", 2))
    items.append(path(rect(X0, FLOOR - 22, X1 - X0, 22), fill="#ffffff"))
    items.append(stroke(Path().M(X0, FLOOR - 22).L(X1, FLOOR - 22), "#e2c2d0", 2))
    items += floor_planks("#e9c9a8")
    return items


def grass_tufts(spots):
    tufts = Path()
    for x, y in spots:
        tufts.M(x - 6, y).L(x - 2, y - 12).M(x, y).L(x + 2, y - 14).M(x + 6, y).L(x + 5, y - 10)
    return stroke(tufts, "#86c46c", 2.4)


def park():
    items = [vgrad("sky", [(0, "#9fd6f7"), (100, "#e8f7ff")], 0, 760), path(rect(X0, Y0, X1 - X0, 800 - Y0), fill="url(#sky)")]
    items += [cloud(120, 160, 1.1), cloud(560, 110, 0.9), cloud(420, 260, 0.6)]
    items += ridge("#c6e8b4", [(-20, 640), (-120, 690), (-300, 630)], [(740, 640), (850, 690), (1040, 630)])
    items.append(path(smooth([(-20, 760, 1), (-20, 640), (160, 590), (360, 650), (520, 600), (740, 640), (740, 760, 1)]), fill="#c6e8b4"))
    items += ridge("#b0dd9c", [(-20, 700), (-140, 735), (-330, 690)], [(740, 680), (880, 715), (1060, 680)])
    items.append(path(smooth([(-20, 800, 1), (-20, 700), (220, 670), (480, 720), (740, 680), (740, 800, 1)]), fill="#b0dd9c"))
    items += tree(100, 690, 1.1) + tree(640, 660, 0.9, "#a9dba0")
    items.append(path(rect(X0, 780, X1 - X0, Y1 - 780), fill="#a8da8e"))
    # The path widens toward the viewer, on past the canvas's bottom.
    t = (Y1 + 10 - 780) / (1280 - 780)
    items.append(path(poly([(300, 780), (420, 780), (420 + 220 * t, Y1 + 10), (300 - 220 * t, Y1 + 10)]), fill="#f1e2c4"))
    rng = random.Random(3)
    spots = []
    for _ in range(40):
        x, y = rng.uniform(0, W), rng.uniform(800, 1260)
        if 220 < x < 500:
            continue
        spots.append((x, y))

    def off_path(x, y):
        u = (y - 780) / 500
        return x < 300 - 220 * u - 20 or x > 420 + 220 * u + 20

    items.append(grass_tufts(spots))
    items.append(margin_only(grass_tufts([(x, y) for x, y, _ in scatter(13, 240, X0, 800, X1, Y1, off_path, pad=20)])))
    for x, y, c in ((60, 900, "#ffffff"), (150, 1000, "#f4a6c6"), (620, 930, "#ffd66e"), (680, 1060, "#ffffff"), (40, 1120, "#f4a6c6")):
        items += flower(x, y, 12, c)
    return items


def beach():
    items = [vgrad("sky", [(0, "#8fd0f2"), (100, "#e4f6ff")], 0, 640), path(rect(X0, Y0, X1 - X0, 660 - Y0), fill="url(#sky)")]
    items.append(path(circle(590, 170, 60), fill="#ffe39a"))
    items.append(path(circle(590, 170, 44), fill="#ffd66e"))
    items += [cloud(150, 200, 0.9), cloud(380, 130, 0.6)]
    items.append(path(rect(X0, 640, X1 - X0, 180), fill="#6fc6dd"))
    # Below the sand's margin curve, which dips under the sea's bottom edge.
    items.append(path([rect(X0, 800, -5 - X0, 60), rect(725, 800, X1 - 725, 60)], fill="#6fc6dd"))
    waves = Path()
    for y in (680, 730, 780):
        for x in across(0, 60):
            waves.M(x, y).Q(x + 15, y - 8, x + 30, y)
    items.append(stroke(waves, "#bfe8f2", 3))
    # The sand's edge and the foam on it run on into the margins along their own curve.
    sand = "#f7e2b5"
    items.append(path(Path().M(X0 - 20, 813).Q(-240, 844, -15, 820).L(-15, Y1 + 10).L(X0 - 20, Y1 + 10).Z(), fill=sand))
    items.append(path(Path().M(735, 807).L(740, 806).Q(920, 780, X1 + 20, 798).L(X1 + 20, Y1 + 10).L(735, Y1 + 10).Z(), fill=sand))
    items.append(path(smooth([(-20, 820, 1), (200, 800), (500, 826), (740, 806, 1), (740, Y1 + 10, 1), (-20, Y1 + 10, 1)]), fill=sand))
    foam = Path().M(X0 - 20, 815).Q(-240, 846, -20, 822).Q(200, 798, 380, 816).Q(560, 832, 740, 806).Q(920, 780, X1 + 20, 800)
    items.append(stroke(foam, "#ffffff", 6, stroke_opacity=0.8))
    # Palm tree at the left.
    trunk = smooth([(70, 900, 1), (92, 700), (130, 520), (150, 516), (114, 700), (98, 900, 1)])
    items.append(piece(trunk, "#c99a6a"))
    for y in range(560, 900, 40):
        items.append(stroke(Path().M(100 + (900 - y) * 0.1, y).L(118 + (900 - y) * 0.1, y - 6), "#a87a4e", 2))
    for ang in (-160, -120, -70, -30, 10):
        a = math.radians(ang)
        tip = (140 + 150 * math.cos(a), 520 + 90 * math.sin(a) + 40)
        frond = smooth([(140, 520), ((140 + tip[0]) / 2 + 10 * math.sin(a), (520 + tip[1]) / 2 - 40), tip, ((140 + tip[0]) / 2, (520 + tip[1]) / 2 - 10)])
        items.append(piece(frond, "#7cc98a"))
    items.append(path(star(600, 960, 26, 11), fill="#f7a07a", stroke="#d07a5a", sw=2))
    shell = smooth([(90, 1030, 1), (70, 1000), (100, 980), (130, 1000), (110, 1030, 1)])
    items.append(piece(shell, "#fbd3dc"))
    return items


def city_block(x, top, w, c):
    wins = []
    for wy in range(top + 30, 780, 60):
        for wx in range(int(x + 18), int(x + w - 30), 36):
            wins.append(rrect(wx, wy, 20, 30, 4))
    return [piece(rrect(x, top, w, 840 - top, 6), c, line_of(c), 2.5), path(wins, fill="#ffffff", fill_opacity=0.75)]


def city():
    items = [vgrad("sky", [(0, "#c4d6f7"), (100, "#f3e8ff")], 0, 820), path(rect(X0, Y0, X1 - X0, 840 - Y0), fill="url(#sky)")]
    items += [cloud(560, 140, 0.8), cloud(140, 90, 0.6)]
    blocks = [(0, 300, 130, "#f4c6d6"), (120, 220, 120, "#c8d8f0"), (230, 360, 110, "#f7e0b0"), (330, 260, 130, "#d4c8f0"), (450, 330, 110, "#bfe3d0"), (550, 200, 180, "#f4c6d6")]
    # The street goes on past the canvas with buildings of its own, none a copy of those on it.
    blocks += [(-440, 250, 150, "#bfe3d0"), (-300, 340, 130, "#c8d8f0"), (-180, 230, 166, "#f7e0b0"),
               (742, 320, 126, "#d4c8f0"), (860, 240, 140, "#f7e0b0"), (990, 330, 170, "#c8d8f0")]
    for x, top, w, c in blocks:
        items += city_block(x, top, w, c)
    items.append(path(rect(X0, 800, X1 - X0, 60), fill="#e8dce6"))
    items.append(path(rect(X0, FLOOR, X1 - X0, Y1 - FLOOR), fill="#dcd2e0"))
    tiles = Path()
    y, gap = 900, 60
    while y < Y1:
        if not 1140 < y <= H:  # the canvas's paving stops at 1140
            tiles.M(X0, y).L(X1, y)
        y, gap = y + gap, gap + 20
    for x in across(-200, 120, -1100, 1800):  # every line that crosses the margins
        top = 360 + (x - 360) * 0.55
        tiles.M(top, FLOOR).L(top + (x - top) * (Y1 - FLOOR) / (H - FLOOR), Y1)
    items.append(stroke(tiles, "#c6bace", 2))
    # Street lamp and a bench.
    items.append(piece(rrect(628, 420, 12, 470, 5), "#8a7aa6"))
    items.append(piece(smooth([(606, 430, 1), (662, 430, 1), (652, 390), (616, 390)]), "#8a7aa6"))
    items.append(path(ellipse(634, 440, 16, 8), fill="#fff1a8"))
    items.append(piece([rrect(30, 780, 170, 16, 6), rrect(30, 740, 170, 14, 6)], "#e7a77e"))
    items.append(piece([rrect(44, 796, 10, 60, 3), rrect(176, 796, 10, 60, 3)], "#8a7aa6"))
    return items


def night():
    items = [vgrad("sky", [(0, "#2a2858"), (70, "#5b4b8f"), (100, "#8a6aa8")], 0, 860), path(rect(X0, Y0, X1 - X0, 880 - Y0), fill="url(#sky)")]
    rng = random.Random(11)
    stars = []
    for _ in range(40):
        x, y = rng.uniform(10, W - 10), rng.uniform(10, 700)
        stars.append(star(x, y, rng.uniform(3, 7), 1.6))
    items.append(path(stars, fill="#fff4c0"))
    items.append(margin_only(path([star(x, y, 3 + 4 * r, 1.6) for x, y, r in scatter(17, 200, X0, Y0, X1, 700)], fill="#fff4c0")))
    items.append(path(smooth([(600, 110), (556, 140), (548, 196), (588, 238), (648, 236), (604, 204), (590, 160), (608, 118)]), fill="#fff4c0"))
    # Fairy lights on a drooping string, tied to a post at each side past the canvas.
    for x in (-34, 754):
        items.append(piece(rrect(x - 9, 70, 18, 800, 6), "#5a4060", "#2a2040", 2.5))
        items.append(piece(circle(x, 70, 13), "#6a5070", "#2a2040", 2.5))
    string = Path().M(-34, 90).L(-10, 90).Q(180, 220, 360, 120).Q(540, 220, 730, 90).L(754, 90)
    items.append(stroke(string, "#2a2040", 2.5))
    for i in range(13):
        t = i / 12
        if t <= 0.5:
            u = t * 2
            x = (1 - u) ** 2 * -10 + 2 * (1 - u) * u * 180 + u * u * 360
            y = (1 - u) ** 2 * 90 + 2 * (1 - u) * u * 220 + u * u * 120
        else:
            u = t * 2 - 1
            x = (1 - u) ** 2 * 360 + 2 * (1 - u) * u * 540 + u * u * 730
            y = (1 - u) ** 2 * 120 + 2 * (1 - u) * u * 220 + u * u * 90
        c = ["#ffd66e", "#f4a6c6", "#9ad7f0", "#b9e0a0"][i % 4]
        items.append(path(circle(x, y + 10, 13), fill=c, fill_opacity=0.35))
        items.append(path(ellipse(x, y + 10, 6, 8), fill=c))
    items += ridge("#35605a", [(-20, 790), (-130, 820), (-320, 780)], [(740, 790), (860, 820), (1040, 785)])
    items.append(path(smooth([(-20, 880, 1), (-20, 790), (120, 760), (260, 800), (360, 780), (480, 800), (620, 760), (740, 790), (740, 880, 1)]), fill="#35605a"))
    items.append(path(rect(X0, FLOOR, X1 - X0, Y1 - FLOOR), fill="#4a7a6a"))
    for x in (70, 650):
        items.append(piece([circle(x, 820, 44), circle(x - 40, 846, 30), circle(x + 40, 846, 30)], "#2f5a50", "#24463f", 2))
    glow = [circle(x, y, 3) for x, y in ((200, 760), (500, 730), (300, 700), (610, 690), (120, 700))]
    items.append(path(glow, fill="#e8ff9a"))
    return items


def stage():
    items = [path(rect(X0, Y0, X1 - X0, Y1 - Y0), fill="#f6dff0")]
    # The stage's frame stands past the canvas, behind the curtains' outer edges and over the
    # valance: what a wider view shows around the opening.
    frame = "#b8557e"
    items.append(path([rect(X0, Y0, -10 - X0, FLOOR - Y0), rect(730, Y0, X1 - 730, FLOOR - Y0),
                       rect(X0, Y0, X1 - X0, -Y0)], fill=frame))
    trim = Path().M(-14, FLOOR).L(-14, -8).L(734, -8).L(734, FLOOR)
    items.append(stroke(trim, "#ffd66e", 5, stroke_linejoin="round"))
    items.append(path(ellipse(360, 560, 300, 420), fill="#fbeef8"))
    items.append(path(ellipse(360, 560, 200, 320), fill="#fff6fb"))
    for s in (-1, 1):
        cur = smooth([(-10, 60, 1), (160, 60, 1), (120, 300), (150, 560), (110, 880, 1), (-10, 880, 1)])
        if s > 0:
            cur = cur.mirrored(360)
        items.append(piece(cur, "#e87aa0"))
        for k in (40, 80, 120):
            fold = Path().M(k, 80).Q(k - 10, 480, k - 20, 860)
            items.append(stroke(fold if s < 0 else fold.mirrored(360), "#c85a82", 3))
    val = smooth([(-10, 0, 1), (730, 0, 1), (730, 90), (640, 110), (540, 90), (450, 110), (360, 90), (270, 110), (180, 90), (90, 110), (-10, 90)])
    items.append(piece(val, "#d8608a"))
    items.append(path([circle(x, 96, 7) for x in range(45, 720, 90)], fill="#ffd66e"))
    items += floor_planks("#d9a77c", FLOOR)
    items.append(path(rect(X0, FLOOR, X1 - X0, 16), fill="#b8845a"))
    return items


def snow():
    items = [vgrad("sky", [(0, "#cfe0f6"), (100, "#f4f8ff")], 0, 800), path(rect(X0, Y0, X1 - X0, 920 - Y0), fill="url(#sky)")]
    items += ridge("#e4eefa", [(-20, 620), (-140, 680), (-330, 610)], [(740, 580), (900, 545), (1060, 590)], base=780)
    items.append(path(smooth([(-20, 780, 1), (-20, 620), (200, 560), (420, 640), (740, 580, 1), (740, 780, 1)]), fill="#e4eefa"))
    for x, y, s in ((90, 700, 1.0), (640, 690, 0.9), (560, 640, 0.6)):
        tri = [poly([(x, y - 200 * s), (x - 70 * s, y - 60 * s), (x + 70 * s, y - 60 * s)]), poly([(x, y - 140 * s), (x - 90 * s, y + 20 * s), (x + 90 * s, y + 20 * s)])]
        items.append(piece(tri, "#7fb8a8"))
        items.append(path(poly([(x, y - 200 * s), (x - 30 * s, y - 150 * s), (x + 30 * s, y - 150 * s)]), fill="#ffffff"))
        items.append(piece(rrect(x - 12 * s, y + 20 * s, 24 * s, 40 * s, 4), "#b98a66"))
    items += ridge("#ffffff", [(-20, 860), (-150, 885), (-330, 850)], [(740, 780), (900, 760), (1060, 785)], base=Y1 + 10)
    items.append(path(smooth([(-20, 860, 1), (160, 780), (400, 820), (740, 780, 1), (740, Y1 + 10, 1), (-20, Y1 + 10, 1)]), fill="#ffffff"))
    rng = random.Random(5)
    flakes = [circle(rng.uniform(0, W), rng.uniform(0, 760), rng.uniform(2.5, 5.5)) for _ in range(46)]
    items.append(path(flakes, fill="#ffffff"))
    items.append(margin_only(path([circle(x, y, 2.5 + 3 * r) for x, y, r in scatter(29, 240, X0, Y0, X1, 760)], fill="#ffffff")))
    return items


BACKGROUNDS = {"bedroom": bedroom, "park": park, "beach": beach, "city": city, "night": night, "stage": stage, "snow": snow}


# ---------------------------------------------------------------- extras around the figure


def sun():
    items = []
    rays = Path()
    for i in range(12):
        a = math.radians(i * 30)
        rays.M(110 + 62 * math.cos(a), 150 + 62 * math.sin(a)).L(110 + 86 * math.cos(a), 150 + 86 * math.sin(a))
    items.append(stroke(rays, "#f7b84a", 8))
    items.append(piece(circle(110, 150, 50), "#ffd66e"))
    items.append(path([circle(94, 144, 5), circle(126, 144, 5)], fill="#8a5a3a"))
    items.append(stroke(Path().M(96, 162).Q(110, 174, 124, 162), "#8a5a3a", 3.4))
    items.append(path([ellipse(86, 160, 8, 5), ellipse(134, 160, 8, 5)], fill="#f79a7a", fill_opacity=0.6))
    return items


def moon():
    m = smooth([(650, 96), (600, 130), (592, 190), (630, 240), (690, 244), (650, 212), (636, 160), (660, 110)])
    items = [piece(m, "#fff1a8")]
    items += [path(star(x, y, r, r * 0.45), fill="#fff1a8", stroke="#e0c060", sw=1.5) for x, y, r in ((560, 120, 14), (690, 300, 10), (580, 270, 8))]
    return items


def bunting():
    string = Path().M(-10, 60).Q(360, 170, 730, 60)
    items = [stroke(string, "#b88aa6", 3)]
    cols = ["#f4a6c6", "#9ad7f0", "#ffd66e", "#b9e0a0", "#c8b2f0"]
    for i in range(11):
        t = (i + 0.5) / 11
        x = (1 - t) ** 2 * -10 + 2 * (1 - t) * t * 360 + t * t * 730
        y = (1 - t) ** 2 * 60 + 2 * (1 - t) * t * 170 + t * t * 60
        c = cols[i % len(cols)]
        items.append(piece(poly([(x - 24, y - 2), (x + 24, y + 2 - (x - 360) * 0.02), (x, y + 50)]), c, line_of(c), 2))
    return items


def clouds_top():
    return [cloud(600, 150, 1.0), cloud(480, 230, 0.6), cloud(680, 260, 0.5)]


def rainbow():
    items = []
    for i, c in enumerate(["#f7a0b0", "#ffc98a", "#fff1a0", "#b9e8a8", "#a8d8f5", "#c8b2f0"]):
        r = 300 - i * 26
        p = Path().M(360 - r, 700).C(360 - r, 700 - r * 1.33, 360 + r, 700 - r * 1.33, 360 + r, 700)
        items.append(stroke(p, c, 27, stroke_linecap="butt"))
    items += [cloud(70, 700, 1.1), cloud(660, 700, 1.1)]
    return items


def floor_lamp():
    return [
        piece(rrect(80, 560, 10, 300, 4), "#a88ab8"),
        piece(ellipse(85, 862, 40, 10), "#a88ab8"),
        piece(smooth([(40, 560, 1), (130, 560, 1), (112, 480, 1), (58, 480, 1)]), "#ffd9a8"),
        path(ellipse(85, 566, 60, 14), fill="#fff1c8", fill_opacity=0.6),
    ]


def plant_shelf():
    items = [piece(rrect(560, 520, 150, 14, 5), "#e7c19c")]
    items.append(piece(smooth([(600, 520, 1), (596, 470, 1), (650, 470, 1), (646, 520, 1)]), "#f4a6c6"))
    for ang, ln in ((-100, 70), (-60, 60), (-140, 60), (-20, 50), (200, 90), (170, 110)):
        a = math.radians(ang)
        items.append(leaf(623, 472, ang, ln))
    for x, y in ((580, 580), (560, 640)):
        items.append(leaf(x, y - 50, 100, 40))
    return items


def rug():
    r = ellipse(360, 1010, 250, 56)
    return [piece(r, "#c8b2f0"), path(ellipse(360, 1010, 200, 40), fill="#dcd0f7"), path(ellipse(360, 1010, 140, 26), fill="#f4a6c6", fill_opacity=0.6)]


def cat(x=110, y=960, color="#f7c873"):
    body = ellipse(x, y, 50, 44)
    head = circle(x - 2, y - 62, 36)
    ears = [poly([(x - 34, y - 74), (x - 30, y - 112), (x - 8, y - 92)]), poly([(x + 30, y - 74), (x + 26, y - 112), (x + 4, y - 92)])]
    tail = smooth([(x + 40, y + 20), (x + 84, y + 10), (x + 92, y - 40), (x + 80, y - 44), (x + 76, y - 6), (x + 40, y + 4)])
    items = [piece([tail, body] + ears + [head], color)]
    items.append(path([poly([(x - 28, y - 80), (x - 26, y - 102), (x - 14, y - 90)]), poly([(x + 22, y - 80), (x + 20, y - 102), (x + 8, y - 90)])], fill="#f7a8b8"))
    items.append(path([ellipse(x - 14, y - 64, 4, 5.5), ellipse(x + 10, y - 64, 4, 5.5)], fill="#3d2838"))
    items.append(path(heart(x - 2, y - 52, 8), fill="#f47a9a"))
    items.append(stroke(Path().M(x - 10, y - 44).Q(x - 2, y - 38, x - 2, y - 46).Q(x - 2, y - 38, x + 6, y - 44), "#3d2838", 2))
    whisk = Path().M(x - 22, y - 50).L(x - 44, y - 54).M(x - 22, y - 46).L(x - 42, y - 42).M(x + 18, y - 50).L(x + 40, y - 54).M(x + 18, y - 46).L(x + 38, y - 42)
    items.append(stroke(whisk, "#8a6a4a", 1.6))
    items.append(stroke([Path().M(x - 30, y - 20).Q(x - 20, y - 26, x - 10, y - 20), Path().M(x - 30, y + 4).Q(x - 20, y - 2, x - 10, y + 4)], shade_of(color, 0.3), 3))
    items.append(path([ellipse(x - 18, y + 42, 14, 8), ellipse(x + 18, y + 42, 14, 8)], fill=light_of(color, 0.4), stroke=line_of(color), sw=2))
    return items


def puppy(x=612, y=960, color="#ffffff", ear="#c89a70"):
    body = ellipse(x, y + 4, 52, 42)
    head = ellipse(x + 2, y - 60, 40, 36)
    items = [piece([body, head], color, "#9a8a8a", 2.6)]
    for s in (-1, 1):
        e = smooth([(x + s * 30, y - 86), (x + s * 52, y - 70), (x + s * 50, y - 30), (x + s * 36, y - 40)])
        items.append(piece(e, ear))
    items.append(path(ellipse(x + 16, y - 70, 12, 10), fill=ear, fill_opacity=0.7))
    items.append(path([circle(x - 12, y - 62, 5), circle(x + 16, y - 62, 5)], fill="#3d2838"))
    items.append(path(ellipse(x + 2, y - 46, 8, 6), fill="#3d2838"))
    items.append(path(ellipse(x + 2, y - 32, 6, 7), fill="#f47a9a"))
    items.append(piece(rrect(x - 30, y - 28, 64, 10, 5), "#9ad7f0", "#6aa8c0", 2))
    items.append(path(circle(x + 2, y - 14, 6), fill="#ffd66e", stroke="#c09a3a", sw=1.6))
    items.append(path([ellipse(x - 20, y + 42, 15, 9), ellipse(x + 22, y + 42, 15, 9)], fill="#ffffff", stroke="#9a8a8a", sw=2))
    return items


def flower_pot(x=70, y=1000, petal="#f4a6c6"):
    pot = smooth([(x - 34, y - 60, 1), (x + 34, y - 60, 1), (x + 26, y, 1), (x - 26, y, 1)])
    items = [stroke(Path().M(x, y - 60).Q(x - 6, y - 110, x - 4, y - 150), "#6fae72", 4)]
    items += [leaf(x - 4, y - 100, 200, 30), leaf(x, y - 110, -20, 30)]
    items += flower(x - 4, y - 160, 26, petal)
    items.append(piece(pot, "#e8a07a"))
    items.append(piece(rrect(x - 38, y - 66, 76, 16, 5), "#d98a64", line_of("#e8a07a"), 2))
    return items


def gifts(x=640, y=1000):
    items = []
    for bx, by, w, h, c, rib in ((x - 44, y - 70, 70, 70, "#9ad7f0", "#f47a9a"), (x + 10, y - 54, 54, 54, "#f4a6c6", "#ffd66e"), (x - 34, y - 120, 50, 50, "#c8b2f0", "#ffffff")):
        items.append(piece(rrect(bx, by, w, h, 5), c))
        items.append(path([rect(bx + w / 2 - 5, by, 10, h), rect(bx, by + h / 2 - 5, w, 10)], fill=rib))
        wing = smooth([(bx + w / 2, by), (bx + w / 2 - 16, by - 14), (bx + w / 2 - 18, by + 2)])
        items.append(piece([wing, wing.mirrored(bx + w / 2)], rib, line_of(rib), 1.8))
    return items


def hearts_frame():
    items = []
    for i in range(16):
        a = math.radians(-90 + i * 360 / 16)
        x, y = 360 + 200 * math.cos(a), 430 + 250 * math.sin(a)
        c = ["#f47a9a", "#c8b2f0", "#f7a8c4"][i % 3]
        items.append(path(heart(x, y, 34 if i % 2 == 0 else 24), fill=c, stroke=line_of(c), sw=1.6))
    return items


# ---------------------------------------------------------------- skybox textures


def sky(kind):
    if kind == "day":
        items = [vgrad("g", [(0, "#8fd0f7"), (100, "#e9f7ff")]), path(rect(0, 0, W, H), fill="url(#g)")]
        items += [cloud(140, 240, 1.2), cloud(540, 420, 1.0), cloud(260, 760, 0.8), cloud(600, 1000, 1.1)]
    elif kind == "sunset":
        items = [vgrad("g", [(0, "#8a7ad0"), (45, "#f4a6c6"), (100, "#ffd9a0")]), path(rect(0, 0, W, H), fill="url(#g)")]
        items.append(path(circle(360, 1040, 150), fill="#ffe4a8", fill_opacity=0.8))
        items += [cloud(150, 420, 1.0, "#fbd0e0"), cloud(560, 640, 1.1, "#fbd0e0")]
    elif kind == "night":
        items = [vgrad("g", [(0, "#1f1d48"), (100, "#5a4a8e")]), path(rect(0, 0, W, H), fill="url(#g)")]
        rng = random.Random(19)
        items.append(path([star(rng.uniform(0, W), rng.uniform(0, H), rng.uniform(3, 8), 1.8) for _ in range(70)], fill="#fff4c0"))
        items.append(path(circle(560, 220, 60), fill="#fff4c0"))
    else:  # candy: a pastel wash with soft bubbles
        items = [vgrad("g", [(0, "#fbd3e6"), (50, "#e4d8fb"), (100, "#c9ecf7")]), path(rect(0, 0, W, H), fill="url(#g)")]
        rng = random.Random(23)
        items.append(path([circle(rng.uniform(0, W), rng.uniform(0, H), rng.uniform(12, 60)) for _ in range(24)], fill="#ffffff", fill_opacity=0.28))
    return items
