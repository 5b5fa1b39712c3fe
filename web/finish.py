#!/usr/bin/env python3
"""Completes build/web/ after the link: copies the page's own files beside the compiled game
and writes the offline worker with this build's file list and a version made from their
contents, so a new build replaces the cached one."""
import hashlib
import json
import shutil
import sys
from pathlib import Path

PAGE = ["index.html", "page.js", "page.css", "manifest.webmanifest", "icon-192.png", "icon-512.png"]
GAME = ["dressup.js", "dressup.wasm", "dressup.data"]


def main(source: Path, out: Path, keep_page: bool = False) -> int:
    if not keep_page:  # --keep-page: version the files as they are in `out`
        for name in PAGE:
            shutil.copyfile(source / "web" / name, out / name)
    shutil.copyfile(source / "content/art/app_icon.svg", out / "icon.svg")
    files = PAGE + ["icon.svg"] + GAME
    missing = [f for f in files if not (out / f).is_file()]
    if missing:
        print(f"web: missing from {out}: {', '.join(missing)}", file=sys.stderr)
        return 1
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (out / name).read_bytes())
    version = digest.hexdigest()[:16]
    worker = (source / "web/sw.js").read_text()
    worker = worker.replace("@VERSION@", version).replace("@FILES@", json.dumps(["./"] + files))
    (out / "sw.js").write_text(worker)
    (out / "version.txt").write_text(version + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1]), Path(sys.argv[2]), "--keep-page" in sys.argv[3:]))
