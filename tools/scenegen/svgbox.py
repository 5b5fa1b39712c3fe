"""The painted shapes of an SVG layer, read from its elements without rasterizing anything.

The item art is paths (M, L, H, V, C, S, Q, T, A, Z, absolute or relative), rectangles,
circles, ellipses, lines and polygons inside groups. Each shape that paints comes out as an
Outline: its rings with curves cut into short straight pieces and the groups' transforms
applied, whether its inside is filled (and by which rule), and how far its stroke reaches.
Shapes inside <defs>, and shapes that paint nothing (no fill and no stroke, or opacity 0), do
not count. hitshape.py draws the outlines into a layer's hit shapes.
"""

import math
import re
import xml.etree.ElementTree as ET

SVG_NS = "{http://www.w3.org/2000/svg}"

_TOKEN = re.compile(r"[A-Za-z]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
# Numbers each command takes per repetition.
_ARITY = {"M": 2, "L": 2, "H": 1, "V": 1, "C": 6, "S": 4, "Q": 4, "T": 2, "A": 7, "Z": 0}
FLATNESS = 2.0  # the longest straight piece a flattened curve is cut into, in viewBox units
MAX_PIECES = 64  # the most pieces one curve is cut into


class SvgError(Exception):
    """An SVG the reader cannot follow; the message names the file and what is wrong."""


def _path_segments(d):
    """A path's data as absolute pieces: ("M", p), ("L", p0, p1), ("Q", p0, c, p1),
    ("C", p0, c1, c2, p1), ("A", p0, rx, ry, degrees, large, sweep, p1) and ("Z", p0, start).
    S and T become C and Q with their implied control point, the previous one reflected."""
    tokens = _TOKEN.findall(d)
    out = []
    i, cmd = 0, None
    x = y = sx = sy = 0.0
    last_c = last_q = None  # the previous curve's last control point, for S and T
    while i < len(tokens):
        if tokens[i].isalpha():
            cmd = tokens[i]
            i += 1
            if cmd.upper() not in _ARITY:
                raise ValueError("unknown path command " + repr(cmd))
            if cmd.upper() == "Z":
                out.append(("Z", (x, y), (sx, sy)))
                x, y = sx, sy
                last_c = last_q = None
                continue
        elif cmd is None:
            raise ValueError("path data does not start with a command")
        up, rel = cmd.upper(), cmd.islower()
        n = _ARITY[up]
        if up == "Z":
            raise ValueError("numbers after Z")
        args = tokens[i:i + n]
        if len(args) < n or any(a.isalpha() for a in args):
            raise ValueError(f"command {cmd} wants {n} numbers")
        v = [float(a) for a in args]
        i += n
        ox, oy = (x, y) if rel else (0.0, 0.0)
        p0 = (x, y)
        c_next = q_next = None
        if up == "H":
            x = v[0] + (x if rel else 0.0)
            out.append(("L", p0, (x, y)))
        elif up == "V":
            y = v[0] + (y if rel else 0.0)
            out.append(("L", p0, (x, y)))
        elif up == "A":
            x, y = v[5] + ox, v[6] + oy
            out.append(("A", p0, abs(v[0]), abs(v[1]), v[2], v[3] != 0, v[4] != 0, (x, y)))
        else:
            pairs = [(v[k] + ox, v[k + 1] + oy) for k in range(0, n, 2)]
            x, y = pairs[-1]
            if up == "M":
                out.append(("M", (x, y)))
                sx, sy = x, y
                cmd = "l" if rel else "L"  # further pairs after a move are lines
            elif up in ("L", "T"):
                if up == "T":
                    c = _reflect(last_q, p0)
                    out.append(("Q", p0, c, (x, y)))
                    q_next = c
                else:
                    out.append(("L", p0, (x, y)))
            elif up in ("Q", "C"):
                out.append((up, p0, *pairs))
                q_next, c_next = (pairs[0], None) if up == "Q" else (None, pairs[1])
            else:  # S
                c1 = _reflect(last_c, p0)
                out.append(("C", p0, c1, *pairs))
                c_next = pairs[0]
        last_c, last_q = c_next, q_next
    return out


def _reflect(control, about):
    """The implied control point of S or T: the previous one mirrored, or the current point."""
    if control is None:
        return about
    return 2 * about[0] - control[0], 2 * about[1] - control[1]


def _numbers(text):
    return [float(t) for t in _TOKEN.findall(text or "") if not t.isalpha()]


def _transform(text):
    """An SVG transform list as a 2x3 affine (a, b, c, d, e, f)."""
    m = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)
    for name, args in re.findall(r"(\w+)\s*\(([^)]*)\)", text or ""):
        v = _numbers(args)
        if name == "translate":
            t = (1, 0, 0, 1, v[0], v[1] if len(v) > 1 else 0)
        elif name == "scale":
            t = (v[0], 0, 0, v[1] if len(v) > 1 else v[0], 0, 0)
        elif name == "matrix" and len(v) == 6:
            t = tuple(v)
        elif name == "rotate":
            a = math.radians(v[0])
            cx, cy = (v[1], v[2]) if len(v) == 3 else (0.0, 0.0)
            c, s = math.cos(a), math.sin(a)
            t = (c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy)
        else:
            raise ValueError("unsupported transform " + repr(name))
        m = _compose(m, t)
    return m


