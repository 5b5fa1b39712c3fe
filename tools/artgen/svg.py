"""Small SVG writing kit: path geometry that can be mirrored and measured, colours, documents.

Only absolute M/L/C/Q/Z commands are produced, so a path's control points bound it and a
mirror about the figure's centre line is a plain coordinate flip.
"""

import math

CANVAS_W, CANVAS_H = 720, 1280
CX = 360  # the figure's centre line


def fmt(v):
    s = f"{v:.1f}"
    if s.endswith(".0"):
        s = s[:-2]
    return "0" if s == "-0" else s


# ---------------------------------------------------------------- colours


def rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i : i + 2], 16) for i in (0, 2, 4))


def hexc(r, g, b):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(v))) for v in (r, g, b))


def mix(a, b, t):
    """Blend colour a toward b by t (0..1)."""
    ra, rb = rgb(a), rgb(b)
    return hexc(*(x + (y - x) * t for x, y in zip(ra, rb)))


INK = "#4a3050"  # the plum every outline and shadow leans toward, so all parts agree


def line_of(c):
    return mix(c, INK, 0.55)


def shade_of(c, t=0.16):
    return mix(c, INK, t)


def light_of(c, t=0.38):
    return mix(c, "#ffffff", t)


# ---------------------------------------------------------------- geometry


class Path:
    """A list of absolute commands: ('M', p), ('L', p), ('Q', c, p), ('C', c1, c2, p), ('Z',)."""

    def __init__(self, cmds=None):
        self.cmds = list(cmds or [])

    def M(self, x, y):
        self.cmds.append(("M", (x, y)))
        return self

    def L(self, x, y):
        self.cmds.append(("L", (x, y)))
        return self

    def Q(self, cx, cy, x, y):
        self.cmds.append(("Q", (cx, cy), (x, y)))
        return self

    def C(self, x1, y1, x2, y2, x, y):
        self.cmds.append(("C", (x1, y1), (x2, y2), (x, y)))
        return self

    def Z(self):
        self.cmds.append(("Z",))
        return self

    def extend(self, other):
        self.cmds.extend(other.cmds)
        return self

    def __add__(self, other):
        return Path(self.cmds + other.cmds)

    def map(self, f):
        return Path([(c[0],) + tuple(f(*p) for p in c[1:]) for c in self.cmds])

    def mirrored(self, cx=CX):
        return self.map(lambda x, y: (2 * cx - x, y))

    def moved(self, dx, dy):
        return self.map(lambda x, y: (x + dx, y + dy))

    def scaled(self, s, ox, oy):
        return self.map(lambda x, y: (ox + (x - ox) * s, oy + (y - oy) * s))

    def rotated(self, deg, ox, oy):
        a = math.radians(deg)
        ca, sa = math.cos(a), math.sin(a)
        return self.map(lambda x, y: (ox + (x - ox) * ca - (y - oy) * sa, oy + (x - ox) * sa + (y - oy) * ca))

    def both(self, cx=CX):
        """This path and its mirror image, as one path."""
        return self + self.mirrored(cx)

    def points(self):
        for c in self.cmds:
            yield from c[1:]

    def d(self):
        out = []
        for c in self.cmds:
            out.append(c[0] + " ".join(fmt(p[0]) + "," + fmt(p[1]) for p in c[1:]))
        return "".join(out)


def P(*cmds):
    return Path(cmds)


