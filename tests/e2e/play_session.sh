#!/usr/bin/env bash
# A player's sessions on the main scene in a real window under Xvfb. First: the default outfit on
# a first start, a group press, equipping, taking an item off through the question popup, Escape
# to quit, and the saved outfit on screen at the next start. Second: a two-slot dress displacing
# a blouse, a locked item unlocked through the simulated rewarded ad, a gallery picture, reset.
# usage: play_session.sh DRESSUP_BINARY SOURCE_DIR
set -u
bin=$1
src=$2
tmp=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
scene="$src/content/scenes/main.json"
data="$tmp/data"
save="$data/DressUpSaveData"
pictures="$tmp/pictures"
log=""
mkdir -p "$data" "$pictures"

die() {
  echo "FAIL: $*"
  if [ -n "$log" ] && [ -f "$log" ]; then
    echo "--- window log (last 40 lines):"
    tail -40 "$log"
  fi
  [ -f "$save" ] && echo "--- save file: $(cat "$save")"
  if [ -s "$tmp/window.out" ] && grep -qv "^info" "$tmp/window.out"; then
    echo "--- the program's own output, other than info lines (last 30):"
    grep -v "^info" "$tmp/window.out" | tail -30
  fi
    exit 1
}

# Colours of PNG pixels: check_pixels FILE "#rrggbb" X,Y... exits 1 naming every spot that is
# off by more than a few levels (the rasterizer's edges blend).
check_pixels() {
  python3 - "$@" <<'PY'
import struct, sys, zlib

def read_png(path):
    """(width, height, bytes per pixel, rows) of an 8-bit RGB or RGBA PNG."""
    try:
        data = open(path, "rb").read()
    except OSError as e:
        sys.exit(f"cannot read {path}: {e}")
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path} is not a PNG")
    pos, idat, ctype = 8, b"", None
    while pos + 8 <= len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, lace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or lace:
                sys.exit(f"{path}: PNG form {depth}/{ctype}/{lace} is not read here")
        elif kind == b"IDAT":
            idat += body
    if ctype is None or not idat:
        sys.exit(f"{path}: no image header or data")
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

path, colour, spots = sys.argv[1], sys.argv[2], sys.argv[3:]
w, h, bpp, rows = read_png(path)
if (w, h) != (720, 1280):
    sys.exit(f"{path} is {w}x{h}, not 720x1280")
want = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
bad = []
for spot in spots:
    x, y = map(int, spot.split(","))
    got = tuple(rows[y][x * bpp:x * bpp + 3])
    if any(abs(g - s) > 6 for g, s in zip(got, want)):
        bad.append(f"({x}, {y}) is #{got[0]:02x}{got[1]:02x}{got[2]:02x}")
if bad:
    sys.exit(f"{path}: not {colour}: " + ", ".join(bad))
PY
}

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
saved() { grep -qF "\"itemName\":\"$1\"" "$save" 2>/dev/null; }
not_saved() { [ -f "$save" ] && ! saved "$1"; }
# A finger's press and release are frames apart; xdotool's own click sends both at once.
click() { xdotool mousemove --window "$wid" "$1" "$2" mousedown 1 sleep 0.08 mouseup 1; }

# Simulated full-screen ads stay up in a window until their close control (top right of the
# ad's panel) is clicked; before the 5 s countdown ends a close may not take.
count() { grep -cE "$1" "$log"; }
grew() { [ "$(count "$1")" -gt "$2" ]; }
shown_re='\[ads-sim\] .*: shown'
closed_re='\[ads-sim\] .*: closed'
close_ad() {
  local closed
  closed=$(count "$closed_re")
  for _ in 1 2 3; do
    click 611 242
    wait_for 2 grew "$closed_re" "$closed" && return 0
    sleep 2
  done
  die "the ad's close control did not close it"
}

# start_window LOG: runs the program in a window on the data folder, logging to LOG.
start_window() {
  log=$1
  SDL_AUDIODRIVER=dummy "$bin" --scene "$scene" --log "$log" --data-dir "$data" \
    --pictures-dir "$pictures" >>"$tmp/window.out" 2>&1 &
  app_pid=$!
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name "Dress Up" 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || die "no window appeared"
  wait_for 10 grep -qF "[OnAwake] SlotDecorator" "$log" || die "the decorator did not start"
  sleep 0.5
}
# quit_window: Escape ends the program cleanly, with no error in its log.
quit_window() {
  xdotool key --window "$wid" Escape
  wait_for 5 sh -c "! kill -0 $app_pid 2>/dev/null" || die "Escape did not quit"
  wait "$app_pid"
  local status=$?
  app_pid=""
  [ "$status" = 0 ] || die "the program ended with status $status after Escape"
  if grep -q "^error" "$log"; then die "error lines in the window log: $(grep '^error' "$log" | head -3)"; fi
}
# restart_shot FILE: the next start, headless on the same data folder, as a PNG.
restart_shot() {
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --frames 30 --scene "$scene" \
    --data-dir "$data" --log "$tmp/restart.log" --screenshot "$1" >/dev/null 2>&1 ||
    die "the headless restart failed: $(tail -5 "$tmp/restart.log")"
}

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "FAIL: Xvfb and xdotool are needed (bash scripts/setup installs them)"
  exit 1
