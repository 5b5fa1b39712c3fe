"""python3 tools/catalogue_gen/test_catalogue_gen.py"""

import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalogue_gen  # noqa: E402


def manifest():
    item = lambda name, default=False: {"name": name, "default": default, "layers": [{"svg": f"art/{name}.svg"}]}
    return {"lists": [{"groups": [{"items": [item("A", True), item("B")]}, {"items": [item("C")]}, {"items": []}]}]}


class Grow(unittest.TestCase):
    def test_reaches_the_count_with_unique_names_and_no_extra_defaults(self):
        grown = catalogue_gen.grow(manifest(), 11)
        items = [i for page in grown["lists"] for g in page["groups"] for i in g["items"]]
        self.assertEqual(len(items), 11)
        self.assertEqual(len({i["name"] for i in items}), 11)
        self.assertEqual([i["name"] for i in items if i.get("default")], ["A"])
        # Copies reuse the originals' art and stay in their group; the empty group gets none.
        self.assertEqual({i["layers"][0]["svg"] for i in items}, {"art/A.svg", "art/B.svg", "art/C.svg"})
        self.assertEqual(grown["lists"][0]["groups"][2]["items"], [])

    def test_fewer_than_the_manifest_has_is_refused(self):
        with self.assertRaisesRegex(catalogue_gen.UsageError, "fewer than the 3 items"):
            catalogue_gen.grow(manifest(), 2)

    def test_bad_arguments_are_named(self):
        for argv, message in [(["--items", "x"], "whole number"), (["--out"], "needs a file"), (["--nope"], "unknown")]:
            with self.subTest(argv=argv), self.assertRaisesRegex(catalogue_gen.UsageError, message):
                catalogue_gen.parse_args(argv)


if __name__ == "__main__":
    unittest.main()
