"""Tests of the hit shapes drawn from SVG layers: tracing the painted cells, simplifying their
outlines, and what a touch near a drawn shape finds.

    python3 -B -m unittest discover -s tools/scenegen -p 'test_*.py'
"""

import math
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import hitshape  # noqa: E402

HEAD = '<svg xmlns="http://www.w3.org/2000/svg" width="720" height="1280" viewBox="0 0 720 1280">'
# A touch this far from a painted edge must land on the side it is on: the simplification's
# tolerance plus two cells of rounding to the grid.
MARGIN = hitshape.TOLERANCE + 2 * hitshape.CELL


def rows_of(cells, width=64):
    rows = [0] * width
    for i, j in cells:
        rows[j] |= 1 << i
    return rows


def distance_to_outline(p, pts):
    best = math.inf
    for a, b in zip(pts, pts[1:] + pts[:1]):
        dx, dy = b[0] - a[0], b[1] - a[1]
        t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy)
                                                    / (dx * dx + dy * dy)))
        best = min(best, math.dist(p, (a[0] + t * dx, a[1] + t * dy)))
    return best


class Trace(unittest.TestCase):
    def test_loops_tell_regions_from_holes(self):
        ring = {(i, j) for i in range(10) for j in range(10)} - {(i, j) for i in range(3, 7)
                                                                 for j in range(3, 7)}
        cases = [
            # Cells meeting only at a corner are two regions, each closing on itself.
            ("diagonal", {(0, 0), (1, 1)}, [-1, -1]),
            ("other diagonal", {(1, 0), (0, 1)}, [-1, -1]),
            ("corners around a gap", {(1, 0), (0, 1), (2, 1), (1, 2)}, [-1, -1, -1, -1]),
            ("ring", ring, [-100, 16]),
            ("bar", {(i, 2) for i in range(5)}, [-5]),
        ]
        for name, cells, areas in cases:
            with self.subTest(name):
                loops = hitshape.trace(rows_of(cells))
                self.assertEqual(sorted(hitshape.area(lp) for lp in loops), sorted(areas))


class Simplify(unittest.TestCase):
    def loop(self, cells):
        (lp,) = [lp for lp in hitshape.trace(rows_of(cells)) if hitshape.area(lp) < 0]
        return lp

    def test_outlines_keep_their_shape_in_few_points(self):
        disc = {(i, j) for i in range(64) for j in range(64) if (i - 32) ** 2 + (j - 32) ** 2 < 400}
        # A staircase slope, a round edge, and the step between two widths.
        triangle = {(i, j) for j in range(40) for i in range(j + 1)}
        steps = {(i, j) for i in range(40) for j in range(20)} | {(i, j) for i in range(10)
                                                                   for j in range(20, 40)}
        tolerance = 2
        for name, cells, most in (("triangle", triangle, 3), ("disc", disc, 16),
                                  ("steps", steps, 6)):
            with self.subTest(name):
                lp = self.loop(cells)
                out = hitshape.simplify(lp, tolerance)
                self.assertLessEqual(len(out), most)
                # Every corner of the traced boundary stays within the tolerance (plus the half
                # cell the edge middles move) of the simplified outline.
                for p in lp:
                    self.assertLessEqual(distance_to_outline(p, out), tolerance + 0.75, p)

    def test_a_busy_outline_is_held_to_the_point_limit(self):
        comb = {(i, j) for i in range(60) for j in range(4)} | {(i, j) for i in range(0, 60, 4)
                                                                 for j in range(4, 20)}
        out = hitshape.simplify(self.loop(comb), 1, max_points=8)
        self.assertLessEqual(len(out), 8)
        self.assertLess(hitshape.area(out), 0)

    def test_a_sliver_thinner_than_the_tolerance_keeps_an_inside(self):
        out = hitshape.simplify(self.loop({(i, 5) for i in range(40)}), 3)
        self.assertGreaterEqual(len(out), 3)
        self.assertTrue(hitshape.contains(out, (20, 5.5)))