def smooth(pts, closed=True, tension=1.0):
    """A Catmull-Rom curve through pts. A point given as (x, y, 1) is a corner."""
    # Repeated neighbours would give zero-length tangents.
    pts = [p for i, p in enumerate(pts) if i == 0 or (p[0], p[1]) != (pts[i - 1][0], pts[i - 1][1])]
    if closed and len(pts) > 1 and (pts[0][0], pts[0][1]) == (pts[-1][0], pts[-1][1]):
        pts = pts[:-1]
    n = len(pts)
    xy = [(p[0], p[1]) for p in pts]
    corner = [len(p) > 2 and p[2] for p in pts]
    path = Path().M(*xy[0])

    def at(i):
        if closed:
            return xy[i % n]
        return xy[max(0, min(n - 1, i))]

    segs = n if closed else n - 1
    for i in range(segs):
        p0, p1, p2, p3 = at(i - 1), at(i), at(i + 1), at(i + 2)
        k = tension / 6.0
        if corner[i % n] or (not closed and i == 0):
            c1 = p1
        else:
            c1 = (p1[0] + (p2[0] - p0[0]) * k, p1[1] + (p2[1] - p0[1]) * k)
        if corner[(i + 1) % n] or (not closed and i + 1 == n - 1):
            c2 = p2
        else:
            c2 = (p2[0] - (p3[0] - p1[0]) * k, p2[1] - (p3[1] - p1[1]) * k)
        if c1 == p1 and c2 == p2:
            path.L(*p2)
        else:
            path.C(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    if closed:
        path.Z()
    return path


def ellipse(cx, cy, rx, ry):
    k = 0.5523
    return P(
        ("M", (cx + rx, cy)),
        ("C", (cx + rx, cy + ry * k), (cx + rx * k, cy + ry), (cx, cy + ry)),
        ("C", (cx - rx * k, cy + ry), (cx - rx, cy + ry * k), (cx - rx, cy)),
        ("C", (cx - rx, cy - ry * k), (cx - rx * k, cy - ry), (cx, cy - ry)),
        ("C", (cx + rx * k, cy - ry), (cx + rx, cy - ry * k), (cx + rx, cy)),
        ("Z",),
    )


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def rrect(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    k = r * 0.4477
    return P(
        ("M", (x + r, y)),
        ("L", (x + w - r, y)),
        ("C", (x + w - k, y), (x + w, y + k), (x + w, y + r)),
        ("L", (x + w, y + h - r)),
        ("C", (x + w, y + h - k), (x + w - k, y + h), (x + w - r, y + h)),
        ("L", (x + r, y + h)),
        ("C", (x + k, y + h), (x, y + h - k), (x, y + h - r)),
        ("L", (x, y + r)),
        ("C", (x, y + k), (x + k, y), (x + r, y)),
        ("Z",),
    )


def rect(x, y, w, h):
    return P(("M", (x, y)), ("L", (x + w, y)), ("L", (x + w, y + h)), ("L", (x, y + h)), ("Z",))


def poly(pts, closed=True):
    path = Path().M(*pts[0])
    for p in pts[1:]:
        path.L(*p)
    if closed:
        path.Z()
    return path


def star(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)


def heart(cx, cy, s):
    """A heart s wide, its centre at (cx, cy)."""
    h = s / 2
    return P(
        ("M", (cx, cy + h * 0.95)),
        ("C", (cx - h * 0.35, cy + h * 0.6), (cx - h, cy + h * 0.15), (cx - h, cy - h * 0.3)),
        ("C", (cx - h, cy - h * 0.8), (cx - h * 0.3, cy - h * 0.95), (cx, cy - h * 0.45)),
        ("C", (cx + h * 0.3, cy - h * 0.95), (cx + h, cy - h * 0.8), (cx + h, cy - h * 0.3)),
        ("C", (cx + h, cy + h * 0.15), (cx + h * 0.35, cy + h * 0.6), (cx, cy + h * 0.95)),
        ("Z",),
    )


def limb(centre, widths, cap_top=True, cap_bottom=True, closed=True):
    """Outline of a tube around a centre line: points (x, y) with half-widths.

    The ends are rounded when cap_* is set, else cut square across the tube.
    """
    left, right = [], []
    n = len(centre)
    for i, ((x, y), w) in enumerate(zip(centre, widths)):
        a = centre[max(0, i - 1)]
        b = centre[min(n - 1, i + 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        ln = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / ln, dx / ln
        left.append((x + nx * w, y + ny * w))
        right.append((x - nx * w, y - ny * w))
    pts = []
    # Down one side, around the bottom, up the other side, around the top.
    (x0, y0), (x1, y1) = centre[-2], centre[-1]
    ln = math.hypot(x1 - x0, y1 - y0) or 1.0
    ux, uy = (x1 - x0) / ln, (y1 - y0) / ln
    w = widths[-1]
    pts += [p + (0,) for p in left]
    if cap_bottom:
        pts.append((x1 + ux * w * 0.9, y1 + uy * w * 0.9))
    else:
        pts[-1] = left[-1] + (1,)
        pts.append(right[-1] + (1,))
    rs = [p + (0,) for p in reversed(right)]
    if not cap_bottom:
        rs = rs[1:]
    pts += rs
    (x0, y0), (x1, y1) = centre[1], centre[0]
    ln = math.hypot(x1 - x0, y1 - y0) or 1.0
    ux, uy = (x1 - x0) / ln, (y1 - y0) / ln
    w = widths[0]
    if cap_top:
        pts.append((x1 + ux * w * 0.9, y1 + uy * w * 0.9))
    else:
        pts[-1] = right[0] + (1,)
        pts[0] = left[0] + (1,)
    return smooth(pts, closed=closed)


def lerp(a, b, t):
    return a + (b - a) * t


def interp(table, y):
    """Piecewise-linear lookup in [(y, value), ...] sorted by y."""
    if y <= table[0][0]:
        return table[0][1]
    for (y0, v0), (y1, v1) in zip(table, table[1:]):
        if y <= y1:
            return lerp(v0, v1, (y - y0) / (y1 - y0))
    return table[-1][1]


# ---------------------------------------------------------------- elements


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        if isinstance(v, float):
            v = fmt(v)
        out.append(f'{k}="{v}"')
    return (" " + " ".join(out)) if out else ""


class El:
    """One element (or a group of them) with its bounding box, for cropping icons."""

    def __init__(self, text, box):
        self.text = text
        self.box = box  # (x0, y0, x1, y1) or None


def _box_of(paths, pad=0.0):
    xs, ys = [], []
    for p in paths:
        for x, y in p.points():
            xs.append(x)
            ys.append(y)
    if not xs:
        return None
    return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)


def union_box(boxes):
    boxes = [b for b in boxes if b]
    if not boxes:
        return None
    return (
        min(b[0] for b in boxes),
        min(b[1] for b in boxes),
        max(b[2] for b in boxes),
        max(b[3] for b in boxes),
    )


def path(p, fill="none", stroke=None, sw=None, **kw):
    if isinstance(p, (list, tuple)):
        p = sum(p, Path())
    extra = {}
    if stroke:
        extra = dict(stroke=stroke, stroke_width=sw or 3, stroke_linejoin="round", stroke_linecap="round")
    extra.update(kw)
    t = f"<path{attrs(d=p.d(), fill=fill, **extra)}/>"
    return El(t, _box_of([p], (sw or 0) / 2 if stroke else 0))


def stroke(p, color, sw=3, **kw):
    return path(p, fill="none", stroke=color, sw=sw, **kw)


def group(items, **kw):
    items = [i for i in items if i is not None]
    body = "".join(i.text for i in items)
    return El(f"<g{attrs(**kw)}>{body}</g>", union_box(i.box for i in items))


def piece(shapes, fill, line=None, w=3.0, **kw):
    """Shapes drawn as one silhouette: a wide outline pass, then a fill pass over it.

    Inner edges where shapes overlap vanish, so a garment made of a body and two sleeves gets
    one clean outer contour (there is no <use> to share the geometry, so it is written twice).
    """
    if isinstance(shapes, Path):
        shapes = [shapes]
    line = line or line_of(fill)
    # Separate paths: one shared path would let mirrored (reversed) subpaths cut holes.
    ds = "".join(f'<path d="{s.d()}"/>' for s in shapes)
    outline = f'<g fill="{line}" stroke="{line}" stroke-width="{fmt(2 * w)}" stroke-linejoin="round">{ds}</g>'
    body = f'<g fill="{fill}">{ds}</g>'
    text = outline + body
    if kw:
        text = f"<g{attrs(**kw)}>{text}</g>"
    return El(text, _box_of(shapes, w))


def raw(text, box=None):
    return El(text, box)


def document(items, w=CANVAS_W, h=CANVAS_H, view=None):
    items = [i for i in items if i is not None]
    vb = view or (0, 0, w, h)
    body = "\n".join(i.text for i in items)
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(w)}" height="{fmt(h)}" '
        f'viewBox="{" ".join(fmt(v) for v in vb)}">\n{body}\n</svg>\n'
    )


def extended_document(items, pad_x, pad_y):
    """A full-canvas picture grown by pad_x at each side and pad_y at the top and bottom, the
    canvas still in the middle (so a centre pivot stays on the canvas's centre). The items
    paint the margins themselves: a backdrop carries its surfaces on there (scene.py)."""
    w, h = CANVAS_W + 2 * pad_x, CANVAS_H + 2 * pad_y
    return document(items, w=w, h=h, view=(-pad_x, -pad_y, w, h))


def crop_document(items, pad=12, min_side=0, square=True):
    """A document cropped to its contents: for icons cut from full-canvas layers."""
    box = union_box(i.box for i in items if i is not None)
    x0, y0, x1, y1 = box
    x0, y0, x1, y1 = x0 - pad, y0 - pad, x1 + pad, y1 + pad
    w, h = x1 - x0, y1 - y0
    side = max(w, h, min_side)
    if square:
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        x0, y0, w, h = cx - side / 2, cy - side / 2, side, side
    scale = 256 / max(w, h)
    return document(items, w=round(w * scale), h=round(h * scale), view=(x0, y0, w, h))
