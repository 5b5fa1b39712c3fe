#!/usr/bin/env bash
# The real program against hostile data: a full disk, FIFOs in the data folder, numbers beyond
# range in outside files. Each must end in a clear error or a game that goes on; never a hang,
# a crash, or a picture reported saved that is not on the disk.
# usage: hostile_files.sh DRESSUP_BINARY SOURCE_DIR
set -u
source "$(dirname "$0")/lib/common.sh"
e2e_init "$@"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
fixtures="$src/tests/fixtures/hostile"
main="$src/content/scenes/main.json"

# --- a full disk: the P key and the gallery button ---------------------------------------
cat >"$tmp/shots.jsonl" <<'JSON'
{"frame": 20, "kind": "key_down", "key": "P"}
{"frame": 21, "kind": "key_up", "key": "P"}
{"frame": 25, "kind": "click_object", "object": "/Canvas/SafeArea/TopBar/ScreenshotButton"}
JSON
full="$tmp/full"
mkdir -p "$full"
run_full() {  # the program with its data and pictures folders on a file system with no room
  "$bin" --headless --frames 40 --scene "$main" --replay "$tmp/shots.jsonl" \
    --data-dir "$full/data" --pictures-dir "$full/pictures"
}
# A real full tmpfs in a private mount namespace where the machine allows one (root with mount
# rights); otherwise the file-size limit, which fails write() the same way past a few bytes.
if unshare -m true 2>/dev/null; then
  how="a full tmpfs"
  export -f run_full
  export bin main tmp full
  unshare -m bash -c 'mount -t tmpfs -o size=128k tmpfs "$full" && mkdir -p "$full/data" "$full/pictures" &&
    { head -c 1M /dev/zero >"$full/filler" 2>/dev/null; true; } && run_full; echo "status $?";
    find "$full" -type f -size 0 -printf "empty %p\n"; find "$full" \( -name "*.png" -o -name "*.jpg" \) -printf "file %p\n"' \
    >"$tmp/full.out" 2>&1
else
  how="a file-size limit"
  mkdir -p "$full/data" "$full/pictures"
  # Ignored as a full disk gives no signal: write() then fails with EFBIG instead.
  ( trap "" XFSZ; ulimit -f 1; run_full; echo "status $?" ) 2>&1 | cat >"$tmp/full.out"
  find "$full" -type f -size 0 -printf "empty %p\n" >>"$tmp/full.out"
  find "$full" \( -name "*.png" -o -name "*.jpg" \) -printf "file %p\n" >>"$tmp/full.out"
fi
check_full() {  # pattern description [absent]
  if [ "${3:-}" = absent ]; then
    grep -qF -- "$1" "$tmp/full.out" && fail "full disk ($how): $2"
  else
    grep -qF -- "$1" "$tmp/full.out" || fail "full disk ($how): $2"
  fi
}
check_full "status 0" "the game did not go on to its end"
check_full "Screenshot saved to" "the P key reported a picture that was not written" absent
check_full "[render] cannot write the screenshot" "the failed P-key picture was not reported"
check_full "스크린샷 파일이 저장되지 않았습니다" "the failed gallery picture was not reported"
check_full "empty " "a 0-byte file was left behind" absent
check_full "file " "a picture file was left behind" absent
[ "$fails" = 0 ] || sed 's/^/    /' "$tmp/full.out" | tail -30

# --- FIFOs where the preference store and the save file belong ----------------------------
mkdir -p "$tmp/fifo"
mkfifo "$tmp/fifo/prefs.json" "$tmp/fifo/DressUpSaveData"
if ! timeout 120 "$bin" --headless --frames 5 --scene "$main" --data-dir "$tmp/fifo" >"$tmp/fifo.out" 2>&1; then
  fail "FIFOs in the data folder: the program hung or failed"
  tail -20 "$tmp/fifo.out"
fi
grep -qF "prefs.json is a FIFO, not a regular file" "$tmp/fifo.out" || fail "the FIFO prefs.json was not reported"
grep -qF "DressUpSaveData is a FIFO, not a regular file" "$tmp/fifo.out" || fail "the FIFO save file was not reported"
[ "$(find "$tmp/fifo" -type p | wc -l)" = 2 ] || fail "the FIFOs were not kept"

# --- numbers beyond range: an error naming the file, not an abort -------------------------
for args in "--replay $fixtures/replay_huge_number.jsonl" "--ads $fixtures/ads_huge_seconds.json"; do
  file=${args#* }
  # shellcheck disable=SC2086
  timeout 120 "$bin" --headless --frames 5 --scene "$main" --data-dir "$tmp/data" $args >"$tmp/num.out" 2>&1
  status=$?
  if [ "$status" != 1 ]; then fail "$args: exit $status, wanted 1"; tail -5 "$tmp/num.out"; fi
  grep -qF "$file" "$tmp/num.out" || fail "$args: the error does not name the file"
  grep -qE "terminate called|AddressSanitizer|runtime error" "$tmp/num.out" && fail "$args: crashed"
done

# --- --check opens every picture's header and follows every asset link ----------------------
content="$tmp/content"
mkdir -p "$content/art" "$content/scenes"
cp "$fixtures/size_12000.svg" "$fixtures/claims_30000x30000.png" "$fixtures/width_100000000.svg" "$content/art/"
ln -s /etc/passwd "$content/art/passwd.svg"
cat >"$content/scenes/hostile.json" <<'JSON'
{"objects": [
  {"name": "A", "components": [{"component": "SpriteRenderer", "fields": {"sprite": "art/size_12000.svg"}}]},
  {"name": "B", "components": [{"component": "SpriteRenderer", "fields": {"sprite": "art/claims_30000x30000.png"}}]},
  {"name": "C", "components": [{"component": "SpriteRenderer", "fields": {"sprite": "art/width_100000000.svg"}}]},
  {"name": "D", "components": [{"component": "SpriteRenderer", "fields": {"sprite": "art/passwd.svg"}}]},
  {"name": "E", "components": [{"component": "SpriteRenderer", "fields": {"sprite": "art/size_12000.svg\u0000.png"}}]}]}
JSON
"$bin" --content "$content" --check "$content/scenes/hostile.json" >"$tmp/check.out" 2>&1
status=$?
[ "$status" = 1 ] || fail "--check on hostile pictures: exit $status, wanted 1"
for want in 'picture "art/size_12000.svg" cannot be drawn: it is 12000 x 12000 pixels' \
            'picture "art/claims_30000x30000.png" cannot be drawn: it is 30000 x 30000 pixels' \
            'picture "art/width_100000000.svg" cannot be drawn: it is 100000000 x 100000000 pixels' \
            'asset path "art/passwd.svg" leads out of the content folder (to /etc/passwd)' \
            'holds a control character'; do
  grep -qF -- "$want" "$tmp/check.out" || { fail "--check does not say: $want"; sed 's/^/    /' "$tmp/check.out"; }
done

exit "$fails"