def _compose(m, t):
    a, b, c, d, e, f = m
    A, B, C, D, E, F = t
    return (a * A + c * B, b * A + d * B, a * C + c * D, b * C + d * D, a * E + c * F + e,
            b * E + d * F + f)


def _apply(m, x, y):
    a, b, c, d, e, f = m
    return a * x + c * y + e, b * x + d * y + f


_SHAPES = {"path", "rect", "circle", "ellipse", "line", "polygon", "polyline"}


def _style(el):
    """Presentation attributes, with a style="a: b; ..." attribute on top."""
    out = {k: v for k, v in el.attrib.items()}
    for part in (el.get("style") or "").split(";"):
        if ":" in part:
            k, v = part.split(":", 1)
            out[k.strip()] = v.strip()
    return out


class Outline:
    """One painted shape, flattened: `rings` are lists of points in viewBox units, each with
    whether it is closed; `fill` says the inside paints (by the even-odd rule when `evenodd`),
    `half_stroke` how far the stroke reaches either side of the line (0 for none)."""

    def __init__(self, rings, fill, evenodd, half_stroke):
        self.rings, self.fill, self.evenodd, self.half_stroke = rings, fill, evenodd, half_stroke


def painted_outlines(path, flatness=FLATNESS):
    """Every shape of the SVG file at `path` that paints, as an Outline, curves cut into
    straight pieces no longer than about `flatness` viewBox units; and the viewBox (x, y, w, h)."""
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as e:
        raise SvgError(f"{path}: cannot read the SVG: {e}") from None
    if root.tag != SVG_NS + "svg":
        raise SvgError(f"{path}: the root element is not <svg>")
    vb = _numbers(root.get("viewBox"))
    if len(vb) != 4:
        vb = [0.0, 0.0, float(root.get("width", 0) or 0), float(root.get("height", 0) or 0)]
    out = []

    def visit(el, inherited, m):
        tag = el.tag[len(SVG_NS):] if el.tag.startswith(SVG_NS) else el.tag
        if tag in ("defs", "linearGradient", "radialGradient", "clipPath", "mask", "style"):
            return
        style = dict(inherited)
        style.update(_style(el))
        if "transform" in el.attrib:
            m = _compose(m, _transform(el.get("transform")))
        if float(style.get("opacity", 1)) <= 0:
            return
        if tag in _SHAPES:
            fill = style.get("fill", "#000") != "none" and float(style.get("fill-opacity", 1)) > 0
            stroke = (style.get("stroke", "none") != "none" and
                      float(style.get("stroke-opacity", 1)) > 0)
            if fill or stroke:
                # The stroke is drawn in user space; a scaled group scales it too.
                scale = math.sqrt(abs(m[0] * m[3] - m[1] * m[2]))
                half = float(style.get("stroke-width", 1)) / 2 * scale if stroke else 0.0
                rings = [([_apply(m, x, y) for x, y in pts], closed)
                         for pts, closed in _shape_rings(el, tag, flatness)]
                out.append(Outline(rings, fill, style.get("fill-rule") == "evenodd", half))
        for child in el:
            # Opacity does not inherit as a value: a child of a faded group still paints.
            passed = {k: v for k, v in style.items() if k not in ("opacity", "transform")}
            visit(child, passed, m)

    try:
        visit(root, {}, (1.0, 0.0, 0.0, 1.0, 0.0, 0.0))
    except (ValueError, IndexError) as e:
        raise SvgError(f"{path}: {e}") from None
    return out, tuple(vb)


