"""The hit shapes of an SVG layer: a few simple outlines that follow what the layer paints.

A touch on the figure goes to the frontmost layer whose shape holds it, so a layer's shape must
not reach over what the layer leaves bare: the front hair's fringe over the eyes, the face
opening of a hood. A box or a convex hull per shape does exactly that (a fringe is one concave
path around the forehead), so the layer is drawn instead: every painted shape, flattened by
svgbox, is filled into a coarse grid of cells together with its outline and widened by its
stroke, as the renderer would paint it. The grid's regions are traced and simplified:

- gaps inside the layer narrower than 2 x CLOSE are closed first, so a cloud of freckles or a
  bead chain becomes one patch instead of a dust of specks;
- regions smaller than MIN_AREA are dropped (the largest always stays, so a layer can be hit);
- a hole of at least MIN_HOLE stays open (the face inside a hood); smaller ones are filled;
- each outline is simplified to at most MAX_POINTS points (Douglas-Peucker, from TOLERANCE up).

Overlapping shapes of one layer merge into one region, so a garment drawn as a wide outline
pass under a fill pass (svg.piece) costs one outline, not two per piece. A region's holes are
joined into its outline by a seam walked there and back; the even-odd rule that
PolygonCollider applies leaves the seam out and keeps the holes open. The result is in canvas
units and cut to the canvas. Standard library only.
"""

import math

import svgbox

CELL = 2.0  # canvas units per grid cell: finer than a fingertip by far
CLOSE = 4.0  # gaps inside a layer narrower than twice this are closed
MIN_AREA = 40.0  # square canvas units: smaller regions are dropped
MIN_HOLE = 300.0  # square canvas units: smaller holes are filled
TOLERANCE = 4.0  # canvas units an outline may first move when simplified
MAX_POINTS = 96  # points an outline may keep; the tolerance grows until it fits


def hit_outlines(path):
    """The hit shapes of the SVG file at `path` and its viewBox (x, y, w, h): a list of
    outlines, each a list of (x, y) in viewBox units, cut to the viewBox; [] when the file
    paints nothing there."""
    outlines, view = svgbox.painted_outlines(path)
    x0, y0, w, h = view
    grid = Grid(math.ceil(w / CELL), math.ceil(h / CELL))
    for o in outlines:
        grid.paint(o, x0, y0)
    rows = grid.close(round(CLOSE / CELL))
    loops = trace(rows)
    return [[(x0 + x * CELL, y0 + y * CELL) for x, y in outline]
            for outline in regions(loops)], view


