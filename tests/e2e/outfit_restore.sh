#!/usr/bin/env bash
# An outfit put together in one window session, from groups on three pages, comes back exactly
# at the next start: the save file names every held slot and nothing else, the start-up reads
# it back entry by entry without writing it, and the restarted screen is the picture the window
# showed last.
# usage: outfit_restore.sh DRESSUP_BINARY SOURCE_DIR
set -u
source "$(dirname "$0")/lib/common.sh"
e2e_init "$@"
source "$E2E_LIB/session.sh"
start_xvfb
start_session "$tmp/window.log"

# Face & Hair is the page on screen at the start, its Skin group selected. SkinTan holds Skin,
# an essential slot, and Skin_1; two-slot items save one entry per slot.
equip 0 3 SkinTan
# Hair, the page's last group, is beyond the strip's end: two presses on its right arrow carry
# the strip to its end, where Hair is the last button.
click 672 1028
click 672 1028
sleep 1.5
click 571 1028
wear 1 HairBobBlack
open_page clothes
equip 1 3 TankMint
equip 2 0 SundressDaisy
open_page accessories
equip 0 2 CapStar
equip 1 0 GlassesRound
# Back to the first page and group, as a start shows them; the camera glides back to the
# whole figure in 0.35 s and logs nothing when it gets there.
open_page face
sleep 1.0
# The panels sit on the banner while it shows: it must be up here, as at the restart.
wait_for 10 grep -qF "[AdManager] 배너 광고 로드 완료" "$log" || die "the ad banner never loaded"
# The picture settles once every raster is made for the resting view; on a slow machine a
# stand-in can stay on screen for a while, so P again until the picture has stayed the same
# for two seconds.
key_shot "$tmp/window.png"
same=0
for _ in $(seq 30); do
  sleep 0.5
  key_shot "$tmp/again.png"
  if png compare "$tmp/window.png" "$tmp/again.png" --tolerance 0 >/dev/null; then
    same=$((same + 1))
    [ $same -ge 4 ] && break
  else
    same=0
    cp "$tmp/again.png" "$tmp/window.png"
  fi
done

# The outfit's slot/item entries in byte order; default items (shirt, jeans, eyes...) are never
# saved.
cat >"$tmp/want" <<'EOF'
Glasses GlassesRound
Hair HairBobBlack
Hair_1 HairBobBlack
Hat CapStar
Shirt SundressDaisy
Skin SkinTan
Skin_1 SkinTan
Skirt SundressDaisy
TShirt TankMint
EOF
# entries FILE: a save file's entries, "slot item" a line, in file order.
entries() {
  python3 -c 'import json, sys
for e in json.load(open(sys.argv[1]))["equippedItems"]: print(e.get("slotName"), e.get("itemName"))' "$1"
}
entries "$save" >"$tmp/saved" || die "the save file does not read as JSON"
LC_ALL=C sort "$tmp/saved" | diff "$tmp/want" - >"$tmp/diff" ||
  die "the save file's entries are not the outfit (- wanted, + saved): $(cat "$tmp/diff")"
cp "$save" "$tmp/save.before"
quit_session
cmp -s "$save" "$tmp/save.before" || die "Escape changed the save file: $(cat "$save")"

restart_shot "$tmp/restart.png" 150
cmp -s "$save" "$tmp/save.before" || die "the restart rewrote the save file: $(cat "$save")"

# What the start-up logs about the save file agrees with it entry by entry: each entry read, in
# file order; each item put on with as many slots as it has entries; the counts; no failure.
grep -E '\[(LoadDone|LoadEquippedItemsFromSavedData)\]' "$tmp/restart.log" >"$tmp/restored"
show_on_failure "$tmp/restored" 40
n=$(wc -l <"$tmp/saved")
grep -qE "\[LoadDone\] 저장된 데이터 로드 성공 - 장착된 아이템 수: $n\$" "$tmp/restart.log" ||
  die "the restart does not say it loaded $n entries"
sed -nE 's/.*\[LoadEquippedItemsFromSavedData\] 슬롯: (.*), 아이템: (.*)$/\1 \2/p' "$tmp/restart.log" |
  diff "$tmp/saved" - >"$tmp/diff" || die "the entries the restart read are not the file's (- file, + log): $(cat "$tmp/diff")"
awk '{print $2}' "$tmp/saved" | LC_ALL=C sort | uniq -c | awk '{print $2, $1}' >"$tmp/items"
sed -nE "s/.*\[LoadEquippedItemsFromSavedData\] 아이템 '(.*)' 장착 성공 \(([0-9]+)개 슬롯\)$/\1 \2/p" "$tmp/restart.log" |
  LC_ALL=C sort | diff "$tmp/items" - >"$tmp/diff" ||
  die "the items the restart put on are not the file's (- file, + log): $(cat "$tmp/diff")"
grep -qF "[LoadEquippedItemsFromSavedData] 완료 - 총 $(wc -l <"$tmp/items")개 아이템 장착" "$tmp/restart.log" ||
  die "the restart's total of restored items is not $(wc -l <"$tmp/items")"
if grep -E '\[LoadEquippedItemsFromSavedData\] .*실패|^error' "$tmp/restart.log" >"$tmp/bad"; then
  die "the restart failed on part of the save file: $(head -3 "$tmp/bad")"
fi

# The restart's screen is the window's last picture, the UI included; the banner is the ad
# service's view over the game, which P leaves out, so its strip is not compared, nor is the
# undo button: the session's presses can be undone, the restart's history starts empty. Once the
# camera rests, every picture is drawn from rasters made for its size, however the session
# zoomed on its way there; so the two frames agree but for rounding in the blending.
if ! report=$(png compare "$tmp/window.png" "$tmp/restart.png" --tolerance 8 --blend-radius 0 --strays 0 \
  --mask 0,1190,720,1280 --mask 620,770,712,862); then
  die "the restart does not look like the window before quitting: $report"
fi
echo "outfit_restore: all good"
