"""The framings of the shipped main scene: every group's subject (what its items paint) shows
whole, with room to spare, in the part of the screen no control covers, at every phone shape
from 9:22 to 3:4, with the banner up; and no view reaches past the backdrops.

    python3 -m unittest tools/scenegen/test_framing.py
"""

import json
import os
import re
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


def free_view_on(aspect, across=False):
    """The free view on a screen of `aspect` (width over height) in that screen's canvas units,
    and the canvas's size: the canvas never shrinks below the reference, the controls keep to
    its edges, the banner covers BANNER_SHARE of its height. `across`: reaching the screen's
    sides (the room's decor may go under the page buttons)."""
    w, h = max(720, 1280 * aspect), max(1280, 720 / aspect)
    f = ui.FREE_VIEW
    banner_ref = round(1280 * ui.BANNER_SHARE)
    return ((0 if across else f["left"]), f["bottom"] - banner_ref + ui.BANNER_SHARE * h,
            (w if across else w - (720 - f["right"])), h - (1280 - f["top"])), (w, h)


def world_view(centre, size, min_aspect, aspect):
    """The world box (x0, y0, x1, y1) a camera at `centre` with `size` shows at `aspect`."""
    half_h = size * max(1.0, min_aspect / aspect)
    return (centre[0] - half_h * aspect, centre[1] - half_h, centre[0] + half_h * aspect, centre[1] + half_h)


def backdrop_extent(manifest):
    """The world box all backdrop pictures cover, from their own headers: each is centred on
    the canvas's centre (its sprite's pivot) and drawn at 100 pixels a unit."""
    ppu = manifest["canvas"]["pixelsPerUnit"]
    half_w = half_h = None
    for page in manifest["lists"]:
        for g in page["groups"]:
            for it in g["items"]:
                for layer in it["layers"]:
                    if layer["slot"] != "BackgroundPicture":
                        continue
                    with open(os.path.join(scenegen.CONTENT, layer["svg"]), encoding="ascii") as f:
                        head = f.read(300)
                    w, h = (float(re.search(f' {k}="([0-9.]+)"', head).group(1)) / ppu / 2
                            for k in ("width", "height"))
                    half_w, half_h = min(half_w or w, w), min(half_h or h, h)
    return -half_w, -half_h, half_w, half_h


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

    def check_fits(self, what, box, centre, size, min_aspect, across=False):
        for shape, aspect in SHAPES.items():
            free, canvas = free_view_on(aspect, across)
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
            self.check_fits(name, box, centre, size, min_aspect,
                            across=framing.room_group(by_object[name]))
            seen += 1
        self.assertGreaterEqual(seen, 20)

    def test_no_view_reaches_past_the_backdrops(self):
        cam_object, cam = camera_fields(self.scene)
        min_aspect = cam.get("minAspect", 0)
        ex0, ey0, ex1, ey1 = backdrop_extent(self.manifest)
        views = [("the default view", cam_object["position"][:2], cam["orthographicSize"])]
        views += list(self.markers())
        for name, centre, size in views:
            for shape, aspect in SHAPES.items():
                x0, y0, x1, y1 = world_view(centre, size, min_aspect, aspect)
                with self.subTest(what=name, shape=shape):
                    self.assertTrue(ex0 <= x0 and x1 <= ex1 and ey0 <= y0 and y1 <= ey1,
                                    f"view {x0:.2f},{y0:.2f} to {x1:.2f},{y1:.2f} leaves the "
                                    f"backdrops' {ex0},{ey0} to {ex1},{ey1}")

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

    def test_a_framing_is_kept_on_the_backdrops(self):
        extent = (-7.8, -14.6, 7.8, 14.6)
        ref = 720 / 1280

        def views(f):
            return [world_view(f["center"], f["orthographicSize"], ref, a) for a in framing.SHAPES]

        # A subject wider than the backdrops: the widest shape's view is as wide as they are.
        # One near their top: moved down, its size kept. One well inside: left as it is.
        for box, what in (((-9, -2, 9, 2), "zoomed in"), ((-1, 12.5, 1, 14.5), "moved"),
                          ((-1, 0, 1, 3), "kept")):
            framed = framing.frame(box)
            kept = framing.keep_on(framed, extent)
            with self.subTest(what):
                for x0, y0, x1, y1 in views(kept):
                    self.assertTrue(-7.8 <= x0 and x1 <= 7.8 and -14.6 <= y0 and y1 <= 14.6)
                if what == "zoomed in":
                    self.assertAlmostEqual(max(v[2] for v in views(kept)), 7.8, delta=0.01)
                    self.assertEqual(kept["center"][0], framed["center"][0])
                else:
                    self.assertEqual(kept["orthographicSize"], framed["orthographicSize"])
                if what == "moved":
                    self.assertLess(kept["center"][1], framed["center"][1])
                if what == "kept":
                    self.assertEqual(kept, framed)


if __name__ == "__main__":
    unittest.main()