class Grid:
    """Cells as rows of bits (bit i is column i); layers of paint kept by stroke width, each
    widened by its own width at the end."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.full = (1 << w) - 1
        self.by_reach = {}  # cells -> rows painted by shapes whose stroke reaches that far

    def paint(self, outline, x0=0.0, y0=0.0):
        """Paint one svgbox.Outline, its coordinates measured from (x0, y0)."""
        reach = math.floor(outline.half_stroke / CELL + 0.5)
        rows = self.by_reach.setdefault(reach, [0] * self.h)
        rings = [([(x - x0, y - y0) for x, y in pts], closed) for pts, closed in outline.rings]
        if outline.fill:
            self._fill(rows, [pts for pts, _ in rings if pts], outline.evenodd)
        # The outline's own cells: a shape thinner than a cell still paints the cells it crosses.
        for pts, closed in rings:
            edges = zip(pts, pts[1:] + pts[:1]) if (closed or outline.fill) else zip(pts, pts[1:])
            for a, b in edges:
                self._line(rows, a, b)

    def _set(self, rows, i, j):
        if 0 <= i < self.w and 0 <= j < self.h:
            rows[j] |= 1 << i

    def _line(self, rows, a, b):
        n = max(1, math.ceil(math.dist(a, b) / (CELL / 2)))
        for k in range(n + 1):
            t = k / n
            x, y = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
            self._set(rows, math.floor(x / CELL), math.floor(y / CELL))

    def _fill(self, rows, rings, evenodd):
        # Scanlines through the cells' centres: each edge adds its crossing to the rows it spans.
        crossings = {}
        for pts in rings:
            for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
                if y0 == y1:
                    continue
                up = y1 < y0
                lo, hi = (y1, y0) if up else (y0, y1)
                j0 = max(0, math.ceil(lo / CELL - 0.5))
                j1 = min(self.h - 1, math.ceil(hi / CELL - 0.5) - 1)
                for j in range(j0, j1 + 1):
                    y = (j + 0.5) * CELL
                    x = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                    crossings.setdefault(j, []).append((x, -1 if up else 1))
        for j, xs in crossings.items():
            xs.sort()
            winding = 0
            for k, (x, d) in enumerate(xs[:-1]):
                winding = winding + 1 if evenodd else winding + d
                if (winding % 2 if evenodd else winding) != 0:
                    self._span(rows, j, x, xs[k + 1][0])

    def _span(self, rows, j, xa, xb):
        # Cells whose centre lies in [xa, xb).
        i0 = max(0, math.ceil(xa / CELL - 0.5))
        i1 = min(self.w, math.ceil(xb / CELL - 0.5))
        if i1 > i0:
            rows[j] |= ((1 << (i1 - i0)) - 1) << i0

    def close(self, r):
        """Every layer widened by its stroke, merged, then closed (widened and narrowed by r):
        gaps narrower than 2r cells fill, outer edges stay where they were."""
        out = [0] * self.h
        for reach, rows in self.by_reach.items():
            for j, row in enumerate(widen(rows, reach, self.full)):
                out[j] |= row
        if r <= 0:
            return out
        grown = widen(out, r, self.full)
        # Narrowing is widening the empty cells; outside the grid counts as painted, so a
        # backdrop running off the canvas keeps its edge there.
        empty = [~row & self.full for row in grown]
        return [~row & self.full for row in widen(empty, r, self.full)]


def widen(rows, r, full):
    """Rows grown by a disc of r cells; nothing beyond the grid counts."""
    if r <= 0:
        return list(rows)
    h = len(rows)
    spans = {}  # half-width -> rows grown sideways by it
    out = [0] * h
    for dy in range(-r, r + 1):
        k = math.isqrt(r * r - dy * dy)
        if k not in spans:
            grown = []
            for row in rows:
                g = row
                for s in range(1, k + 1):
                    g |= (row << s) | (row >> s)
                grown.append(g & full)
            spans[k] = grown
        grown = spans[k]
        for j in range(h):
            src = j + dy
            if 0 <= src < h:
                out[j] |= grown[src]
    return out


def trace(rows):
    """The boundaries of the painted cells as closed loops of grid corners, painted side on the
    left walking in canvas (y down) terms: outer boundaries run one way, holes the other.
    Cells touching only at a corner belong to separate regions."""
    h = len(rows)
    nxt = {}  # corner -> the corners its boundary edges lead to

    def edge(a, b):
        nxt.setdefault(a, []).append(b)

    for j in range(h + 1):
        above = rows[j - 1] if j > 0 else 0
        here = rows[j] if j < h else 0
        # Horizontal edges between row j-1 and row j.
        diff = above ^ here
        while diff:
            low = diff & -diff
            i = low.bit_length() - 1
            diff ^= low
            if here & low:  # the top of a painted cell: walk left
                edge((i + 1, j), (i, j))
            else:  # the bottom of a painted cell above: walk right
                edge((i, j), (i + 1, j))
        if j == h:
            break
        # Vertical edges inside row j: between column i-1 and column i.
        diff = here ^ (here << 1)
        while diff:
            low = diff & -diff
            i = low.bit_length() - 1
            diff ^= low
            if here & low:  # the left side of cell i: walk down
                edge((i, j), (i, j + 1))
            else:  # the right side of cell i-1: walk up
                edge((i, j + 1), (i, j))
    loops = []
    while nxt:
        start = next(iter(nxt))
        loop, prev, at = [start], None, start
        while True:
            outs = nxt[at]
            if len(outs) == 1:
                to = outs.pop()
            else:
                # Two regions meet at this corner: turn toward the painted side, so each
                # region's boundary closes on itself.
                to = _left_turn(prev, at, outs)
                outs.remove(to)
            if not outs:
                del nxt[at]
            prev, at = at, to
            if at == start:
                break
            loop.append(at)
        loops.append(loop)
    return loops


def _left_turn(prev, at, outs):
    if prev is None:
        return outs[0]
    dx, dy = at[0] - prev[0], at[1] - prev[1]
    left = (at[0] + dy, at[1] - dx)  # on a y-down canvas, left of heading (dx, dy)
    return left if left in outs else outs[0]


def area(pts):
    """The signed area: negative for an outer boundary as trace gives it, positive for a hole."""
    s = 0.0
    for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
        s += x0 * y1 - x1 * y0
    return s / 2


def regions(loops):
    """Traced loops (in cells) as outlines: small regions dropped, small holes filled, the rest
    simplified, each region's holes seamed into it."""
    cell2 = CELL * CELL
    outers = [lp for lp in loops if area(lp) < 0]
    holes = [lp for lp in loops if area(lp) > 0 and area(lp) * cell2 >= MIN_HOLE]
    outers.sort(key=area)  # largest first
    kept = [lp for lp in outers if -area(lp) * cell2 >= MIN_AREA] or outers[:1]
    members = {id(lp): [] for lp in kept}
    for hole in holes:
        # A hole belongs to the smallest kept region around it.
        probe = _inside_point(hole)
        around = [lp for lp in kept if contains(lp, probe)]
        if around:
            members[id(min(around, key=lambda lp: -area(lp)))].append(hole)
    out = []
    for lp in kept:
        pts = simplify(lp)
        for hole in members[id(lp)]:
            h = simplify(hole)
            pts = pts + [pts[0]] + h + [h[0], pts[0]]
        out.append(pts)
    # The same order on every run: top to bottom, then left to right.
    out.sort(key=lambda pts: (min(y for _, y in pts), min(x for x, _ in pts)))
    return out