fi
# Others run Xvfb on this machine too: take a display number nobody holds.
n=$((90 + RANDOM % 400))
while [ -e "/tmp/.X$n-lock" ]; do n=$((90 + RANDOM % 400)); done
display=":$n"
Xvfb "$display" -screen 0 1200x1700x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
wait_for 5 xdpyinfo >/dev/null 2>&1 || die "Xvfb did not start on $display"

start_window "$tmp/first.log"

# The first start: P saves what the window shows into the data folder. The default T-shirt
# (TeeHeart, white) covers both sleeves, outside the heart and the hair.
xdotool key --window "$wid" p
wait_for 5 sh -c "ls '$data'/*.png >/dev/null 2>&1" || die "P saved no PNG in the data folder"
sleep 0.6
check_pixels "$(ls "$data"/*.png | head -1)" "#ffffff" 268,420 452,420 265,400 455,400 ||
  die "the first start does not show the default T-shirt"
if [ -f "$save" ] && ! grep -qF '"equippedItems":[]' "$save"; then die "a first start saved items"; fi

# Screen spots, measured on headless screenshots of the 720x1280 window (top-left origin).
# Clothes page; then its Tops group, whose items run TeeHeart, TeeStripes, TeeCat, TankMint,
# BlouseCollar.
shown=$(count "$shown_re")
click 50 770
# Switching pages asks for an interstitial: once one has loaded, it covers the game.
if wait_for 2 grew "$shown_re" "$shown"; then close_ad; fi
sleep 1.0
click 167 1040
sleep 1.0 # the camera glides to the Tops framing
click 212 1135
wait_for 5 saved TeeStripes || die "equipping TeeStripes: the save file does not name it"

# Tapping the striped shirt on the figure asks whether to take it off; yes does.
click 360 600
sleep 1.0
click 490 712
wait_for 5 not_saved TeeStripes || die "after yes in the popup the save file still names TeeStripes"
sleep 1.0 # the popup closes

click 404 1135
wait_for 5 saved TankMint || die "equipping TankMint: the save file does not name it"
quit_window

# The next start wears the saved tank top (mint #aee6cc on the chest, where the default
# shirt has its white and its heart).
restart_shot "$tmp/restart.png"
check_pixels "$tmp/restart.png" "#aee6cc" 360,420 330,450 390,450 ||
  die "the restart does not show the saved TankMint"

# A second session on the same folder.
start_window "$tmp/second.log"
click 50 770
sleep 1.0
click 167 1040
sleep 1.0
click 500 1135
wait_for 5 saved BlouseCollar || die "equipping BlouseCollar: the save file does not name it"

# The Dresses group: SundressDaisy takes Shirt and Skirt, so it displaces the blouse.
click 239 1040
sleep 1.0
click 116 1135
wait_for 5 saved SundressDaisy || die "equipping SundressDaisy: the save file does not name it"
grep -qF '{"slotName":"Skirt","itemName":"SundressDaisy"}' "$save" ||
  die "SundressDaisy is not saved in its Skirt slot"
saved BlouseCollar && die "SundressDaisy did not displace BlouseCollar from the Shirt slot"

# The locked PrincessGown asks for a rewarded ad; closed after its 5 s countdown, it hands out
# the reward.
click 404 1135
sleep 1.0
click 490 712
wait_for 5 grep -qE '\[ads-sim\] rewarded .*: shown' "$log" || die "yes in the unlock popup showed no ad"
sleep 5.5
close_ad
wait_for 5 grep -qF '"unlock:PrincessGown"' "$data/prefs.json" ||
  die "closing the watched ad did not unlock PrincessGown"
sleep 1
click 404 1135
wait_for 5 saved PrincessGown || die "the unlocked PrincessGown does not equip"

# The camera button saves a gallery picture and says so in a popup, closed by its button;
# an interstitial may follow.
shown=$(count "$shown_re")
click 136 50
wait_for 5 sh -c "ls '$pictures'/*.jpg >/dev/null 2>&1" || die "the camera button saved no JPEG"
sleep 1.0
click 360 712
if wait_for 2 grew "$shown_re" "$shown"; then close_ad; fi
sleep 1.0

# Reset goes back to the default outfit (and asks for an interstitial, if one is loaded).
shown=$(count "$shown_re")
click 50 50
wait_for 5 not_saved PrincessGown || die "after reset the save file still names PrincessGown"
if wait_for 1 grew "$shown_re" "$shown"; then close_ad; fi

quit_window
restart_shot "$tmp/reset.png"
check_pixels "$tmp/reset.png" "#ffffff" 268,420 452,420 265,400 455,400 ||
  die "after reset the next start does not show the default T-shirt"

echo "play_session: all good"
