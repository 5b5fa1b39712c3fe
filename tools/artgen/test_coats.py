"""A long coat hides every skirt under it at its sides: the skirt may show only in a coat's
front opening and below its hem. Both are measured from the art on disk, painted into the same
coarse grid the scene generator traces hit shapes from."""

import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "..", "content")
sys.path.insert(0, os.path.join(HERE, "..", "scenegen"))

import hitshape  # noqa: E402
import svgbox  # noqa: E402

CX = 360
FRONT = 45  # the trench's front opening lies within this many px of the centre line
LONG = 680  # a coat whose hem reaches below this height covers the hips and a skirt's upper part


def painted_rows(svg):
    """Rows of grid cells (bit i is column i) that the SVG paints, its strokes included."""
    outlines, (_, _, w, h) = svgbox.painted_outlines(os.path.join(CONTENT, svg))
    grid = hitshape.Grid(int(w / hitshape.CELL), int(h / hitshape.CELL))
    for o in outlines:
        grid.paint(o)
    return grid.close(0)


def layers(slots):
    with open(os.path.join(CONTENT, "catalogue", "manifest.json")) as f:
        manifest = json.load(f)
    return [(item["name"], layer["svg"])
            for page in manifest["lists"] for group in page["groups"]
            for item in group["items"] for layer in item["layers"] if layer["slot"] in slots]


def side_cells(coat, skirt):
    """Cells (x, y) of the skirt that show beside the coat, on the rows the coat covers."""
    out = []
    for j, (c, s) in enumerate(zip(coat, skirt)):
        shown = s & ~c if c else 0
        while shown:
            i = (shown & -shown).bit_length() - 1
            shown &= shown - 1
            x = (i + 0.5) * hitshape.CELL
            if abs(x - CX) > FRONT:
                out.append((round(x), round((j + 0.5) * hitshape.CELL)))
    return out


class LongCoatsCoverSkirts(unittest.TestCase):
    def test_no_skirt_shows_at_a_long_coats_sides(self):
        coats = [(n, painted_rows(svg)) for n, svg in layers({"Coat"})]
        long_coats = [(n, rows) for n, rows in coats
                      if max(j for j, r in enumerate(rows) if r) * hitshape.CELL > LONG]
        skirts = [(n, svg, painted_rows(svg)) for n, svg in layers({"Skirt", "Skirt_1"})]
        self.assertGreaterEqual(len(long_coats), 3)
        self.assertGreaterEqual(len(skirts), 5)
        for coat, coat_rows in long_coats:
            for skirt, svg, skirt_rows in skirts:
                with self.subTest(coat=coat, skirt=svg):
                    cells = side_cells(coat_rows, skirt_rows)
                    self.assertEqual(cells[:5], [], f"{len(cells)} cells of {skirt} beside {coat}")


if __name__ == "__main__":
    unittest.main()
