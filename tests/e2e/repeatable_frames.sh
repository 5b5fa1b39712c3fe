#!/usr/bin/env bash
# Headless runs repeat pixel for pixel: the same replay (a group press that glides the camera to
# a close-up, then an item press) twice from a first start gives the same last frame, byte for
# byte, however the rasterizing threads were scheduled.
# usage: repeatable_frames.sh DRESSUP_BINARY SOURCE_DIR
set -u
source "$(dirname "$0")/lib/common.sh"
e2e_init "$@"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

for run in 1 2; do
  "$bin" --headless --content "$src/content" --data-dir "$tmp/data$run" --frames 140 \
    --replay "$src/content/tour/tour.jsonl" --screenshot "$tmp/run$run.png" >"$tmp/out$run" 2>&1 ||
    fail "run $run failed: $(tail -5 "$tmp/out$run")"
done
[ -s "$tmp/run1.png" ] || fail "no screenshot was written"
cmp -s "$tmp/run1.png" "$tmp/run2.png" || fail "the two runs drew different last frames"

[ "$fails" = 0 ] && echo "repeatable_frames: all good"
exit "$fails"
