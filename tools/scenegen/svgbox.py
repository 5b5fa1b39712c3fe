"""The painted box of an SVG layer, found from its shapes' coordinates.

The item art is paths (M, L, H, V, C, S, Q, T, A, Z, absolute or relative), rectangles,
circles, ellipses, lines and polygons inside groups. A curve lies inside the hull of its
control points, so the box of every point a shape names, grown by half the widest stroke that
applies to it, holds everything the shape paints: a slightly generous opaque box, computed
without rasterizing anything. Shapes inside <defs>, and shapes that paint nothing (no fill and
no stroke, or opacity 0), do not count.
"""

import math
import re
import xml.etree.ElementTree as ET

SVG_NS = "{http://www.w3.org/2000/svg}"

_TOKEN = re.compile(r"[A-Za-z]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
# Numbers each command takes per repetition.
_ARITY = {"M": 2, "L": 2, "H": 1, "V": 1, "C": 6, "S": 4, "Q": 4, "T": 2, "A": 7, "Z": 0}


class SvgError(Exception):
    """An SVG the box finder cannot read; the message names the file and what is wrong."""


class Box:
    def __init__(self):
        self.x0 = self.y0 = math.inf
        self.x1 = self.y1 = -math.inf

    def add(self, x, y, grow=0.0):
        self.x0 = min(self.x0, x - grow)
        self.y0 = min(self.y0, y - grow)
        self.x1 = max(self.x1, x + grow)
        self.y1 = max(self.y1, y + grow)

    def empty(self):
        return self.x0 > self.x1

    def as_tuple(self):
        return (self.x0, self.y0, self.x1, self.y1)


def _path_points(d):
    """Every point a path's data names (end points and control points), absolute."""
    tokens = _TOKEN.findall(d)
    points = []
    i, cmd = 0, None
    x = y = sx = sy = 0.0
    while i < len(tokens):
        if tokens[i].isalpha():
            cmd = tokens[i]
            i += 1
            if cmd.upper() not in _ARITY:
                raise ValueError("unknown path command " + repr(cmd))
            if cmd.upper() == "Z":
                x, y = sx, sy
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
        if up == "H":
            x = v[0] + (x if rel else 0.0)
            points.append((x, y))
        elif up == "V":
            y = v[0] + (y if rel else 0.0)
            points.append((x, y))
        elif up == "A":
            # The arc's box: its end points grown by the larger radius is enough here.
            rx, ry = abs(v[0]), abs(v[1])
            ex, ey = v[5] + ox, v[6] + oy
            r = max(rx, ry)
            for px, py in ((x, y), (ex, ey)):
                points.extend([(px - r, py - r), (px + r, py + r)])
            x, y = ex, ey
        else:
            pairs = [(v[k] + ox, v[k + 1] + oy) for k in range(0, n, 2)]
            points.extend(pairs)
            x, y = pairs[-1]
        if up == "M":
            sx, sy = x, y
            cmd = "l" if rel else "L"  # further pairs after a move are lines
    return points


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


def _shape_points(el, tag):
    g = el.get
    if tag == "path":
        return _path_points(g("d", ""))
    if tag == "rect":
        x, y = float(g("x", 0)), float(g("y", 0))
        w, h = float(g("width", 0)), float(g("height", 0))
        return [(x, y), (x + w, y + h)]
    if tag in ("circle", "ellipse"):
        cx, cy = float(g("cx", 0)), float(g("cy", 0))
        rx = float(g("r", 0) if tag == "circle" else g("rx", 0))
        ry = float(g("r", 0) if tag == "circle" else g("ry", 0))
        return [(cx - rx, cy - ry), (cx + rx, cy + ry)]
    if tag == "line":
        return [(float(g("x1", 0)), float(g("y1", 0))), (float(g("x2", 0)), float(g("y2", 0)))]
    if tag in ("polygon", "polyline"):
        v = _numbers(g("points", ""))
        return list(zip(v[0::2], v[1::2]))
    return []


_SHAPES = {"path", "rect", "circle", "ellipse", "line", "polygon", "polyline"}


def _style(el):
    """Presentation attributes, with a style="a: b; ..." attribute on top."""
    out = {k: v for k, v in el.attrib.items()}
    for part in (el.get("style") or "").split(";"):
        if ":" in part:
            k, v = part.split(":", 1)
            out[k.strip()] = v.strip()
    return out


def painted_box(path):
    """The painted box of the SVG file at `path` in its viewBox units, as (x0, y0, x1, y1), and
    the viewBox (x, y, w, h); the box is None when the file paints nothing."""
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as e:
        raise SvgError(f"{path}: cannot read the SVG: {e}") from None
    if root.tag != SVG_NS + "svg":
        raise SvgError(f"{path}: the root element is not <svg>")
    vb = _numbers(root.get("viewBox"))
    if len(vb) != 4:
        vb = [0.0, 0.0, float(root.get("width", 0) or 0), float(root.get("height", 0) or 0)]
    box = Box()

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
                grow = float(style.get("stroke-width", 1)) / 2 if stroke else 0.0
                for x, y in _shape_points(el, tag):
                    # The stroke is grown in user space; a scaled group scales it too.
                    scale = math.sqrt(abs(m[0] * m[3] - m[1] * m[2]))
                    px, py = _apply(m, x, y)
                    box.add(px, py, grow * scale)
        for child in el:
            # Opacity does not inherit as a value: a child of a faded group still paints.
            passed = {k: v for k, v in style.items() if k not in ("opacity", "transform")}
            visit(child, passed, m)

    try:
        visit(root, {}, (1.0, 0.0, 0.0, 1.0, 0.0, 0.0))
    except (ValueError, IndexError) as e:
        raise SvgError(f"{path}: {e}") from None
    return (None if box.empty() else box.as_tuple()), tuple(vb)
