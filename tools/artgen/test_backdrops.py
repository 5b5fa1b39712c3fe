"""The backdrops' margins: what a view past the canvas shows. Each backdrop is read as the
engine gets it (the SVG written to content/art), every shape flattened to points.

    python3 -m unittest tools/artgen/test_backdrops.py
"""

import json
import os
import sys
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scenegen"))

import svgbox  # noqa: E402

CONTENT = os.path.normpath(os.path.join(HERE, "..", "..", "content"))
W, H = 720, 1280
GRID = 40  # canvas pixels between the spots checked for paint


def backdrops():
    with open(os.path.join(CONTENT, "catalogue", "manifest.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    return [layer["svg"] for page in manifest["lists"] for g in page["groups"] for it in g["items"]
            for layer in it["layers"] if layer["slot"] == "BackgroundPicture"]


def box_of(pts):
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return min(xs), min(ys), max(xs), max(ys)


def on_canvas(box):
    return box[0] < W and box[2] > 0 and box[1] < H and box[3] > 0


def key(pts):
    return tuple(sorted((round(x * 2), round(y * 2)) for x, y in pts))


# The canvas's four edges, as the reflections about them.
MIRRORS = {"left": lambda x, y: (-x, y), "right": lambda x, y: (2 * W - x, y),
           "top": lambda x, y: (x, -y), "bottom": lambda x, y: (x, 2 * H - y)}


def mirrored_copies(outlines):
    """(edge, box) of each shape on the canvas whose reflection about a canvas edge is also
    painted, off the canvas: a prop repeated in the margin as in a mirror."""
    rings = [pts for o in outlines for pts, _ in o.rings if len(pts) > 2]
    off = {key(pts) for pts in rings if not on_canvas(box_of(pts))}
    found = []
    for pts in rings:
        box = box_of(pts)
        # Shapes that span the canvas (a wall, a floor line) have no reflection off it.
        if not on_canvas(box) or (box[2] - box[0] > W / 2 and box[3] - box[1] > H / 2):
            continue
        for edge, flip in MIRRORS.items():
            if key([flip(x, y) for x, y in pts]) in off:
                found.append((edge, tuple(round(v) for v in box)))
    return found


def inside(x, y, ring):
    """Whether (x, y) is inside the closed ring, by the crossing count (even-odd)."""
    hit = False
    for (ax, ay), (bx, by) in zip(ring, ring[1:] + ring[:1]):
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            hit = not hit
    return hit


def unpainted(outlines, vb):
    """Grid spots of the margins that no filled shape covers: there the camera's plain
    background would show through the backdrop."""
    fills = []
    for o in outlines:
        if o.fill:
            for pts, _ in o.rings:
                if len(pts) > 2:
                    fills.append((box_of(pts), pts))
    x0, y0, w, h = vb
    holes = []
    for i in range(int(w // GRID) + 1):
        for j in range(int(h // GRID) + 1):
            x, y = min(x0 + i * GRID, x0 + w - 1), min(y0 + j * GRID, y0 + h - 1)
            if 0 <= x <= W and 0 <= y <= H:
                continue
            if not any(b[0] <= x <= b[2] and b[1] <= y <= b[3] and inside(x, y, pts) for b, pts in fills):
                holes.append((round(x), round(y)))
    return holes


class Margins(unittest.TestCase):
    def setUp(self):
        self.files = backdrops()
        self.assertGreaterEqual(len(self.files), 7)

    def test_no_prop_is_repeated_in_a_margin(self):
        for svg in self.files:
            outlines, _ = svgbox.painted_outlines(os.path.join(CONTENT, svg))
            with self.subTest(svg=svg):
                self.assertEqual(mirrored_copies(outlines)[:5], [])

    def test_the_margins_are_painted_all_over(self):
        for svg in self.files:
            outlines, vb = svgbox.painted_outlines(os.path.join(CONTENT, svg), flatness=8)
            with self.subTest(svg=svg):
                self.assertGreater(vb[2], W, "no margins at the sides")
                self.assertGreater(vb[3], H, "no margins above and below")
                self.assertEqual(unpainted(outlines, vb)[:5], [])


class Detectors(unittest.TestCase):
    """The two checks on small pictures that have the faults."""

    def outlines(self, body, vb=(-100, -100, 920, 1480)):
        import tempfile

        with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
            f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{vb[2]}" height="{vb[3]}" '
                    f'viewBox="{" ".join(map(str, vb))}">{body}</svg>')
        try:
            return svgbox.painted_outlines(f.name)
        finally:
            os.unlink(f.name)

    def test_a_window_mirrored_past_the_left_edge_is_found(self):
        wall = '<path d="M-100,-100L820,-100L820,1380L-100,1380Z" fill="#fbe3ec"/>'
        window = '<path d="M10,100L90,100L90,300L10,300Z" fill="#ffffff"/>'
        mirrored = f'<g transform="matrix(-1 0 0 1 0 0)">{window}</g>'
        outlines, _ = self.outlines(wall + window + mirrored)
        self.assertEqual([e for e, _ in mirrored_copies(outlines)], ["left"])
        outlines, _ = self.outlines(wall + window)
        self.assertEqual(mirrored_copies(outlines), [])

    def test_a_strip_the_wall_does_not_reach_is_found(self):
        wall = '<path d="M-100,-100L820,-100L820,1200L-100,1200Z" fill="#fbe3ec"/>'
        outlines, vb = self.outlines(wall)
        holes = unpainted(outlines, vb)
        self.assertTrue(holes)
        self.assertTrue(all(y > 1200 for _, y in holes))


if __name__ == "__main__":
    unittest.main()
