"""The framings of the shipped main scene: every group's subject (what its items paint) shows
whole, with room to spare, in the part of the screen no control covers, at every phone shape
from 9:22 to 3:4, with the banner up.

    python3 -m unittest tools/scenegen/test_framing.py
"""

import json
import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import framing  # noqa: E402
import scenegen  # noqa: E402
import ui  # noqa: E402

SHAPES = {"9:22": 9 / 22, "9:19.5": 9 / 19.5, "9:16": 9 / 16, "3:4": 3 / 4}


def load(path):
    with open(os.path.join(scenegen.CONTENT, path), encoding="utf-8") as f:
        return json.load(f)


def camera_fields(scene):
    cam = next(o for o in scene["objects"] if o["name"] == "Main Camera")
    return cam, next(c for c in cam["components"] if c["component"] == "Camera")["fields"]


def free_view_on(aspect):
    """The free view on a screen of `aspect` (width over height) in that screen's canvas units,
    and the canvas's size: the canvas never shrinks below the reference, the controls keep to
    its edges, the banner covers BANNER_SHARE of its height."""
    w, h = max(720, 1280 * aspect), max(1280, 720 / aspect)
    f = ui.FREE_VIEW
    banner_ref = round(1280 * ui.BANNER_SHARE)
    return (f["left"], f["bottom"] - banner_ref + ui.BANNER_SHARE * h,
            w - (720 - f["right"]), h - (1280 - f["top"])), (w, h)


def on_canvas(box, centre, size, min_aspect, aspect, canvas):
    """The world box as canvas units of that screen, for a camera at `centre` with `size`."""
    w, h = canvas
    half = size * max(1.0, min_aspect / aspect)
    k = 2 * half / h  # world units per canvas unit
    x0, y0, x1, y1 = box
    return (w / 2 + (x0 - centre[0]) / k, h / 2 + (y0 - centre[1]) / k,
            w / 2 + (x1 - centre[0]) / k, h / 2 + (y1 - centre[1]) / k)


class ShippedFramings(unittest.TestCase):
    def setUp(self):
        self.scene = load(scenegen.SCENE)
        self.manifest = load(scenegen.MANIFEST)
        self.groups = {g["name"]: g for page in self.manifest["lists"] for g in page["groups"]}

    def markers(self):
        """(group name, marker centre, orthographic size) for every group of the scene."""
        catalogue = next(o for o in self.scene["objects"] if o["name"] == "Catalogue")
        for page in catalogue["children"]:
            for group in page["children"]:
                marker = next(c for c in group["children"] if c["name"] == "Framing")
                size = marker["components"][0]["fields"]["orthographicSize"]
                yield group["name"], marker["position"][:2], size

    def check_fits(self, what, box, centre, size, min_aspect):
        for shape, aspect in SHAPES.items():
            free, canvas = free_view_on(aspect)
            seen = on_canvas(box, centre, size, min_aspect, aspect, canvas)
            with self.subTest(what=what, shape=shape):
                self.assertGreaterEqual(seen[0], free[0], "under the page buttons")
                self.assertGreaterEqual(seen[1], free[1], "under the panels")
                self.assertLessEqual(seen[2], free[2], "off the right side")
                self.assertLessEqual(seen[3], free[3], "under the top bar")

    def test_every_groups_subject_fits_the_free_view_at_every_shape(self):
        _, cam = camera_fields(self.scene)
        min_aspect = cam.get("minAspect", 0)
        cache = {}
        by_object = {scenegen.catalogue.object_name(n): g for n, g in self.groups.items()}
        seen = 0
        for name, centre, size in self.markers():
            box = framing.subject_box(scenegen.CONTENT, self.manifest["canvas"],
                                      by_object[name]["items"], cache)
            if box is None:
                continue  # backdrops only: framed like the default view
            self.check_fits(name, box, centre, size, min_aspect)
            seen += 1
        self.assertGreaterEqual(seen, 20)

    def test_the_default_view_fits_the_figure(self):
        cam_object, cam = camera_fields(self.scene)
        defaults = [i for g in self.groups.values() for i in g["items"] if i.get("default")]
        box = framing.subject_box(scenegen.CONTENT, self.manifest["canvas"], defaults, {})
        self.assertIsNotNone(box)
        self.check_fits("the default view", box, cam_object["position"][:2],
                        cam["orthographicSize"], cam.get("minAspect", 0))


class FrameArithmetic(unittest.TestCase):
    def test_a_box_fills_the_free_view_along_its_tighter_side(self):
        fx0, fy0, fx1, fy1 = framing.free_view()
        fw, fh = fx1 - fx0 - 2 * framing.MARGIN, fy1 - fy0 - 2 * framing.MARGIN
        # A tall box: the height decides; a wide one: the width.
        for box, tight in (((-0.5, 0, 0.5, 8), "h"), ((-6, 0, 6, 1), "w")):
            f = framing.frame(box)
            k = 2 * f["orthographicSize"] / 1280
            if tight == "h":
                self.assertAlmostEqual((box[3] - box[1]) / k, fh, delta=1)
            else:
                self.assertAlmostEqual((box[2] - box[0]) / k, fw, delta=1)
        # A tiny box stops at the closest zoom.
        self.assertEqual(framing.frame((0, 0, 0.01, 0.01))["orthographicSize"],
                         round(framing.LEAST_SIZE + 0.0005, 3))


if __name__ == "__main__":
    unittest.main()
