#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1: compressed when the browser accepts gzip, and with the two
headers that make the page cross-origin isolated (what threads in a page need)."""
import argparse
import gzip
import http.server
import os
import sys
from functools import lru_cache
from pathlib import Path

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
    ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
    ".svg": "image/svg+xml", ".webmanifest": "application/manifest+json", ".txt": "text/plain",
}
COMPRESS = {".html", ".js", ".css", ".wasm", ".data", ".svg", ".webmanifest", ".txt"}


@lru_cache(maxsize=64)
def packed(path: str, mtime: float) -> bytes:
    return gzip.compress(Path(path).read_bytes(), compresslevel=9, mtime=0)


def handler_for(root: Path, isolated: bool = True):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, fmt, *args):
            if os.environ.get("SERVE_LOG"):
                sys.stderr.write("serve: " + fmt % args + "\n")

        def do_GET(self):
            self.answer(body=True)

        def do_HEAD(self):
            self.answer(body=False)

        def answer(self, body):
            name = self.path.split("?", 1)[0].split("#", 1)[0]
            if name.endswith("/"):
                name += "index.html"
            path = (root / name.lstrip("/")).resolve()
            if root not in path.parents or not path.is_file():
                self.send_error(404)
                return
            data = None
            encoding = None
            if path.suffix in COMPRESS and "gzip" in self.headers.get("Accept-Encoding", ""):
                # The build's own compressed copy when it is current (web/finish.py writes them).
                ready = path.with_name(path.name + ".gz")
                if ready.is_file() and ready.stat().st_mtime >= path.stat().st_mtime:
                    data = ready.read_bytes()
                else:
                    data = packed(str(path), path.stat().st_mtime)
                encoding = "gzip"
            if data is None:
                data = path.read_bytes()
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(path.suffix, "application/octet-stream"))
            self.send_header("Content-Length", str(len(data)))
            if encoding:
                self.send_header("Content-Encoding", encoding)
            if isolated:
                self.send_header("Cross-Origin-Opener-Policy", "same-origin")
                self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            if body:
                self.wfile.write(data)

    return Handler


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("root")
    ap.add_argument("--port", type=int, default=8016, help="0 picks a free one")
    ap.add_argument("--no-isolation", action="store_true",
                    help="leave out the two headers (as most hosts serve): the page runs without threads")
    a = ap.parse_args()
    root = Path(a.root).resolve()
    if not (root / "index.html").is_file():
        sys.exit(f"serve: {root} holds no index.html; run bash scripts/web first")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), handler_for(root, not a.no_isolation))
    print(f"serving {root} at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
