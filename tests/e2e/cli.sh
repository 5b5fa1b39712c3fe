#!/usr/bin/env bash
# The program's front door: flags, exit statuses, --check, the log file, a headless run.
# usage: cli.sh DRESSUP_BINARY SOURCE_DIR
set -u
source "$(dirname "$0")/lib/common.sh"
e2e_init "$@"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
expect_status() {  # expected-status description command...
  local want=$1 what=$2
  shift 2
  "$@" >"$tmp/out" 2>&1
  local got=$?
  if [ "$got" != "$want" ]; then
    fail "$what: exit $got, wanted $want"
    sed 's/^/    /' "$tmp/out" | head -20
  fi
}
expect_output() {  # text description
  if ! grep -qF -- "$1" "$tmp/out"; then
    fail "$2: output lacks '$1'"
    sed 's/^/    /' "$tmp/out" | head -20
  fi
}

expect_status 0 "--help" "$bin" --help
expect_output "--scene FILE" "--help lists the flags"
expect_status 2 "unknown flag" "$bin" --bogus
expect_output 'unknown option "--bogus"' "unknown flag is named"
expect_output "usage: dressup" "unknown flag prints the usage"
for bad in "--size 12x" "--size axb" "--frames -1" "--frames 0" "--dt 0" "--dt x" "--platform amiga" "--scene"; do
  # shellcheck disable=SC2086
  expect_status 2 "bad value: $bad" "$bin" $bad
done

demo="$src/content/scenes/demo.json"
expect_status 0 "--check on a good scene" "$bin" --check "$demo"
expect_output "no problems found" "--check says the scene is fine"

cat >"$tmp/broken.json" <<'JSON'
{"objects": [{"name": "A", "components": [{"component": "DemoTicker", "fields": {"interval": "soon", "nope": 1}}]}]}
JSON
expect_status 1 "--check on a broken scene" "$bin" --check "$tmp/broken.json"
expect_output "$tmp/broken.json: object \"/A\": component DemoTicker: field \"interval\": expected a number" "first problem"
expect_output "unknown field \"nope\"" "second problem"
# --check also runs the game's field validation, without running any game code.
cat >"$tmp/invalid.json" <<'JSON'
{"objects": [{"name": "Catalogue", "components": [{"component": "ItemGroup", "fields": {"items": ["template:/Hat", null]}}]}],
 "templates": [{"name": "Hat", "components": [{"component": "Item", "fields": {"neededSlots": []}}]}]}
JSON
expect_status 1 "--check on a scene with invalid settings" "$bin" --check "$tmp/invalid.json"
expect_output "A null element found in array items in ItemGroup on object Catalogue. Make sure you set up the links to all array elemens in Inspector" "null element line"
expect_output "neededSlots array empty in Item on object Hat. Make sure you have filled the array in Inspector" "empty array line"
if [ "$(grep -c "neededSlots array empty" "$tmp/out")" != 1 ]; then fail "a --check line is printed twice"; fi
expect_status 1 "running a broken scene" "$bin" --headless --frames 200 --scene "$tmp/broken.json" --log "$tmp/broken.log"
if grep -q "demo running" "$tmp/broken.log"; then fail "a broken scene ran"; fi
if ! grep -qP '^error\t\[scene\] .*expected a number' "$tmp/broken.log"; then
  fail "the log file lacks the scene error line"
fi

# A headless run of the demo for 2.5 s of game time, with its log in a file.
expect_status 0 "headless demo run" "$bin" --headless --frames 150 --dt 0.0166667 --scene "$demo" \
  --log "$tmp/run.log" --data-dir "$tmp/data"
if ! grep -qP '^info\t\[demo\] demo running, second 2$' "$tmp/run.log"; then
  fail "the demo's routine did not tick twice"; sed 's/^/    /' "$tmp/run.log" | head
fi
if grep -q "second 3" "$tmp/run.log"; then fail "ran longer than 150 frames"; fi
[ -f "$tmp/data/prefs.json" ] || fail "quitting did not flush the preference store"

# A malformed replay file is an error naming the line; nothing runs.
printf '{"frame": 1, "kind": "mouse_down", "x": 1, "y": 2}\n{"frame": 2, "kind": "jump"}\n' >"$tmp/bad.jsonl"
expect_status 1 "a malformed replay file" "$bin" --headless --frames 5 --scene "$demo" --replay "$tmp/bad.jsonl" \
  --log "$tmp/replay.log"
if ! grep -qF "$tmp/bad.jsonl:2:" "$tmp/replay.log"; then
  fail "the replay error does not name line 2"; sed 's/^/    /' "$tmp/replay.log"
fi
if grep -q "demo running" "$tmp/replay.log"; then fail "ran despite a bad replay"; fi

# --screenshot writes a PNG of the last frame.
expect_status 0 "--screenshot" "$bin" --headless --frames 3 --scene "$demo" --screenshot "$tmp/shot.png" --data-dir "$tmp/data"
if [ "$(head -c 8 "$tmp/shot.png" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
  fail "--screenshot did not write a PNG"
fi

# Without a display the program says so in one line and plays the scripted headless session.
(unset DISPLAY WAYLAND_DISPLAY; "$bin" >"$tmp/out" 2>/dev/null)
st=$?
if [ "$st" != 0 ] || [ "$(head -1 "$tmp/out")" != "dressup: no display found, so playing the headless demo session instead" ]; then
  fail "no-display start (exit $st)"; sed 's/^/    /' "$tmp/out"
fi
shots=$(grep -c '\.png$' "$tmp/out")
for p in $(grep '\.png$' "$tmp/out"); do [ -s "$p" ] || fail "$p missing"; done
[ "$shots" -ge 2 ] || fail "the demo session printed $shots screenshot paths"
rm -rf "$(dirname "$(grep -m1 '\.png$' "$tmp/out")")"

[ "$fails" = 0 ] && echo "cli: all good"
exit "$fails"
