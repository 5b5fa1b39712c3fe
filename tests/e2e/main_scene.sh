#!/usr/bin/env bash
# The game's main scene: it is what the generator writes, --check finds nothing in it, and a
# first start (no save file) runs headless without an error and shows the default outfit.
# usage: main_scene.sh DRESSUP_BINARY SOURCE_DIR
set -u
bin=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
scene="$src/content/scenes/main.json"
fails=0
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}

# The checked-in scene and sky materials are the generator's current output, and the
# generator's own tests pass.
if ! python3 -B "$src/tools/scenegen/scenegen.py" --check >"$tmp/gen" 2>&1; then
  fail "content/ differs from tools/scenegen's output (run python3 tools/scenegen/scenegen.py)"
  sed 's/^/    /' "$tmp/gen"
fi
if ! python3 -B -m unittest discover -s "$src/tools/scenegen" -p 'test_*.py' >"$tmp/unit" 2>&1; then
  fail "tools/scenegen tests"
  sed 's/^/    /' "$tmp/unit" | tail -30
fi

if ! "$bin" --check "$scene" >"$tmp/check" 2>&1; then
  fail "--check on the main scene"
  sed 's/^/    /' "$tmp/check" | head -40
fi

# A first start: an empty data folder, 60 frames of 1/60 s.
mkdir "$tmp/data"
if ! "$bin" --headless --frames 60 --scene "$scene" --data-dir "$tmp/data" \
  --log "$tmp/run.log" --screenshot "$tmp/shot.png" >"$tmp/out" 2>&1; then
  fail "a headless run of the main scene exited with an error"
  sed 's/^/    /' "$tmp/out" | tail -20
fi
if grep -q "^error" "$tmp/run.log" 2>/dev/null; then
  fail "error lines in the log of a first start:"
  grep "^error" "$tmp/run.log" | sed 's/^/    /' | head -20
fi
if [ ! -s "$tmp/shot.png" ]; then
  fail "no screenshot"
  exit 1
fi

# The default outfit's T-shirt (TeeHeart, content/art/items/tops/tee_heart.svg) is white
# (#ffffff). At the start the camera shows the canvas 1:1, so canvas points are screen pixels.
# The spots are on the two sleeves, outside the heart, the hair and the white underwear (which
# ends at x 281.6 and 438.4): without the shirt they show the arms' skin.
python3 - "$tmp/shot.png" <<'PY' || fails=$((fails + 1))
import struct, sys, zlib

def fail(message):
    print("FAIL: " + message)
    sys.exit(1)

def read_png(path):
    """(width, height, bytes per pixel, rows) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path} is not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, lace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or lace:
                fail(f"{path}: PNG form {depth}/{ctype}/{lace} is not read here")
        elif kind == b"IDAT":
            idat += body
    bpp = 3 if ctype == 2 else 4
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(h):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], (prev[x - bpp] if x >= bpp else 0)
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows

w, h, bpp, rows = read_png(sys.argv[1])
if (w, h) != (720, 1280):
    fail(f"the screenshot is {w}x{h}, not 720x1280")
shirt = (0xff, 0xff, 0xff)
bad = []
for x, y in ((268, 420), (452, 420), (265, 400), (455, 400)):
    got = tuple(rows[y][x * bpp:x * bpp + 3])
    if any(abs(g - s) > 6 for g, s in zip(got, shirt)):
        bad.append(f"({x}, {y}) is #{got[0]:02x}{got[1]:02x}{got[2]:02x}")
if bad:
    fail("the shirt's colour #ffffff is missing: " + ", ".join(bad))
PY

[ "$fails" = 0 ] && echo "main scene: all checks passed"
exit $((fails > 0))
