#!/usr/bin/env python3
"""Fails when a source file includes from a layer above its own.

The order lives in layers.txt beside this script. A file under one of the repository's top
folders (platform/, vendor_sim/, game/, app/) may include from its own and lower ones; inside
game/ the same holds between its folders, and files at game/'s root may include any folder.

    python3 tools/layers/check_layers.py [repository root]

Prints one line per wrong-way include ("file:line: includes ... from a layer above") and exits
1 when there is any, 0 otherwise.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".inc")


def read_order(path):
    """The lists of layers.txt: name -> list of entries (folders, or allowed pairs)."""
    lists, current = {}, None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            name, colon, rest = line.partition(":")
            if colon and " " not in name and "->" not in name:
                current = name.strip()
                lists[current] = rest.split()
                if current.startswith("allow"):
                    lists[current] = []  # its entries follow, one a line
                continue
            if current is None or not current.startswith("allow"):
                raise SystemExit(f"{path}:{number}: expected 'name: folders ...'")
            includer, arrow, included = line.partition("->")
            if not arrow:
                raise SystemExit(f"{path}:{number}: expected 'includer -> included'")
            lists[current].append((includer.strip(), included.strip()))
    for needed in ("layers", "game"):
        if needed not in lists:
            raise SystemExit(f"{path}: no '{needed}:' line")
    return lists


def rank(path, layers, game_folders):
    """(layer index, game folder index) of a repository path; None outside the layers.

    Inside game/, files at its root rank above every folder."""
    parts = path.split("/")
    if parts[0] not in layers:
        return None
    top = layers.index(parts[0])
    if parts[0] != "game":
        return (top, 0)
    if len(parts) == 2:
        return (top, len(game_folders))
    if parts[1] not in game_folders:
        return (top, -1)  # unknown: reported by the caller
    return (top, game_folders.index(parts[1]))


def check(root, order_path=None):
    """Every wrong-way include under `root`, as messages."""
    lists = read_order(order_path or os.path.join(HERE, "layers.txt"))
    layers, game_folders = lists["layers"], lists["game"]
    allowed = set()
    for name, entries in lists.items():
        if name.startswith("allow"):
            allowed.update(entries)
    problems = []
    for layer in layers:
        base = os.path.join(root, layer)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                full = os.path.join(folder, name)
                includer = os.path.relpath(full, root).replace(os.sep, "/")
                problems += check_file(root, full, includer, layers, game_folders, allowed)
    return problems


def check_file(root, full, includer, layers, game_folders, allowed):
    problems = []
    own = rank(includer, layers, game_folders)
    if own[1] == -1:
        return [f"{includer}: game folder '{includer.split('/')[1]}' is not in the order of layers.txt"]
    with open(full, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            included = m.group(1)
            if included.split("/")[0] not in layers:
                # Written relative to the file itself: judge where it lands.
                beside = os.path.normpath(os.path.join(os.path.dirname(full), included))
                if not os.path.exists(beside):
                    continue
                included = os.path.relpath(beside, root).replace(os.sep, "/")
            theirs = rank(included, layers, game_folders)
            if theirs is None:
                continue
            if theirs[0] > own[0]:
                problems.append(f"{includer}:{number}: includes {included} from the layer "
                                f"{layers[theirs[0]]}, above {layers[own[0]]}")
            elif theirs[0] == own[0] and theirs[1] > own[1] and (includer, included) not in allowed:
                where = "game/'s root" if theirs[1] == len(game_folders) else f"game/{included.split('/')[1]}"
                problems.append(f"{includer}:{number}: includes {included} from {where}, above "
                                f"game/{includer.split('/')[1]}")
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(HERE))
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) from a layer above; the order is in "
              f"{os.path.relpath(os.path.join(HERE, 'layers.txt'), root)}")
        return 1
    print("layers: every include goes down or stays in its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
