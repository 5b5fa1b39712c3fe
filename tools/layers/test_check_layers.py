import os
import tempfile
import unittest

import check_layers

ORDER = """\
layers: platform vendor_sim game app
game: framework persistence dressup screen
allow-until-decorator-split:
game/dressup/pending.h -> game/screen/panel.h
platform/core/pending.h -> app/app.h
"""


class CheckLayersTest(unittest.TestCase):
    def tree(self, files):
        """A repository in a temporary folder: path -> text; returns the problems found."""
        root = tempfile.mkdtemp()
        self.addCleanup(lambda: __import__("shutil").rmtree(root))
        with open(os.path.join(root, "layers.txt"), "w") as f:
            f.write(ORDER)
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        return check_layers.check(root, os.path.join(root, "layers.txt"))

    def test_includes_down_or_within_a_layer_pass(self):
        self.assertEqual(self.tree({
            "platform/core/log.h": "#include <string>\n#include \"platform/core/math.h\"\n",
            "platform/core/math.h": "",
            "vendor_sim/ads/sdk.h": "#include \"platform/core/log.h\"\n",
            "game/framework/base.h": "#include \"vendor_sim/ads/sdk.h\"\n",
            "game/screen/panel.h": "#include \"game/framework/base.h\"\n#include \"game/screen/x.h\"\n",
            "game/register.cpp": "#include \"game/screen/panel.h\"\n",
            "app/app.cpp": "#include \"game/register.h\"\n#include \"platform/core/log.h\"\n",
            "tests/any.cpp": "#include \"app/app.h\"\n",  # outside the layers: not judged
        }), [])

    def test_every_wrong_way_include_is_named_with_its_line(self):
        cases = [
            ("platform/core/a.h", "vendor_sim/ads/sdk.h", "from the layer vendor_sim, above platform"),
            ("platform/core/a.h", "game/screen/panel.h", "from the layer game, above platform"),
            ("platform/ui/a.cpp", "app/ui_demo.h", "from the layer app, above platform"),
            ("vendor_sim/ads/a.cpp", "game/framework/base.h", "from the layer game, above vendor_sim"),
            ("vendor_sim/ads/a.cpp", "app/app.h", "from the layer app, above vendor_sim"),
            ("game/screen/a.cpp", "app/registry.h", "from the layer app, above game"),
            ("game/framework/a.h", "game/dressup/item.h", "from game/dressup, above game/framework"),
            ("game/persistence/a.cpp", "game/screen/panel.h", "from game/screen, above game/persistence"),
            ("game/screen/a.cpp", "game/register.h", "from game/'s root, above game/screen"),
        ]
        for includer, included, why in cases:
            with self.subTest(includer=includer, included=included):
                problems = self.tree({includer: "// first\n#include \"" + included + "\"\n"})
                self.assertEqual(problems, [f"{includer}:2: includes {included} {why}"])

    def test_a_relative_include_is_judged_where_it_lands(self):
        problems = self.tree({"platform/ui/ui.cpp": "#include \"../../app/demo.h\"\n", "app/demo.h": ""})
        self.assertEqual(problems, ["platform/ui/ui.cpp:1: includes app/demo.h from the layer app, above platform"])

    def test_the_allow_list_excuses_game_folders_only(self):
        problems = self.tree({
            "game/dressup/pending.h": "#include \"game/screen/panel.h\"\n",
            "game/dressup/other.h": "#include \"game/screen/panel.h\"\n",
            "platform/core/pending.h": "#include \"app/app.h\"\n",
        })
        self.assertEqual(problems, [
            "platform/core/pending.h:1: includes app/app.h from the layer app, above platform",
            "game/dressup/other.h:1: includes game/screen/panel.h from game/screen, above game/dressup",
        ])

    def test_a_game_folder_missing_from_the_order_is_reported(self):
        problems = self.tree({"game/minigame/a.cpp": "#include \"game/framework/base.h\"\n"})
        self.assertEqual(problems, ["game/minigame/a.cpp: game folder 'minigame' is not in the order of layers.txt"])


if __name__ == "__main__":
    unittest.main()
