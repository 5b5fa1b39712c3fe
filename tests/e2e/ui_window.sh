#!/usr/bin/env bash
# The UI demo scene, replayed headless and then in a real window under Xvfb with real X events:
# a click presses the button under it, and a drag that starts on a list button scrolls the
# list and presses no button.
# usage: ui_window.sh DRESSUP_BINARY SOURCE_DIR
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
scene="$src/content/scenes/ui_demo.json"
pressed='[ui-demo] pressed PressMe'
dragged='[ui-demo] List dragged: content moved up by '
item='[ui-demo] pressed Item '

# Positions as measured on a screenshot of the 720x1280 screen (top-left origin): the button's
# centre, and the list's fifth entry, dragged up by 400 pixels.
cat >"$tmp/replay.jsonl" <<'JSONL'
{"frame": 10, "kind": "click_object", "object": "/Canvas/PressMe"}
{"frame": 20, "kind": "mouse_move", "x": 360, "y": 850}
{"frame": 20, "kind": "mouse_down", "x": 360, "y": 850}
{"frame": 21, "kind": "mouse_move", "x": 360, "y": 770}
{"frame": 22, "kind": "mouse_move", "x": 360, "y": 690}
{"frame": 23, "kind": "mouse_move", "x": 360, "y": 610}
{"frame": 24, "kind": "mouse_move", "x": 360, "y": 530}
{"frame": 25, "kind": "mouse_move", "x": 360, "y": 450}
{"frame": 26, "kind": "mouse_up", "x": 360, "y": 450}
JSONL
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --frames 60 --scene "$scene" \
  --replay "$tmp/replay.jsonl" --log "$tmp/headless.log" --data-dir "$tmp/data" >/dev/null 2>&1
if grep -qF 'unknown component kind "Canvas"' "$tmp/headless.log"; then
  echo "FAIL: the program does not know the UI kinds (it must call platform::RegisterUiComponents())"
  exit 1
fi
for want in "$pressed" "$dragged"; do
  if ! grep -qF "$want" "$tmp/headless.log"; then
    echo "FAIL: headless replay: no '$want'"; cat "$tmp/headless.log"; exit 1
  fi
done
if grep -qF "$item" "$tmp/headless.log"; then
  echo "FAIL: headless replay: the drag pressed a list button"; cat "$tmp/headless.log"; exit 1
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
  >/dev/null 2>&1 &
app_pid=$!
wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --name "Dress Up" 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "FAIL: no window appeared"; cat "$tmp/window.log"; exit 1; }
# wait_for TEXT [TENTHS]: until the window's log holds TEXT, at most TENTHS tenths of a second.
wait_for() {
  for _ in $(seq "${2:-50}"); do grep -qF "$1" "$tmp/window.log" && return 0; sleep 0.1; done
  return 1
}
wait_for '[ui-demo] pool filled' || { echo "FAIL: the demo did not start"; cat "$tmp/window.log"; exit 1; }
sleep 0.3

xdotool mousemove --window "$wid" 360 200 click 1
wait_for "$pressed" || { echo "FAIL: window click: no '$pressed'"; cat "$tmp/window.log"; exit 1; }

xdotool mousemove --window "$wid" 360 850
sleep 0.1
xdotool mousedown 1
for y in 830 800 760 710 650 590 530 480 450; do
  sleep 0.05
  xdotool mousemove --window "$wid" 360 "$y"
done
sleep 0.1
xdotool mouseup 1
wait_for "$dragged" || { echo "FAIL: window drag: no '$dragged'"; cat "$tmp/window.log"; exit 1; }
if grep -qF "$item" "$tmp/window.log"; then
  echo "FAIL: window drag pressed a list button"; cat "$tmp/window.log"; exit 1
fi

# The list still takes presses once it has come to rest. Where it rests depends on the frame
# times, so the first click may land in the 10-pixel gap between two entries; 45 pixels
# further down is then inside the next one.
sleep 1.5
xdotool mousemove --window "$wid" 360 700 click 1
if ! wait_for "$item" 15; then
  xdotool mousemove --window "$wid" 360 745 click 1
  wait_for "$item" || { echo "FAIL: a click on the list: no '$item'"; cat "$tmp/window.log"; exit 1; }
fi

kill -TERM "$app_pid"
wait "$app_pid"
status=$?
app_pid=""
[ "$status" = 0 ] || { echo "FAIL: the program ended with status $status after SIGTERM"; exit 1; }
echo "ui_window: all good"
