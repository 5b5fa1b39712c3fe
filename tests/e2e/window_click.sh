#!/usr/bin/env bash
# A click on the demo scene's disc gives the same log line when replayed headless and when
# clicked with real X events in a window under Xvfb.
# usage: window_click.sh DRESSUP_BINARY SOURCE_DIR
set -u
bin=$1
src=$2
tmp=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
scene="$src/content/scenes/demo.json"
# The disc's centre, as measured on a screenshot of the 720x1280 screen (top-left origin).
want='[demo] click at (540, 660) hits Disc'

cat >"$tmp/click.jsonl" <<'JSONL'
{"frame": 10, "kind": "mouse_move", "x": 540, "y": 620}
{"frame": 10, "kind": "mouse_down", "x": 540, "y": 620}
{"frame": 11, "kind": "mouse_up", "x": 540, "y": 620}
JSONL
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --frames 20 --scene "$scene" \
  --replay "$tmp/click.jsonl" --log "$tmp/headless.log" --data-dir "$tmp/data" >/dev/null 2>&1
if ! grep -qF "$want" "$tmp/headless.log"; then
  echo "FAIL: headless replay: no '$want'"; cat "$tmp/headless.log"; exit 1
fi

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "FAIL: Xvfb and xdotool are needed (bash scripts/setup installs them)"; exit 1
fi
display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1200x1700x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

SDL_AUDIODRIVER=dummy "$bin" --scene "$scene" --log "$tmp/window.log" --data-dir "$tmp/data" \
  --record "$tmp/recorded.jsonl" >/dev/null 2>&1 &
app_pid=$!
wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --name "Dress Up" 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "FAIL: no window appeared"; cat "$tmp/window.log"; exit 1; }
sleep 0.5
xdotool mousemove --window "$wid" 540 620 click 1
for _ in $(seq 50); do grep -qF "$want" "$tmp/window.log" && break; sleep 0.1; done
kill -TERM "$app_pid"
wait "$app_pid"
status=$?
app_pid=""
if ! grep -qF "$want" "$tmp/window.log"; then
  echo "FAIL: window click: no '$want'"; cat "$tmp/window.log"; exit 1
fi
[ "$status" = 0 ] || { echo "FAIL: the program ended with status $status after SIGTERM"; exit 1; }

# What the window session recorded replays headless to the same line.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --frames 400 --scene "$scene" \
  --replay "$tmp/recorded.jsonl" --log "$tmp/replayed.log" --data-dir "$tmp/data" >/dev/null 2>&1
if ! grep -qF "$want" "$tmp/replayed.log"; then
  echo "FAIL: the recorded session does not replay the click"; head "$tmp/recorded.jsonl"; exit 1
fi
echo "window_click: all good"
