"""The art of every item with a palette marks what takes the chosen colour, and only that: the
manifest's palette starts with the colour its layers paint under class "tint", and nothing else
in the art carries the class. Read from the files on disk, so a hand edit is caught too."""

import json
import os
import re
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "..", "content")
TINT = re.compile(r'class="tint" fill="(#[0-9a-f]{6})"')


def manifest_items():
    with open(os.path.join(CONTENT, "catalogue", "manifest.json")) as f:
        manifest = json.load(f)
    return [item for page in manifest["lists"] for group in page["groups"] for item in group["items"]]


def read(path):
    with open(os.path.join(CONTENT, path), encoding="ascii") as f:
        return f.read()


class PaletteArtTest(unittest.TestCase):
    def test_palette_items_mark_their_own_colour(self):
        items = [i for i in manifest_items() if "palette" in i]
        self.assertGreaterEqual(len(items), 10)
        for item in items:
            with self.subTest(item=item["name"]):
                marks = [c for layer in item["layers"] for c in TINT.findall(read(layer["svg"]))]
                self.assertTrue(marks, "no layer marks a tint region")
                self.assertEqual(set(marks), {item["palette"][0]["colour"]})
                names = [c["name"] for c in item["palette"]]
                self.assertEqual(len(names), len(set(names)))
                for c in item["palette"]:
                    self.assertRegex(c["colour"], r"^#[0-9a-f]{6}$")

    def test_palette_items_icons_mark_the_same_colour(self):
        for item in manifest_items():
            if "palette" in item:
                with self.subTest(item=item["name"]):
                    self.assertEqual(set(TINT.findall(read(item["icon"]))), {item["palette"][0]["colour"]})

    def test_items_without_a_palette_mark_nothing(self):
        for item in manifest_items():
            if "palette" in item:
                continue
            for layer in item["layers"]:
                self.assertNotIn('class="tint"', read(layer["svg"]), f"{item['name']}: {layer['svg']}")


if __name__ == "__main__":
    unittest.main()
