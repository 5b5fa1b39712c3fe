"""Tests of the scene generator: the SVG reader, the hit shapes placed from it, the layout of
the scene file, and the wiring of the generated scene (every path it writes leads to an object
it writes).

    python3 -B -m unittest discover -s tools/scenegen -p 'test_*.py'
"""

import json
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalogue  # noqa: E402
import jsonfmt  # noqa: E402
import scenegen  # noqa: E402
import svgbox  # noqa: E402

CANVAS = {"width": 720, "height": 1280, "pixelsPerUnit": 100}
HEAD = '<svg xmlns="http://www.w3.org/2000/svg" width="720" height="1280" viewBox="0 0 720 1280">'


class SvgFiles(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def svg(self, body, name="layer.svg", head=HEAD):
        path = os.path.join(self.dir.name, name)
        with open(path, "w") as f:
            f.write(head + body + "</svg>")
        return path


def painted_bounds(outlines):
    """The box of every flattened point, grown by its shape's stroke."""
    grown = [(x, y, o.half_stroke) for o in outlines for pts, _ in o.rings for x, y in pts]
    return (min(x - g for x, _, g in grown), min(y - g for _, y, g in grown),
            max(x + g for x, _, g in grown), max(y + g for _, y, g in grown))


class PaintedOutlines(SvgFiles):
    def test_shapes_are_read_as_they_paint(self):
        # Flattened curves and circles fall short of their true extremes by a hair.
        cases = [
            # Relative moves, lines and H/V steps are followed from the current point.
            ('<path d="m100,200 l10,-50 h40 v100 z" fill="#fff"/>', (100, 150, 150, 250)),
            # The curve itself, not its control points; the stroke reaches half its width out.
            ('<path d="M10,10C0,40 40,40 30,10" fill="none" stroke="#000" stroke-width="6"/>',
             (5.38, 7, 34.62, 35.5)),
            # S and T mirror the previous control point: the second half bulges the other way.
            ('<path d="M0,0C0,10 10,10 10,0S20,-10 20,0" fill="#000"/>', (0, -7.5, 20, 7.5)),
            ('<path d="M0,0Q5,10 10,0T20,0" fill="#000"/>', (0, -5, 20, 5)),
            # A clockwise half circle from (0,0) to (20,0) passes over the top.
            ('<path d="M0,0A10,10 0 0 1 20,0Z" fill="#000"/>', (0, -10, 20, 0)),
            # A group's stroke and transform reach its shapes.
            ('<g stroke="#000" stroke-width="4" transform="translate(100,0)">'
             '<rect x="0" y="0" width="10" height="20"/></g>', (98, -2, 112, 22)),
            # A scaled group scales the stroke too.
            ('<g transform="scale(2)"><circle cx="50" cy="60" r="5" fill="none" stroke="#000"/>'
             '</g>', (89, 109, 111, 131)),
            ('<circle cx="50" cy="60" r="5" fill="#f00"/><ellipse cx="0" cy="0" rx="2" ry="3"/>',
             (-2, -3, 55, 65)),
            # Gradients in <defs>, unpainted and invisible shapes do not count.
            ('<defs><linearGradient id="g"><stop offset="0%"/></linearGradient>'
             '<rect x="0" y="0" width="700" height="700"/></defs>'
             '<path d="M0,0L700,700" fill="none"/>'
             '<rect x="0" y="0" width="700" height="700" opacity="0"/>'
             '<path d="M300,300L310,320Z" fill="#123456"/>', (300, 300, 310, 320)),
        ]
        for body, want in cases:
            with self.subTest(body=body):
                outlines, view = svgbox.painted_outlines(self.svg(body))
                self.assertEqual(view, (0, 0, 720, 1280))
                for got, w in zip(painted_bounds(outlines), want):
                    self.assertAlmostEqual(got, w, delta=0.25)

    def test_a_file_that_paints_nothing_has_no_outlines(self):
        outlines, _ = svgbox.painted_outlines(self.svg('<path d="M0,0L5,5" fill="none"/>'))
        self.assertEqual(outlines, [])

    def test_unreadable_files_are_named_with_the_fault(self):
        cases = [
            ('<path d="M0,0 X5,5" fill="#000"/>', "unknown path command 'X'"),
            ('<path d="M0,0 C1,2 3" fill="#000"/>', "command C wants 6 numbers"),
            ('<path d="M0,0" fill="#000"', "cannot read the SVG"),
            ('<g transform="skewX(3)"><rect width="1" height="1"/></g>', "unsupported transform"),
        ]
        for body, fault in cases:
            with self.subTest(body=body):
                path = self.svg(body)
                with self.assertRaises(svgbox.SvgError) as raised:
                    svgbox.painted_outlines(path)
                self.assertIn(path, str(raised.exception))
                self.assertIn(fault, str(raised.exception))


class Colliders(SvgFiles):
    def test_hit_shapes_are_placed_in_world_units_and_cut_to_the_canvas(self):
        # Canvas (260, 100)-(460, 300) is world x -1 to 1, y 5.4 to 3.4 for a sprite at the
        # origin; a backdrop running past the canvas edge is cut to it.
        cases = [
            ('<rect x="260" y="100" width="200" height="200" fill="#fff"/>', (-1, 3.4, 1, 5.4)),
            ('<rect x="-50" y="-10" width="900" height="1400" fill="#fff"/>',
             (-3.6, -6.4, 3.6, 6.4)),
        ]
        for body, (x0, y0, x1, y1) in cases:
            with self.subTest(body=body):
                self.svg(body, "art.svg")
                (got,) = catalogue.layer_colliders(self.dir.name, CANVAS, "art.svg")
                self.assertEqual(got["component"], "PolygonCollider")
                points = catalogue.parse_point_text(got["fields"]["points"])
                # Four corners, each within the simplification's reach of the true one.
                self.assertEqual(len(points), 4)
                for corner in ((x0, y0), (x0, y1), (x1, y0), (x1, y1)):
                    self.assertLess(min(abs(px - corner[0]) + abs(py - corner[1])
                                        for px, py in points), 0.05, corner)
                for px, py in points:
                    self.assertTrue(-3.6 <= px <= 3.6 and -6.4 <= py <= 6.4, (px, py))
                    self.assertEqual((px, py), (round(px, 3), round(py, 3)))

    def test_a_layer_off_the_canvas_grid_or_without_paint_is_refused(self):
        self.svg('<rect width="10" height="10"/>', "small.svg",
                 head='<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256">')
        self.svg('<path d="M0,0L1,1" fill="none"/>', "empty.svg")
        for name, fault in (("small.svg", "is not the 720x1280 canvas"),
                            ("empty.svg", "paints nothing")):
            with self.subTest(name=name):
                with self.assertRaisesRegex(catalogue.ManifestError, fault):
                    catalogue.layer_colliders(self.dir.name, CANVAS, name)
        # A layer that only has to stop touches may be empty.
        self.assertEqual(catalogue.layer_colliders(self.dir.name, CANVAS, "empty.svg",
                                                   offers=False), [])

    def test_items_that_offer_or_fill_an_essential_slot_take_taps(self):
        self.svg('<rect x="300" y="300" width="50" height="50" fill="#fff"/>', "art.svg")
        cases = [
            ({"collider": True, "neededSlots": ["Hat"]}, True),
            # The face can never come off, but a touch on it must not reach the hair behind.
            ({"collider": False, "neededSlots": ["Eyes", "Eyes_1"]}, True),
            ({"collider": False, "neededSlots": ["BackgroundPicture"]}, False),
            ({"neededSlots": ["Hat"]}, False),
        ]
        for flags, takes in cases:
            with self.subTest(**flags):
                item = {"name": "Thing", "icon": "art/art.svg",
                        "layers": [{"slot": s, "svg": "art.svg", "sortingOrder": 1}
                                   for s in flags["neededSlots"]], **flags}
                template = catalogue.item_template(self.dir.name, CANVAS, item, {"Eyes", "Skin"})
                for child in template["children"]:
                    kinds = [c["component"] for c in child["components"]]
                    self.assertEqual("PolygonCollider" in kinds, takes, child["name"])


class Layout(unittest.TestCase):
    def test_long_runs_of_points_fill_their_lines(self):
        points = [[round(-3.6 + k * 0.37, 2), round(6.4 - k * 0.11, 2)] for k in range(40)]
        doc = {"points": points, "names": ["template:/Hat%d" % k for k in range(12)]}
        text = jsonfmt.dumps(doc)
        self.assertEqual(json.loads(text), doc)
        lines = text.splitlines()
        self.assertTrue(all(len(line) <= jsonfmt.WIDTH for line in lines))
        # Several points a line; names, which a reader scans one by one, keep a line each.
        self.assertLess(sum("[" in line for line in lines), 15)
        self.assertEqual(sum('"template:/' in line for line in lines), 12)


class BadManifests(SvgFiles):
    """A manifest or content folder with a fault stops the generator with a message naming it."""

    def content(self, manifest):
        """A fresh content folder holding `manifest` (JSON, or text as it stands)."""
        self.setUp()
        root = self.dir.name
        os.makedirs(os.path.join(root, "catalogue"))
        os.makedirs(os.path.join(root, "audio", "music"))
        open(os.path.join(root, "audio", "music", "tune.wav"), "wb").close()
        os.makedirs(os.path.join(root, "art"))
        self.svg('<rect width="10" height="10"/>', os.path.join("art", "hat.svg"))
        # The interface art and sounds the scene uses besides the catalogue's.
        for shared in ("art/ui", "art/sky", "audio/sfx"):
            os.symlink(os.path.join(scenegen.CONTENT, shared), os.path.join(root, shared))
        with open(os.path.join(root, "catalogue", "manifest.json"), "w") as f:
            f.write(manifest if isinstance(manifest, str) else json.dumps(manifest))
        return root

    def manifest(self, **item):
        hat = {"name": "Hat", "neededSlots": ["Hat"], "icon": "art/hat.svg", "collider": True,
               "layers": [{"slot": "Hat", "svg": "art/hat.svg", "sortingOrder": 110}]}
        hat.update(item)
        return {"canvas": CANVAS, "slotsThatCantBeEmpty": [],
                "defaultFraming": {"center": [0, 0], "orthographicSize": 6.4},
                "lists": [{"name": "Page", "icon": "art/hat.svg", "groups": [
                    {"name": "Hats", "icon": "art/hat.svg", "items": [hat]}]}]}

    def test_each_fault_is_named(self):
        good = self.manifest()
        self.assertIn(scenegen.SCENE, scenegen.outputs(self.content(good)))
        cases = [
            (self.manifest(icon="art/hat_icon.svg"), "no such file in content/: art/hat_icon.svg"),
            (self.manifest(layers=[{"slot": "Hat", "svg": "art/nope.svg", "sortingOrder": 1}]),
             "art/nope.svg: cannot read the SVG"),
            ({k: v for k, v in good.items() if k != "lists"}, "missing or malformed entry 'lists'"),
            ("{", "catalogue/manifest.json: not JSON"),
        ]
        for manifest, fault in cases:
            with self.subTest(fault=fault):
                with self.assertRaises((catalogue.ManifestError, svgbox.SvgError)) as raised:
                    scenegen.outputs(self.content(manifest))
                self.assertIn(fault, str(raised.exception))


def walk(obj, path, out):
    out[path] = obj
    for child in obj.get("children", []):
        walk(child, path + "/" + child["name"], out)


def references(value):
    """Every object path a field value names (plain, in a component reference, or a press
    binding's target and argument)."""
    if isinstance(value, str) and (value.startswith("/") or value.startswith("template:/")):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from references(v)
    elif isinstance(value, list):
        for v in value:
            yield from references(v)


class GeneratedScene(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(scenegen.CONTENT, scenegen.MANIFEST)) as f:
            cls.manifest = json.load(f)
        cls.scene = scenegen.build_scene(cls.manifest, scenegen.CONTENT)
        cls.objects = {}
        for root in cls.scene["objects"]:
            walk(root, "/" + root["name"], cls.objects)
        for root in cls.scene["templates"]:
            walk(root, "template:/" + root["name"], cls.objects)

    def test_every_path_in_the_scene_leads_to_an_object_with_the_named_component(self):
        for path, obj in self.objects.items():
            for comp in obj.get("components", []):
                for ref in references(comp.get("fields", {})):
                    with self.subTest(at=path, component=comp["component"], ref=ref):
                        self.assertIn(ref, self.objects)
                for ref in self._component_refs(comp.get("fields", {})):
                    kinds = [c["component"] for c in self.objects[ref["object"]]["components"]]
                    self.assertIn(ref["component"], kinds, f"{path} names {ref}")

    def _component_refs(self, value):
        if isinstance(value, dict):
            if set(value) == {"object", "component"}:
                yield value
            for v in value.values():
                yield from self._component_refs(v)
        elif isinstance(value, list):
            for v in value:
                yield from self._component_refs(v)

    def test_every_manifest_item_has_a_template_listed_in_its_groups(self):
        listed = set()
        for page in self.scene["objects"]:
            if page["name"] != "Catalogue":
                continue
            for p in page["children"]:
                for g in p["children"]:
                    listed.update(g["components"][0]["fields"]["items"])
        names = {i["name"] for p in self.manifest["lists"] for g in p["groups"] for i in g["items"]}
        self.assertEqual(listed, {"template:/" + n for n in names})
        for name in names:
            item = self.objects["template:/" + name]
            self.assertEqual(item["components"][0]["component"], "Item")

    def test_layers_that_take_taps_have_outlines_on_the_canvas_and_no_others_do(self):
        essential = set(self.manifest["slotsThatCantBeEmpty"])
        items = [i for p in self.manifest["lists"] for g in p["groups"] for i in g["items"]]
        for item in items:
            takes = item.get("collider", False) or bool(essential & set(item["neededSlots"]))
            for layer in self.objects["template:/" + item["name"]]["children"]:
                with self.subTest(item=item["name"], layer=layer["name"]):
                    shapes = [c for c in layer["components"] if c["component"].endswith("Collider")]
                    self.assertEqual(bool(shapes), takes)
                    for shape in shapes:
                        self.assertEqual(shape["component"], "PolygonCollider")
                        points = catalogue.parse_point_text(shape["fields"]["points"])
                        self.assertGreaterEqual(len(points), 3)
                        self.assertTrue(all(-3.6 <= x <= 3.6 and -6.4 <= y <= 6.4
                                            for x, y in points))


if __name__ == "__main__":
    unittest.main()
