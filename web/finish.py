#!/usr/bin/env python3
"""Completes build/web/ after a link: copies the page's own files beside the compiled game and
writes the offline worker with this build's file lists and a version made from their contents,
so a new build replaces the cached one.

The game is linked twice, without threads (dressup.*) and with them (dressup-mt.*); both link
the same content package, so the threaded one's copy is dropped and the page loads dressup.data
for either. --check (after both links) fails unless both builds are there and share it."""
import gzip
import hashlib
import json
import shutil
import sys
from pathlib import Path

PAGE = ["index.html", "page.js", "page.css", "manifest.webmanifest", "icon-192.png", "icon-512.png"]
SHARED = ["dressup.data"]
PLAIN = ["dressup.js", "dressup.wasm"]
THREADS = ["dressup-mt.js", "dressup-mt.wasm", "dressup-mt.worker.js"]


def share_content(out: Path) -> str | None:
    """Drops the threaded build's content package when it is the plain one's; else says why not."""
    mt, plain = out / "dressup-mt.data", out / "dressup.data"
    if not mt.is_file():
        return None
    if not plain.is_file():  # the threaded build alone: its package is the shared one
        mt.rename(plain)
        return None
    if mt.read_bytes() == plain.read_bytes():
        mt.unlink()
        return None
    return "dressup-mt.data differs from dressup.data (link both builds of the same content)"


def main(source: Path, out: Path, keep_page: bool = False, check: bool = False) -> int:
    if not keep_page:  # --keep-page: version the files as they are in `out`
        for name in PAGE:
            shutil.copyfile(source / "web" / name, out / name)
    shutil.copyfile(source / "content/art/app_icon.svg", out / "icon.svg")
    problem = share_content(out)
    if problem and check:
        print(f"web: {problem}", file=sys.stderr)
        return 1
    builds = {"plain": PLAIN, "threads": THREADS}
    common = PAGE + ["icon.svg"] + SHARED
    missing = [f for f in common if not (out / f).is_file()]
    for files in builds.values():
        absent = [f for f in files if not (out / f).is_file()]
        # One link at a time: the other build may not be there yet, except for --check.
        if check or len(absent) < len(files):
            missing += absent
    if missing:
        print(f"web: missing from {out}: {', '.join(missing)}", file=sys.stderr)
        return 1
    lists = {"common": ["./"] + common}
    for kind, files in builds.items():
        lists[kind] = [f for f in files if (out / f).is_file()]
    digest = hashlib.sha256()
    for name in common + lists["plain"] + lists["threads"]:
        digest.update(name.encode() + b"\0" + (out / name).read_bytes())
    version = digest.hexdigest()[:16]
    worker = (source / "web/sw.js").read_text()
    worker = worker.replace("@VERSION@", version).replace("@FILES@", json.dumps(lists))
    (out / "sw.js").write_text(worker)
    (out / "version.txt").write_text(version + "\n")
    precompress(out, common + lists["plain"] + lists["threads"] + ["sw.js"])
    return 0


def precompress(out: Path, names: list[str]) -> None:
    """Writes NAME.gz beside each file a server would compress (serve.py sends it as it is), so
    no page load waits for the compression of megabytes."""
    for name in names:
        path = out / name
        if name == "./" or path.suffix in (".png",):
            continue
        packed = out / (name + ".gz")
        if packed.is_file() and packed.stat().st_mtime >= path.stat().st_mtime:
            continue
        packed.write_bytes(gzip.compress(path.read_bytes(), compresslevel=9, mtime=0))


if __name__ == "__main__":
    flags = sys.argv[3:]
    sys.exit(main(Path(sys.argv[1]), Path(sys.argv[2]), "--keep-page" in flags, "--check" in flags))
