#!/usr/bin/env python3
"""Write a main scene with a large catalogue, for the start-up benchmark.

    python3 tools/catalogue_gen/catalogue_gen.py [--items N] [--out FILE]

Takes content/catalogue/manifest.json, repeats every group's items under new names (reusing
their art in content/art) until the catalogue holds N items (default 10,000), and builds the
scene with the main scene's own generator, so the result differs from content/scenes/main.json
only in size. Writes FILE (default /tmp/dressup_catalogue/main_10000.json) and prints its path.
Standard library only. Asset paths stay content-relative: run the scene with the usual content
folder.
"""

import copy
import functools
import json
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scenegen"))

import catalogue  # noqa: E402
import hitshape  # noqa: E402
import scenegen  # noqa: E402
import svgbox  # noqa: E402

DEFAULT_ITEMS = 10_000


class UsageError(Exception):
    pass


def grow(manifest, total):
    """The manifest with copies of its items added round-robin over the groups until it lists
    `total` items. Copies are never worn by default, so the first frame shows the same outfit."""
    groups = [g for page in manifest["lists"] for g in page["groups"] if g.get("items")]
    if not groups:
        raise catalogue.ManifestError("the manifest lists no items to copy")
    have = sum(len(g["items"]) for g in groups)
    if total < have:
        raise UsageError(f"--items {total} is fewer than the {have} items the manifest already has")
    originals = [list(g["items"]) for g in groups]
    copies = 0
    while have < total:
        for group, items in zip(groups, originals):
            if have >= total:
                break
            item = copy.deepcopy(items[copies // len(groups) % len(items)])
            item["name"] = f"{item['name']}Copy{copies}"
            item.pop("default", None)
            group["items"].append(item)
            copies += 1
            have += 1
    return manifest


def parse_args(argv):
    items, out = DEFAULT_ITEMS, None
    args = iter(argv)
    for a in args:
        value = next(args, None) if a in ("--items", "--out") else None
        if a == "--items":
            try:
                items = int(value)
            except (TypeError, ValueError):
                raise UsageError(f"--items wants a whole number, got {value!r}") from None
        elif a == "--out":
            if not value:
                raise UsageError("--out needs a file name")
            out = value
        else:
            raise UsageError(f"unknown option {a!r}")
    return items, out or f"/tmp/dressup_catalogue/main_{items}.json"


def main(argv):
    try:
        items, out = parse_args(argv[1:])
        with open(os.path.join(scenegen.CONTENT, scenegen.MANIFEST), encoding="utf-8") as f:
            manifest = json.load(f)
        # Copies share their layers' SVGs: trace each file once, not once per copy.
        hitshape.hit_outlines = functools.lru_cache(maxsize=None)(hitshape.hit_outlines)
        scene = scenegen.build_scene(grow(manifest, items), scenegen.CONTENT)
        scenegen.check_assets(scene, scenegen.CONTENT, {})
    except UsageError as e:
        print(f"catalogue_gen: {e}\n{__doc__.strip().splitlines()[2].strip()}", file=sys.stderr)
        return 2
    except json.JSONDecodeError as e:
        print(f"catalogue_gen: {scenegen.MANIFEST}: not JSON: {e}", file=sys.stderr)
        return 1
    except (OSError, KeyError, TypeError, catalogue.ManifestError, svgbox.SvgError) as e:
        print(f"catalogue_gen: {e}", file=sys.stderr)
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        # Compact: a 10,000-item scene laid out for reading would only slow the load.
        json.dump(scene, f, separators=(",", ":"))
        f.write("\n")
    print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