def _inside_point(hole):
    # The centre of the empty cell right of the hole's first edge (painted is on the left).
    (x0, y0), (x1, y1) = hole[0], hole[1]
    dx, dy = x1 - x0, y1 - y0
    return (x0 + x1) / 2 - dy / 2, (y0 + y1) / 2 + dx / 2


def contains(pts, p):
    """Whether p lies inside the outline by the even-odd rule."""
    x, y = p
    inside = False
    for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            inside = not inside
    return inside


def simplify(loop, tolerance=None, max_points=None):
    """A traced loop reduced to at most max_points corners, none of its points further than the
    tolerance from the result once the tolerance fits; units are the loop's own (cells), and
    the defaults are TOLERANCE (in cells) and MAX_POINTS."""
    tolerance = TOLERANCE / CELL if tolerance is None else tolerance
    max_points = MAX_POINTS if max_points is None else max_points
    # The middles of the cell edges: a staircase along a slope becomes a straighter line.
    pts = _corners([((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
                    for a, b in zip(loop, loop[1:] + loop[:1])])
    while True:
        out = _douglas_peucker_closed(pts, tolerance)
        if len(out) <= max_points:
            return out
        tolerance *= 1.25


def _corners(loop):
    """The loop without the points that lie on a straight run."""
    n = len(loop)
    out = []
    for k in range(n):
        a, b, c = loop[k - 1], loop[k], loop[(k + 1) % n]
        if (b[0] - a[0]) * (c[1] - b[1]) != (b[1] - a[1]) * (c[0] - b[0]):
            out.append(b)
    return out or loop[:1]


def _douglas_peucker_closed(pts, tol):
    if len(pts) <= 4:
        return list(pts)
    # Cut the ring at its first point and the point furthest from it; simplify both halves.
    far = max(range(len(pts)), key=lambda k: math.dist(pts[0], pts[k]))
    out = []
    for force in (False, True):
        first = _douglas_peucker(pts[:far + 1], tol, force)
        second = _douglas_peucker(pts[far:] + pts[:1], tol, force)
        out = first[:-1] + second[:-1]
        # A region thinner than the tolerance keeps each half's furthest point: a sliver with
        # an inside, not a line.
        if len(out) >= 3:
            break
    return out


def _douglas_peucker(pts, tol, force=False):
    keep = [False] * len(pts)
    keep[0] = keep[-1] = True
    stack = [(0, len(pts) - 1, force)]
    while stack:
        i, j, must = stack.pop()
        best, at = -1.0, None
        for k in range(i + 1, j):
            d = _distance_to_segment(pts[k], pts[i], pts[j])
            if d > best:
                best, at = d, k
        if at is not None and (best > tol or (must and best > 0)):
            keep[at] = True
            stack.extend([(i, at, False), (at, j, False)])
    return [p for p, k in zip(pts, keep) if k]


def _distance_to_segment(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length2 = dx * dx + dy * dy
    if length2 == 0:
        return math.dist(p, a)
    t = max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2))
    return math.dist(p, (a[0] + t * dx, a[1] + t * dy))