def _shape_rings(el, tag, flatness):
    """A shape's outline in its own units as [(points, closed)]; rounded corners are left out
    (a rectangle's corners hold its rounding)."""
    g = el.get
    if tag == "path":
        return _flatten(_path_segments(g("d", "")), flatness)
    if tag == "rect":
        x, y = float(g("x", 0)), float(g("y", 0))
        w, h = float(g("width", 0)), float(g("height", 0))
        return [([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], True)]
    if tag in ("circle", "ellipse"):
        cx, cy = float(g("cx", 0)), float(g("cy", 0))
        rx = float(g("r", 0) if tag == "circle" else g("rx", 0))
        ry = float(g("r", 0) if tag == "circle" else g("ry", 0))
        n = _pieces(2 * math.pi * max(rx, ry), flatness, least=8)
        return [([(cx + rx * math.cos(2 * math.pi * k / n), cy + ry * math.sin(2 * math.pi * k / n))
                  for k in range(n)], True)]
    if tag == "line":
        return [([(float(g("x1", 0)), float(g("y1", 0))),
                  (float(g("x2", 0)), float(g("y2", 0)))], False)]
    v = _numbers(g("points", ""))
    return [(list(zip(v[0::2], v[1::2])), tag == "polygon")]


def _pieces(length, flatness, least=1):
    return max(least, min(MAX_PIECES, math.ceil(length / flatness)))


def _flatten(segments, flatness):
    rings, pts, closed = [], [], False

    def finish():
        if pts:
            rings.append((list(pts), closed))

    for seg in segments:
        kind = seg[0]
        if kind == "M":
            finish()
            pts, closed = [seg[1]], False
            continue
        if not pts:
            # Drawing with no move first starts at the current point: the origin, or after
            # a Z the start of the subpath it closed.
            pts = [seg[1]]
        if kind == "Z":
            closed = True
            finish()
            pts, closed = [], False
            continue
        if kind == "L":
            pts.append(seg[2])
        elif kind in ("Q", "C"):
            ctrl = seg[1:]
            n = _pieces(sum(math.dist(a, b) for a, b in zip(ctrl, ctrl[1:])), flatness)
            pts.extend(_bezier(ctrl, k / n) for k in range(1, n + 1))
        else:
            pts.extend(_arc(*seg[1:], flatness))
    finish()
    return rings


def _bezier(ctrl, t):
    # De Casteljau: any degree, exact at the ends.
    pts = list(ctrl)
    while len(pts) > 1:
        pts = [(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t) for a, b in zip(pts, pts[1:])]
    return pts[0]


def _arc(p0, rx, ry, degrees, large, sweep, p1, flatness):
    """The points of an elliptical arc after p0, up to p1 (SVG's end-point form, radii grown
    when too small to reach, as renderers do)."""
    if rx == 0 or ry == 0 or p0 == p1:
        return [p1]
    phi = math.radians(degrees)
    c, s = math.cos(phi), math.sin(phi)
    dx, dy = (p0[0] - p1[0]) / 2, (p0[1] - p1[1]) / 2
    x1, y1 = c * dx + s * dy, -s * dx + c * dy
    grow = (x1 / rx) ** 2 + (y1 / ry) ** 2
    if grow > 1:
        rx, ry = rx * math.sqrt(grow), ry * math.sqrt(grow)
    num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1
    k = math.sqrt(max(0.0, num / (rx * rx * y1 * y1 + ry * ry * x1 * x1)))
    if large == sweep:
        k = -k
    cx1, cy1 = k * rx * y1 / ry, -k * ry * x1 / rx
    cx = c * cx1 - s * cy1 + (p0[0] + p1[0]) / 2
    cy = s * cx1 + c * cy1 + (p0[1] + p1[1]) / 2
    a0 = math.atan2((y1 - cy1) / ry, (x1 - cx1) / rx)
    a1 = math.atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx)
    span = a1 - a0
    if sweep and span < 0:
        span += 2 * math.pi
    elif not sweep and span > 0:
        span -= 2 * math.pi
    n = _pieces(abs(span) * max(rx, ry), flatness)
    pts = []
    for j in range(1, n + 1):
        a = a0 + span * j / n
        ex, ey = rx * math.cos(a), ry * math.sin(a)
        pts.append((c * ex - s * ey + cx, s * ex + c * ey + cy))
    pts[-1] = p1
    return pts
