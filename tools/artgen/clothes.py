"""Garments cut from the figure's own measurements (figure.py), so every piece sits in place.

Each layer is a list of elements. Ease (how far a garment stands off the body) grows with the
layer order, so an outer garment always covers what is under it: underwear 2, tops 6,
jackets 10, coats 13 px.
"""

from figure import (
    CX,
    arm_point,
    arm_tube,
    leg_point,
    leg_t,
    leg_tube,
    torso_outline,
    torso_w,
)
from svg import (
    Path,
    circle,
    ellipse,
    group,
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

NECKS = {
    "crew": [(-27, 331), (-20, 343), (-9, 349)],
    "v": [(-25, 331), (-14, 356), (-4, 380)],
    "scoop": [(-34, 336), (-27, 358), (-13, 370)],
    "boat": [(-46, 340), (-26, 345), (-9, 347)],
    "high": [(-22, 322), (-18, 330), (-8, 332)],
}


def seam(p, color, sw=2.0, t=0.3, **kw):
    return stroke(p, shade_of(color, t), sw, **kw)


def stitch(p, color, sw=1.6):
    return stroke(p, light_of(color, 0.45), sw, stroke_dasharray="5 4")


def across(y, ease, inset=3.0):
    """A line across the torso at height y, inside the garment's outline."""
    w = torso_w(y) + ease - inset
    return Path().M(CX - w, y).L(CX + w, y)


def sleeve_pair(t1, ease, flare=0.0, t0=0.0):
    s = arm_tube(t0, t1, ease, flare, cap_bottom=False)
    return [s, s.mirrored()]


def sleeve_hems(t1, ease, color, flare=0.0, sw=2.0):
    """A hem line across each sleeve end."""
    (x, y), w = arm_point(t1)
    w += ease + flare
    (x0, y0), _ = arm_point(max(0, t1 - 0.05))
    dx, dy = x - x0, y - y0
    ln = (dx * dx + dy * dy) ** 0.5 or 1
    nx, ny = -dy / ln, dx / ln
    back = 9
    bx, by = x - dx / ln * back, y - dy / ln * back
    p = Path().M(bx + nx * (w - 2), by + ny * (w - 2)).L(bx - nx * (w - 2), by - ny * (w - 2))
    return [seam(p, color, sw), seam(p.mirrored(), color, sw)]


def torso(y0, y1, ease, neck="crew", flare=0.0, hem=None):
    return torso_outline(y0, y1, ease, flare=flare, top=NECKS[neck] if neck else None, hem=hem)


def stripes_torso(y0, y1, ease, color, gap=26, band=12, start=None, flare=0.0):
    """Horizontal bands clipped by hand to the torso's side line."""
    out = []
    y = start if start is not None else y0 + gap / 2
    while y + band <= y1 - 4:
        def hw(v):
            f = (v - y0) / (y1 - y0)
            return torso_w(v) + ease - 1.5 + flare * f * f

        pts = [(CX - hw(y), y), (CX + hw(y), y), (CX + hw(y + band / 2), y + band / 2), (CX + hw(y + band), y + band), (CX - hw(y + band), y + band), (CX - hw(y + band / 2), y + band / 2)]
        out.append(poly(pts))
        y += gap
    return path(out, fill=color)


def stripes_sleeves(t0, t1, ease, color, n=3, flare=0.0):
    out = []
    for i in range(n):
        a = t0 + (t1 - t0) * (i + 0.35) / (n + 0.2)
        b = a + (t1 - t0) * 0.45 / (n + 0.2)
        s = arm_tube(a, b, ease - 1.5, 0, steps=2, cap_top=False, cap_bottom=False)
        out += [s, s.mirrored()]
    return path(out, fill=color)


# ---------------------------------------------------------------- tops


def tee(color, neck="crew", sleeve=0.3, hem_y=592, motif=None, accent="#ffffff", stripe=None):
    e = 6
    body = torso(330, hem_y, e, neck, flare=6, hem=[(-52, hem_y + 2), (-20, hem_y + 4)])
    items = [piece(body, color)]
    if stripe:
        items.append(stripes_torso(330, hem_y, e, stripe, start=392, flare=6))
        items.append(stroke(body, line_of(color), 3))
    items.append(seam(Path().M(CX - 48, hem_y - 8).Q(CX, hem_y - 4, CX + 48, hem_y - 8), color))
    items.append(seam(_neck_rib(neck), color, 2.4))
    if motif == "heart":
        items.append(path(heart(CX, 440, 44), fill=accent, stroke=line_of(accent), sw=2.4))
        items.append(path(ellipse(CX - 9, 430, 5, 3.5), fill="#ffffff", fill_opacity=0.6))
    elif motif == "star":
        items.append(path(star(CX, 446, 26, 11), fill=accent, stroke=line_of(accent), sw=2.4))
    elif motif == "pocket":
        items.append(piece(rrect(CX + 14, 404, 30, 32, 5), shade_of(color, 0.08), line_of(color), 2))
    elif motif == "cat":
        items += _cat_face(CX, 444, accent)
    if sleeve:
        sl = sleeve_pair(sleeve, e, 3)
        items.append(piece(sl, color))
        if stripe:
            items.append(stripes_sleeves(0.08, sleeve, e, stripe, n=max(1, round(sleeve * 7)), flare=3))
            items.append(stroke(sl, line_of(color), 3))
        items += sleeve_hems(sleeve, e, color, 3)
    return items


def _neck_rib(neck):
    pts = NECKS[neck]
    half = [(CX + dx, y + 5) for dx, y in pts]
    pts = half + [(2 * CX - x, y) for x, y in reversed(half)]
    return smooth(pts, closed=False)


def _cat_face(x, y, c):
    head = smooth([(x - 22, y + 14), (x - 26, y - 2), (x - 22, y - 24, 1), (x - 10, y - 14), (x + 10, y - 14), (x + 22, y - 24, 1), (x + 26, y - 2), (x + 22, y + 14), (x, y + 20)])
    return [
        piece(head, c, line_of(c), 2.2),
        path([circle(x - 9, y, 3), circle(x + 9, y, 3)], fill=line_of(c)),
        stroke(Path().M(x - 5, y + 8).Q(x, y + 12, x + 5, y + 8), line_of(c), 1.8),
    ]


def tank(color, accent=None, hem_y=592):
    e = 5
    top = [(-30, 356), (-22, 372), (-10, 380)]
    body = torso_outline(356, hem_y, e, flare=6, top=top, hem=[(-50, hem_y + 2)])
    straps = [poly([(312, 358), (324, 358), (334, 330), (324, 330)])]
    straps.append(straps[0].mirrored())
    items = [piece(straps + [body], color)]
    items.append(seam(Path().M(CX - 46, hem_y - 8).Q(CX, hem_y - 4, CX + 46, hem_y - 8), color))
    if accent:
        items.append(stripes_torso(356, hem_y, e, accent, gap=40, band=14, start=470, flare=6))
        items.append(stroke(body, line_of(color), 3))
    return items


def blouse(color, collar="#ffffff", sleeve=0.98, puff=False, hem_y=604, buttons=True, bow=None):
    e = 7
    body = torso(330, hem_y, e, "high", flare=8, hem=[(-54, hem_y + 2)])
    items = [piece(body, color)]
    if buttons:
        items.append(seam(Path().M(CX, 350).L(CX, hem_y - 2), color, 2))
        items.append(path([circle(CX + 6, y, 3.4) for y in range(376, hem_y - 20, 44)], fill=light_of(color, 0.6), stroke=line_of(color), sw=1.4))
    sl = arm_tube(0, sleeve, e, 2 if not puff else 0, cap_bottom=False)
    if puff:
        sl = arm_tube(0, sleeve, e + 6, -4, cap_bottom=False)
    items.append(piece([sl, sl.mirrored()], color))
    # Cuffs, or a band on a puff sleeve.
    items += sleeve_hems(sleeve, e, color)
    flap = smooth([(CX - 1, 340, 1), (CX - 22, 326), (CX - 34, 334), (CX - 28, 356), (CX - 4, 358, 1)])
    items.append(piece([flap, flap.mirrored()], collar, line_of(collar), 2.4))
    if bow:
        items += _bow(CX, 352, bow, 1.0)
    return items


def _bow(x, y, c, s=1.0):
    wing = smooth([(x, y), (x - 20 * s, y - 12 * s), (x - 24 * s, y + 2 * s), (x - 18 * s, y + 12 * s)])
    tail = smooth([(x - 3 * s, y + 4 * s), (x - 10 * s, y + 24 * s), (x - 2 * s, y + 22 * s), (x + 1 * s, y + 6 * s)])
    knot = ellipse(x, y, 6 * s, 6 * s)
    return [piece([wing, wing.mirrored(x), tail, tail.mirrored(x)], c, line_of(c), 2.2), piece(knot, light_of(c, 0.1), line_of(c), 2)]


def sweater(color, accent=None, hem_y=602, neck="crew", pattern="rib"):
    e = 7
    body = torso(330, hem_y, e, neck, flare=4)
    items = [piece(body, color)]
    band = torso_outline(hem_y - 16, hem_y, e + 1, flare=0)
    items.append(piece(band, shade_of(color, 0.1), line_of(color), 2.2))
    for x in range(-60, 61, 10):
        items.append(seam(Path().M(CX + x, hem_y - 13).L(CX + x, hem_y - 3), color, 1.4))
    items.append(seam(_neck_rib(neck), color, 3))
    if pattern == "cable":
        for x in (-24, 24):
            for y in range(380, hem_y - 30, 30):
                items.append(seam(Path().M(CX + x - 8, y).Q(CX + x + 8, y + 12, CX + x - 8, y + 26), color, 2.4))
                items.append(seam(Path().M(CX + x + 8, y).Q(CX + x - 8, y + 12, CX + x + 8, y + 26), color, 2.4))
    elif pattern == "hearts" and accent:
        for x, y in ((-30, 420), (30, 420), (0, 470), (-30, 520), (30, 520)):
            items.append(path(heart(CX + x, y, 18), fill=accent))
    elif pattern == "band" and accent:
        items.append(stripes_torso(330, hem_y, e, accent, gap=400, band=24, start=440, flare=4))
        items.append(stroke(body, line_of(color), 3))
    sl = sleeve_pair(0.96, e, 3)
    items.append(piece(sl, color))
    cuff = arm_tube(0.9, 1.0, e + 1, 1, steps=2, cap_top=False, cap_bottom=False)
    items.append(piece([cuff, cuff.mirrored()], shade_of(color, 0.1), line_of(color), 2.2))
    if pattern == "band" and accent:
        s = arm_tube(0.45, 0.55, e - 1.5, 1, steps=2, cap_top=False, cap_bottom=False)
        items.append(path([s, s.mirrored()], fill=accent))
    return items


def hoodie(color, accent="#ffffff"):
    """Two layers: the hood lying behind the neck (drawn behind the body) and the hoodie."""
    e = 7
    hood_back = smooth([(CX - 88, 352), (CX - 74, 318), (CX - 40, 300), (CX, 296), (CX + 40, 300), (CX + 74, 318), (CX + 88, 352), (CX, 372)])
    back = [piece(hood_back, shade_of(color, 0.15))]
    body = torso(330, 606, e, "crew", flare=4)
    items = [piece(body, color)]
    rim = smooth([(CX - 44, 334), (CX - 26, 352), (CX, 360), (CX + 26, 352), (CX + 44, 334), (CX + 30, 328), (CX, 346), (CX - 30, 328)])
    items.append(piece(rim, shade_of(color, 0.12), line_of(color), 2.4))
    pocket = smooth([(CX - 52, 520, 1), (CX - 36, 490, 1), (CX + 36, 490, 1), (CX + 52, 520, 1), (CX + 52, 560, 1), (CX - 52, 560, 1)])
    items.append(piece(pocket, shade_of(color, 0.06), line_of(color), 2.2))
    band = torso_outline(590, 606, e + 1)
    items.append(piece(band, shade_of(color, 0.1), line_of(color), 2.2))
    for s in (-1, 1):
        cord = Path().M(CX + s * 12, 352).Q(CX + s * 14, 390, CX + s * 10, 420)
        items.append(stroke(cord, accent, 3))
        items.append(path(circle(CX + s * 10, 424, 4), fill=accent, stroke=line_of(accent), sw=1.4))
    sl = sleeve_pair(0.97, e, 3)
    items.append(piece(sl, color))
    cuff = arm_tube(0.9, 1.0, e + 1, 1, steps=2, cap_top=False, cap_bottom=False)
    items.append(piece([cuff, cuff.mirrored()], shade_of(color, 0.1), line_of(color), 2.2))
    return back, items


# ---------------------------------------------------------------- bottoms


def trousers(color, hem_y=945, ease=5, flare=0.0, y0=548, cuff=None):
    t1 = leg_t(hem_y)
    legs = [leg_tube(0, t1, ease, flare, cap_bottom=False)]
    legs.append(legs[0].mirrored())
    seat = torso_outline(y0, 668, ease, step=20)
    items = [piece([seat] + legs, color)]
    # Waistband, fly and the inner seam that parts the legs.
    band = torso_outline(y0, y0 + 14, ease + 0.5)
    items.append(piece(band, shade_of(color, 0.1), line_of(color), 2.2))
    items.append(seam(Path().M(CX, y0 + 14).L(CX, 640), color, 2))
    items.append(seam(Path().M(CX, 640).Q(CX - 2, 668, CX - 6, 690), color, 2))
    if cuff:
        for s in (-1, 1):
            c = leg_tube(t1 - 0.05, t1, ease + 1.5, flare, steps=2, cap_top=False, cap_bottom=False)
            items.append(piece(c if s < 0 else c.mirrored(), cuff, line_of(cuff), 2.2))
    return items


def jeans(color="#6f9ad6", hem_y=945, flare=0.0):
    items = trousers(color, hem_y, 5, flare, cuff=light_of(color, 0.15) if hem_y < 900 else None)
    y0 = 548
    pocket = Path().M(CX - 58, y0 + 16).Q(CX - 50, y0 + 44, CX - 26, y0 + 46)
    items.append(stitch(pocket, color))
    items.append(stitch(pocket.mirrored(), color))
    items.append(path(circle(CX + 3, y0 + 7, 3.6), fill="#f2c35a", stroke="#b88a2a", sw=1.2))
    items.append(stitch(Path().M(CX + 10, y0 + 16).Q(CX + 10, 616, CX, 630), color))
    for s in (-1, 1):
        p = Path().M(312, 700).L(314, 760)
        if hem_y > 800:
            items.append(seam(p if s < 0 else p.mirrored(), color, 1.6, 0.15))
    return items


def skirt(color, hem_y=700, hem_hw=112, y0=540, kind="a", accent=None, under=None):
    """A skirt from the waist down: a-line, pleated, tutu or pencil.

    under, a list, receives the tutu's lower frill when the caller wants it on a layer of its
    own; otherwise the frill is drawn into the skirt's layer.
    """
    top_hw = torso_w(y0) + 5
    hip = torso_w(612) + 6
    items = []
    if kind == "pencil":
        pts = [(CX - top_hw, y0, 1), (CX - hip, 612), (CX - hem_hw, hem_y, 1), (CX + hem_hw, hem_y, 1), (CX + hip, 612), (CX + top_hw, y0, 1)]
        s = smooth(pts)
        items.append(piece(s, color))
        items.append(seam(Path().M(CX, hem_y).L(CX, hem_y - 40), color))
    else:
        mid = (y0 + hem_y) / 2
        midw = max(hip + 2, (top_hw + hem_hw) / 2 + 6)
        pts = [(CX - top_hw, y0, 1), (CX - midw, mid)]
        hem = []
        n = 8
        for i in range(n + 1):
            x = CX - hem_hw + 2 * hem_hw * i / n
            dip = 5 if kind in ("a", "pleated") else 0
            yy = hem_y + dip * (1 - abs(i - n / 2) / (n / 2)) ** 0.5
            if kind == "tutu" and 0 < i < n:
                hem.append((x - hem_hw / n, yy - 10, 1))
            hem.append((x, yy, 1 if kind in ("pleated", "tutu") else 0))
        pts += hem + [(CX + midw, mid), (CX + top_hw, y0, 1)]
        s = smooth(pts)
        if kind == "tutu":
            frill = piece(s.scaled(1.08, CX, y0).moved(0, 10), light_of(color, 0.3), line_of(color), 2.6)
            (under if under is not None else items).append(frill)
        items.append(piece(s, color))
        if kind == "pleated":
            for i in range(1, n):
                x = CX - hem_hw + 2 * hem_hw * i / n
                xt = CX - top_hw + 2 * top_hw * i / n
                items.append(seam(Path().M(xt, y0 + 16).L(x, hem_y), color, 2))
        elif kind == "tutu":
            for i in range(1, n, 2):
                x = CX - hem_hw + 2 * hem_hw * i / n
                items.append(seam(Path().M(CX - top_hw + 2 * top_hw * i / n, y0 + 18).Q(x, mid, x, hem_y - 14), color, 1.6, 0.2))
        else:
            for dx in (-0.45, 0.1, 0.55):
                x = CX + hem_hw * dx
                items.append(seam(Path().M(CX + top_hw * dx, y0 + 30).Q(x, mid + 20, x - 6, hem_y - 6), color, 1.6, 0.18))
    band = torso_outline(y0, y0 + 13, 5.5)
    items.append(piece(band, accent or shade_of(color, 0.12), line_of(accent or color), 2.2))
    if accent and kind in ("a", "pleated"):
        items.append(seam(Path().M(CX - hem_hw + 8, hem_y - 12).L(CX + hem_hw - 8, hem_y - 12), accent, 5, 0.0))
    return items


def dress_bodice(color, neck="scoop", sleeve=None, puff=False, y1=548, straps=False, trim=None):
    e = 7  # over a T-shirt's ease, so a tee under the dress stays hidden
    if straps:
        top = [(-34, 380), (-22, 392), (-8, 398)]
        body = torso_outline(376, y1, e, top=top)
        st = [poly([(310, 380), (322, 380), (332, 330), (322, 330)])]
        st.append(st[0].mirrored())
        items = [piece(st + [body], color)]
    else:
        body = torso_outline(330, y1, e, top=NECKS[neck])
        items = [piece(body, color)]
        items.append(seam(_neck_rib(neck), color, 2))
    if sleeve:
        sl = arm_tube(0, sleeve, e + (8 if puff else 0), -6 if puff else 2, cap_bottom=False)
        items.append(piece([sl, sl.mirrored()], color))
        items += sleeve_hems(sleeve, e + (6 if puff else 0), color, -6 if puff else 2)
    waist = torso_outline(y1 - 12, y1, e + 0.5)
    items.append(piece(waist, trim or shade_of(color, 0.12), line_of(trim or color), 2))
    return items


def overalls(color="#7fa8dc", hem_y=940):
    items = trousers(color, hem_y, 5, 0, y0=548, cuff=light_of(color, 0.2))
    bib = smooth([(CX - 42, 440, 1), (CX + 42, 440, 1), (CX + 44, 556, 1), (CX - 44, 556, 1)])
    items.append(piece(bib, color))
    items.append(piece(rrect(CX - 20, 462, 40, 34, 6), shade_of(color, 0.06), line_of(color), 2))
    items.append(stitch(Path().M(CX - 36, 450).L(CX + 36, 450), color))
    for s in (-1, 1):
        strap = poly([(CX + s * 40, 444), (CX + s * 30, 444), (CX + s * 48, 336), (CX + s * 60, 340)])
        items.append(piece(strap, color))
        items.append(path(circle(CX + s * 34, 452, 4.6), fill="#f2c35a", stroke="#b88a2a", sw=1.4))
    return items


# ---------------------------------------------------------------- outerwear


def jacket(color, hem_y=606, lapel=None, sleeve=0.97, kind="denim", lining=None):
    """An open jacket: two front panels with a gap down the middle, collar, long sleeves."""
    e = 10
    items = []
    gap = 24 if kind != "bomber" else 10
    panel = torso_outline(326, hem_y, e, flare=6)
    # Front panels: the torso outline with the middle cut away.
    left = smooth(
        [(CX - torso_w(326) - e, 326, 1)]
        + [(CX - torso_w(y) - e - 6 * ((y - 326) / (hem_y - 326)) ** 2, y) for y in range(350, hem_y, 24)]
        + [(CX - torso_w(hem_y) - e - 6, hem_y, 1), (CX - gap, hem_y, 1), (CX - gap, 470), (CX - 18, 360), (CX - 22, 330, 1)]
    )
    right = left.mirrored()
    sl = sleeve_pair(sleeve, e, 2)
    items.append(piece([left, right], color))
    if kind == "denim":
        for s in (-1, 1):
            pk = rrect(CX - 70, 420, 34, 30, 4)
            items.append(piece(pk if s < 0 else pk.mirrored(), color, line_of(color), 2))
            items.append(stitch(Path().M(CX - 66, 434).L(CX - 40, 434) if s < 0 else Path().M(CX + 40, 434).L(CX + 66, 434), color))
            items.append(path(circle(CX - 53 * -s, 442, 3), fill="#f2c35a"))
        items.append(stitch(across(hem_y - 16, e, 6), color))
    elif kind == "bomber":
        rib = torso_outline(hem_y - 18, hem_y, e + 1)
        items.append(piece(rib, lining or shade_of(color, 0.15), line_of(color), 2.2))
        items.append(seam(Path().M(CX - gap, 470).L(CX - gap, hem_y - 18), color, 2.4))
        items.append(path(rrect(CX - 60, 500, 6, 40, 3), fill=shade_of(color, 0.3)))
        items.append(path(rrect(CX + 54, 500, 6, 40, 3), fill=shade_of(color, 0.3)))
    elif kind == "cardigan":
        items.append(path([circle(CX - gap + 8, y, 4) for y in range(470, hem_y - 10, 36)], fill=light_of(color, 0.5), stroke=line_of(color), sw=1.4))
        rib = torso_outline(hem_y - 14, hem_y, e + 1)
        items.append(piece(rib, shade_of(color, 0.08), line_of(color), 2))
        for x in range(-80, 81, 10):
            if abs(x) > gap:
                items.append(seam(Path().M(CX + x, hem_y - 12).L(CX + x, hem_y - 3), color, 1.3))
    items.append(piece(sl, color))
    if kind in ("bomber", "cardigan"):
        cuff = arm_tube(sleeve - 0.09, sleeve, e + 1, 2, steps=2, cap_top=False, cap_bottom=False)
        items.append(piece([cuff, cuff.mirrored()], lining or shade_of(color, 0.12), line_of(color), 2))
    else:
        items += sleeve_hems(sleeve, e, color, 2)
    lap = lapel or shade_of(color, 0.08)
    if kind == "bomber":
        collar = smooth([(CX - 50, 332), (CX - 30, 326), (CX - 12, 340), (CX - 14, 360), (CX - 30, 352)])
    else:
        collar = smooth([(CX - 22, 330, 1), (CX - 50, 334), (CX - 54, 352), (CX - 30, 420, 1), (CX - 24, 400), (CX - 18, 360, 1)])
    items.append(piece([collar, collar.mirrored()], lap, line_of(color), 2.4))
    return items


# The half-width (from the centre line, outline included) that the widest skirt or dress skirt
# reaches at each height, with a few px to spare: a long coat flares out at least this far, so
# no skirt under it shows at its sides. Measured from the skirts' own art (test_coats.py).
SKIRT_REACH = [(600, 90), (620, 106), (680, 132), (704, 140), (728, 148), (752, 158), (780, 160)]


def skirt_reach(y):
    """SKIRT_REACH at height y, straight between its points and flat beyond its ends."""
    pts = SKIRT_REACH
    if y <= pts[0][0]:
        return 0.0
    for (ya, wa), (yb, wb) in zip(pts, pts[1:]):
        if y <= yb:
            return wa + (wb - wa) * (y - ya) / (yb - ya)
    return pts[-1][1]


def coat(color, hem_y=830, kind="trench", accent=None):
    """A coat; the trench opens below the belt, so it also has a back panel behind the legs.
    A coat long enough to reach over a skirt flares out over the widest one (SKIRT_REACH)."""
    e = 13
    reach = skirt_reach if hem_y > 680 else None

    def side(y, flare):
        w = torso_w(y) + e + flare
        return max(w, reach(y)) if reach else w
    items = []
    back = None
    if kind == "trench":
        back_shape = smooth([(CX - 70, 600, 1), (CX + 70, 600, 1), (CX + 108, hem_y - 4, 1), (CX - 108, hem_y - 4, 1)])
        back = [piece(back_shape, shade_of(color, 0.22))]
        left = smooth(
            [(CX - torso_w(326) - e, 326, 1)]
            + [(CX - side(y, 44 * ((y - 326) / (hem_y - 326)) ** 2), y) for y in range(350, hem_y, 24)]
            + [(CX - max(torso_w(650) + e + 44, side(hem_y, 0)), hem_y, 1), (CX - 40, hem_y, 1), (CX - 6, 600), (CX + 22, 560, 1), (CX + 24, 380), (CX + 10, 334, 1)]
        )
        right = smooth(
            [(CX + torso_w(326) + e, 326, 1)]
            + [(CX + side(y, 44 * ((y - 326) / (hem_y - 326)) ** 2), y) for y in range(350, hem_y, 24)]
            + [(CX + max(torso_w(650) + e + 44, side(hem_y, 0)), hem_y, 1), (CX + 40, hem_y, 1), (CX + 6, 600), (CX - 10, 560, 1), (CX - 10, 380), (CX - 10, 334, 1)]
        )
        items.append(piece([right], color))
        items.append(piece([left], color))
        for y in (400, 450, 500):
            for dx in (-6, 38):
                items.append(path(circle(CX + dx, y, 4.2), fill=shade_of(color, 0.4)))
        belt = torso_outline(540, 560, e + 2)
        items.append(piece(belt, shade_of(color, 0.15), line_of(color), 2.2))
        items.append(piece(rrect(CX - 14, 538, 28, 24, 4), "none", "#8a6a3a", 2.4))
    else:
        body = torso_outline(326, hem_y, e, flare=34, top=NECKS["high"], reach=reach)
        items.append(piece(body, color))
        if kind == "puffer":
            for y in range(400, hem_y - 10, 56):
                items.append(seam(across(y, e + 34 * ((y - 326) / (hem_y - 326)) ** 2, 4), color, 2.4))
            items.append(seam(Path().M(CX, 330).L(CX, hem_y), color, 2.4))
            items.append(path(rrect(CX - 3, 330, 6, 22, 3), fill="#e8e0ea"))
        elif kind == "rain":
            for y in (392, 452, 512, 572, 632):
                items.append(path([rrect(CX - 12, y - 3, 24, 6, 3)], fill=shade_of(color, 0.35)))
            items.append(seam(Path().M(CX, 340).L(CX, hem_y), color, 2.2))
            for s in (-1, 1):
                pk = smooth([(CX - 74, 620, 1), (CX - 34, 620, 1), (CX - 34, 640, 1), (CX - 76, 640, 1)])
                items.append(piece(pk if s < 0 else pk.mirrored(), shade_of(color, 0.1), line_of(color), 2))
        else:  # a duffel/pea coat with toggles
            items.append(seam(Path().M(CX, 350).L(CX, hem_y), color, 2.2))
            for y in (400, 470, 540, 610):
                for s in (-1, 1):
                    items.append(path(circle(CX + s * 22, y, 5), fill=accent or shade_of(color, 0.35), stroke=line_of(color), sw=1.4))
            collar = smooth([(CX - 24, 326, 1), (CX - 58, 334), (CX - 62, 360), (CX - 30, 372), (CX, 350, 1)])
            items.append(piece([collar, collar.mirrored()], shade_of(color, 0.1), line_of(color), 2.4))
    sl = sleeve_pair(0.97, e, 3 if kind != "puffer" else 5)
    items.append(piece(sl, color))
    if kind == "puffer":
        for t in (0.3, 0.62):
            (x, y), w = arm_point(t)
            p = Path().M(x - w - e + 4, y - 2).L(x + w + e - 4, y + 2)
            items += [seam(p, color, 2.4), seam(p.mirrored(), color, 2.4)]
    items += sleeve_hems(0.97, e, color, 3)
    if kind == "trench":
        collar = smooth([(CX - 26, 326, 1), (CX - 62, 334), (CX - 64, 360), (CX - 20, 420, 1), (CX - 14, 380), (CX - 12, 340, 1)])
        items.append(piece([collar, collar.mirrored()], shade_of(color, 0.08), line_of(color), 2.4))
    return back, items


# ---------------------------------------------------------------- legwear and shoes


def socks(color, top_y=905, accent=None, frill=False, stripes=False):
    t0 = leg_t(top_y)
    leg = leg_tube(t0, 1.0, 3, 0, cap_top=False, cap_bottom=True, steps=3)
    f = _foot_shape(3)
    items = [piece([leg, leg.mirrored(), f, f.mirrored()], color)]
    if stripes and accent:
        out = []
        y = top_y + 14
        while y < 930:
            t = leg_t(y)
            s = leg_tube(t, t + 12 / 340, 1.5, 0, steps=2, cap_top=False, cap_bottom=False)
            out += [s, s.mirrored()]
            y += 28
        items.append(path(out, fill=accent))
    cuff = leg_tube(t0, t0 + 14 / 340, 4, 0, steps=2, cap_top=False, cap_bottom=False)
    items.append(piece([cuff, cuff.mirrored()], accent if accent and not stripes else shade_of(color, 0.08), line_of(color), 2))
    if frill:
        (x, y), w = leg_point(t0)
        bumps = [circle(x - w - 2 + i * (2 * w + 4) / 4, y - 2, 6.5) for i in range(5)]
        bumps += [b.mirrored() for b in bumps]
        items.append(piece(bumps, accent or "#ffffff", line_of(accent or color), 1.8))
    return items


def _foot_shape(e):
    pts = [(318 - e, 940), (317 - e, 966), (307 - e, 983), (305 - e, 996), (316, 1004 + e), (334, 1004 + e), (346 + e, 998), (345 + e, 982), (342 + e, 962), (342 + e, 940)]
    return smooth(pts)


def tights(color, opacity=0.88, pattern=None):
    legs = [leg_tube(0, 1.0, 2, 0, cap_bottom=True)]
    legs.append(legs[0].mirrored())
    seat = torso_outline(548, 668, 2, step=20)
    f = _foot_shape(2)
    items = [piece([seat] + legs + [f, f.mirrored()], color, line_of(color), 2.4)]
    if pattern == "dots":
        dots = []
        for y in range(690, 960, 36):
            t = leg_t(y)
            (x, yy), w = leg_point(t)
            for k in (-0.5, 0.4):
                dots.append(circle(x + k * w, yy + (8 if k > 0 else 0), 3))
        dots += [d.mirrored() for d in dots]
        items.append(path(dots, fill=light_of(color, 0.55)))
    return [group(items, opacity=opacity)]


def shoe_shape(e=6, toe=0):
    pts = [(318 - e, 936), (316 - e, 962), (303 - e, 982 - toe), (300 - e, 998), (314, 1006 + e), (336, 1006 + e), (350 + e, 998), (350 + e, 982), (345 + e, 960), (344 + e, 936)]
    return smooth(pts)


def _boot(s, t0, ease, taper, steps, foot_ease, sole_pts):
    """One boot's shaft and foot (a list) and its sole, on the viewer's left or, for s > 0, mirrored."""
    sh = [leg_tube(t0, 1.0, ease, taper, cap_top=False, cap_bottom=False, steps=steps), shoe_shape(foot_ease)]
    sole = smooth(sole_pts)
    if s > 0:
        return [p.mirrored() for p in sh], sole.mirrored()
    return sh, sole


def shoes(kind, color, accent="#ffffff"):
    items = []
    if kind == "sneakers":
        upper = smooth([(314, 944), (313, 966), (300, 984), (298, 998), (346, 998), (350, 980), (346, 962), (346, 944)])
        sole = smooth([(297, 994, 1), (351, 994, 1), (352, 1006), (340, 1013), (310, 1013), (296, 1006)])
        toe = smooth([(298, 996), (302, 982), (318, 980), (322, 996)])
        for s in (-1, 1):
            sh = [upper, sole, toe]
            if s > 0:
                sh = [p.mirrored() for p in sh]
            items.append(piece(sh[0], color))
            items.append(piece(sh[2], light_of(color, 0.5), line_of(color), 2))
            items.append(piece(sh[1], accent, line_of(accent), 2.4))
            laces = Path()
            for y in (952, 962, 972):
                laces.M(320, y).L(342, y + 2)
            items.append(stroke(laces if s < 0 else laces.mirrored(), accent, 2.6))
            items.append(path(circle(344, 958, 2.5) if s < 0 else circle(376, 958, 2.5), fill=accent))
    elif kind == "maryjane":
        body = smooth([(309, 972), (302, 986), (301, 998), (312, 1008), (340, 1008), (350, 998), (349, 984), (345, 970), (336, 976), (320, 978)])
        sole = smooth([(300, 998, 1), (351, 998, 1), (350, 1006), (340, 1012), (312, 1012), (301, 1006)])
        strap = poly([(318, 966), (344, 960), (345, 966), (319, 972)])
        for s in (-1, 1):
            parts = [body, sole, strap] if s < 0 else [p.mirrored() for p in (body, sole, strap)]
            items.append(piece([parts[0], parts[2]], color))
            items.append(piece(parts[1], shade_of(color, 0.35), line_of(color), 2))
            items.append(path(circle(341, 964, 2.6) if s < 0 else circle(379, 964, 2.6), fill=accent))
            shine_p = Path().M(307, 992).Q(310, 984, 318, 982)
            items.append(stroke(shine_p if s < 0 else shine_p.mirrored(), light_of(color, 0.5), 3))
    elif kind == "boots":
        t0 = leg_t(832)
        for s in (-1, 1):
            sh, sole = _boot(s, t0, 7, 0, 4, 5, [(297, 1000, 1), (351, 1000, 1), (352, 1012), (296, 1012)])
            items.append(piece(sh, color))
            items.append(piece(sole, shade_of(color, 0.45), line_of(color), 2))
            cuff = leg_tube(t0, t0 + 0.07, 8, 0, steps=2, cap_top=False, cap_bottom=False)
            items.append(piece(cuff if s < 0 else cuff.mirrored(), accent, line_of(accent), 2.2))
            sh_line = Path().M(318, 860).Q(316, 910, 322, 950)
            items.append(stroke(sh_line if s < 0 else sh_line.mirrored(), light_of(color, 0.35), 3.4))
    elif kind == "rainboots":
        t0 = leg_t(880)
        for s in (-1, 1):
            sh, sole = _boot(s, t0, 9, 2, 3, 6, [(296, 1000, 1), (352, 1000, 1), (353, 1013), (295, 1013)])
            items.append(piece(sh, color))
            items.append(piece(sole, accent, line_of(accent), 2))
            sh_line = Path().M(316, 896).Q(314, 930, 318, 960)
            items.append(stroke(sh_line if s < 0 else sh_line.mirrored(), light_of(color, 0.55), 4))
            items.append(path(circle(333, 900, 5) if s < 0 else circle(387, 900, 5), fill=accent))
    elif kind == "sandals":
        sole = smooth([(304, 992), (302, 1000), (314, 1010), (338, 1010), (350, 1000), (348, 992)])
        straps = [poly([(308, 978), (346, 972), (347, 980), (309, 986)]), poly([(316, 946), (343, 946), (343, 954), (316, 954)])]
        for s in (-1, 1):
            sh = [sole] if s < 0 else [sole.mirrored()]
            st = straps if s < 0 else [p.mirrored() for p in straps]
            items.append(piece(sh, accent, line_of(accent), 2.2))
            items.append(piece(st, color))
            fl = (318, 978) if s < 0 else (402, 978)
            items.append(path(star(fl[0], fl[1], 8, 4), fill="#ffd66e", stroke="#d99a3a", sw=1.2))
    elif kind == "flats":
        body = smooth([(308, 970), (300, 986), (301, 999), (314, 1009), (338, 1009), (350, 999), (349, 982), (345, 968), (328, 976)])
        for s in (-1, 1):
            items.append(piece(body if s < 0 else body.mirrored(), color))
            items += _bow(326 if s < 0 else 394, 976, accent, 0.45)
    return items


# ---------------------------------------------------------------- underwear


def underwear(color, trim, kind="set"):
    items = []
    if kind == "swimsuit":
        top = [(-32, 384), (-20, 396), (-8, 400)]
        body = torso_outline(380, 640, 2, top=top)
        straps = [poly([(314, 384), (324, 384), (330, 334), (321, 334)])]
        straps.append(straps[0].mirrored())
        legs = leg_tube(0, leg_t(660), 2, 0, cap_bottom=False)
        items.append(piece(straps + [body, legs, legs.mirrored()], color, line_of(color), 2.4))
        items.append(stripes_torso(380, 640, 2, trim, gap=46, band=14, start=430))
        items.append(stroke(body, line_of(color), 2.4))
        return items
    top = [(-30, 400), (-18, 414), (-6, 418)]
    bra = torso_outline(396, 470, 2, top=top)
    straps = [poly([(318, 400), (326, 400), (331, 334), (324, 334)])]
    straps.append(straps[0].mirrored())
    items.append(piece(straps + [bra], color, line_of(color), 2.4))
    items.append(piece(torso_outline(458, 470, 2.5), trim, line_of(trim), 1.8))
    seat = torso_outline(566, 668, 2, step=20)
    legs = leg_tube(0, leg_t(676), 2, 0, cap_bottom=False)
    items.append(piece([seat, legs, legs.mirrored()], color, line_of(color), 2.4))
    items.append(piece(torso_outline(566, 577, 2.5), trim, line_of(trim), 1.8))
    items += _bow(CX, 586, trim, 0.35)
    return items


def sailor_collar(color, accent="#ffffff", tie="#e25a7a"):
    flap = smooth([(CX - 2, 400, 1), (CX - 30, 330), (CX - 58, 338), (CX - 70, 372, 1), (CX - 40, 384)])
    items = [piece([flap, flap.mirrored()], color, line_of(color), 2.4)]
    trim = Path().M(CX - 28, 340).Q(CX - 50, 346, CX - 60, 368).M(CX - 60, 368).L(CX - 38, 378).L(CX - 6, 396)
    items.append(stroke([trim, trim.mirrored()], accent, 3))
    items += _bow(CX, 400, tie, 0.8)
    return items


def gown_skirt(color, accent, hem_y=960):
    """A floor-length skirt with a scalloped overlay, and the wider petticoat behind it."""
    top_hw = torso_w(540) + 5
    pts = [(CX - top_hw, 540, 1), (CX - 96, 700), (CX - 150, hem_y, 1), (CX + 150, hem_y, 1), (CX + 96, 700), (CX + top_hw, 540, 1)]
    main = smooth(pts)
    back_pts = [(CX - top_hw, 560, 1), (CX - 120, 720), (CX - 184, hem_y + 8, 1)]
    for i in range(1, 8):
        back_pts.append((CX - 184 + 368 * i / 8, hem_y + 8 + (8 if i % 2 else 0), 1))
    back_pts += [(CX + 184, hem_y + 8, 1), (CX + 120, 720), (CX + top_hw, 560, 1)]
    petticoat = [piece(smooth(back_pts), light_of(accent, 0.35), line_of(accent), 2.6)]
    items = [piece(main, color)]
    over = []
    for i in range(5):
        x0 = CX - 150 + 300 * i / 5
        over.append(Path().M(x0, hem_y - 4).Q(x0 + 30, hem_y - 46, x0 + 60, hem_y - 4))
    items.append(stroke(over, light_of(color, 0.45), 4))
    for dx in (-0.55, -0.2, 0.2, 0.55):
        items.append(seam(Path().M(CX + top_hw * dx, 560).Q(CX + 110 * dx, 760, CX + 150 * dx, hem_y - 10), color, 1.8, 0.15))
    items.append(path([star(CX + x, y, 6, 2.6) for x, y in ((-60, 720), (40, 660), (80, 820), (-20, 880), (-100, 860), (20, 760))], fill="#fff4c0"))
    band = torso_outline(540, 553, 5.5)
    items.append(piece(band, accent, line_of(accent), 2))
    return petticoat, items