class HitOutlines(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def outlines(self, body):
        path = os.path.join(self.dir.name, "layer.svg")
        with open(path, "w") as f:
            f.write(HEAD + body + "</svg>")
        outlines, view = hitshape.hit_outlines(path)
        self.assertEqual(view, (0, 0, 720, 1280))
        return outlines

    def test_a_touch_finds_what_is_painted_under_it(self):
        m = MARGIN
        ring = ("M260,300A100,100 0 1 0 460,300A100,100 0 1 0 260,300Z"
                "M300,300A60,60 0 1 0 420,300A60,60 0 1 0 300,300Z")
        cases = [
            # An arch like a fringe: its hull would cover the opening under it.
            ("arch", '<path d="M200,400L200,100L520,100L520,400L460,400L460,200L260,200L260,400Z"'
                     ' fill="#000"/>',
             [(230, 300), (360, 150), (200 + m, 400 - m)],
             [(360, 300), (360, 200 + m), (200 - m, 300)]),
            # A ring by the even-odd rule keeps its middle open; by the nonzero rule the same
            # rings, wound the same way, paint it.
            ("hood", f'<path d="{ring}" fill="#000" fill-rule="evenodd"/>',
             [(360, 220), (360, 300 - 60 - m)], [(360, 300), (360, 300 - 60 + m), (360, 200 - m)]),
            ("filled ring", f'<path d="{ring}" fill="#000"/>', [(360, 300)], [(360, 200 - m)]),
            # A garment piece: a wide outline pass under a fill pass paints 10 beyond the shape.
            ("piece", '<g fill="#333" stroke="#333" stroke-width="20"><rect x="300" y="500" '
                      'width="100" height="100"/><rect x="380" y="520" width="60" height="40"/>'
                      '</g><g fill="#fff"><rect x="300" y="500" width="100" height="100"/>'
                      '<rect x="380" y="520" width="60" height="40"/></g>',
             [(290 + m, 550), (440, 540), (450 - m, 540)], [(290 - m, 550), (450 + m, 540)]),
            # A stroke alone paints a band along its line, and nothing across its ends' gap.
            ("strap", '<path d="M100,800L600,800" fill="none" stroke="#000" stroke-width="16"/>',
             [(350, 800), (350, 808 - m + 4), (100, 800)], [(350, 808 + m), (600 + 8 + m, 800)]),
        ]
        for name, body, inside, outside in cases:
            with self.subTest(name):
                outlines = self.outlines(body)
                self.assertEqual(len(outlines), 1, "one region, its holes seamed into it")
                for p in inside:
                    self.assertTrue(hitshape.contains(outlines[0], p), f"{p} should be inside")
                for p in outside:
                    self.assertFalse(hitshape.contains(outlines[0], p), f"{p} should be outside")

    def test_specks_close_into_patches_and_lone_ones_drop(self):
        dot = '<path d="M{x},{y}m-1.5,0a1.5,1.5 0 1 0 3,0a1.5,1.5 0 1 0 -3,0Z" fill="#000"/>'
        # Freckles with 5 between them, as on the cheeks.
        cluster = "".join(dot.format(x=300 + 8 * i, y=400 + 8 * j) for i in range(4)
                          for j in range(3))
        lone = dot.format(x=600, y=900)
        outlines = self.outlines(cluster + lone)
        self.assertEqual(len(outlines), 1)
        self.assertTrue(hitshape.contains(outlines[0], (312, 404)), "between the freckles")
        # Alone in its layer, a speck is still something to touch.
        (only,) = self.outlines(lone)
        self.assertTrue(hitshape.contains(only, (600, 900)))

    def test_a_layer_that_paints_nothing_has_no_outlines(self):
        self.assertEqual(self.outlines('<path d="M0,0L5,5" fill="none"/>'), [])


if __name__ == "__main__":
    unittest.main()
