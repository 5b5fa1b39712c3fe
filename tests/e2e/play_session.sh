#!/usr/bin/env bash
# A player's sessions on the main scene in a real window under Xvfb. First: the default outfit on
# a first start, a group press, equipping, taking an item off through the question popup, Escape
# to quit, and the saved outfit on screen at the next start. Second: a two-slot dress displacing
# a blouse, a locked item unlocked through the simulated rewarded ad, a gallery picture, reset.
# usage: play_session.sh DRESSUP_BINARY SOURCE_DIR
set -u
source "$(dirname "$0")/lib/common.sh"
e2e_init "$@"
source "$E2E_LIB/session.sh"
start_xvfb
start_session "$tmp/first.log"

# The first start: P saves what the window shows. The default T-shirt (TeeHeart, white) covers
# both sleeves, outside the heart and the hair.
key_shot "$tmp/first.png"
check_pixels "$tmp/first.png" "#ffffff" 273,403 446,403 272,397 446,397 ||
  die "the first start does not show the default T-shirt"
if [ -f "$save" ] && ! grep -qF '"equippedItems":[]' "$save"; then die "a first start saved items"; fi

# Clothes page; then its Tops group, whose items run TeeHeart, TeeStripes, TeeCat, TankMint,
# BlouseCollar.
open_page clothes
equip 1 1 TeeStripes

# Tapping the striped shirt on the figure asks whether to take it off; yes does. Neither the
# camera's glide to the Tops framing (0.35 s) nor the question's opening is logged.
sleep 1.0
click 360 628
sleep 0.5
click 490 712
wait_for 5 not_saved TeeStripes || die "after yes in the popup the save file still names TeeStripes"

wear 3 TankMint
quit_session

# The next start wears the saved tank top (mint #aee6cc on the chest, where the default
# shirt has its white and its heart).
restart_shot "$tmp/restart.png"
check_pixels "$tmp/restart.png" "#aee6cc" 360,416 333,443 387,443 ||
  die "the restart does not show the saved TankMint"

# A second session on the same folder.
start_session "$tmp/second.log"
open_page clothes
equip 1 4 BlouseCollar

# The Dresses group: SundressDaisy takes Shirt and Skirt, so it displaces the blouse.
equip 2 0 SundressDaisy
grep -qF '{"slotName":"Skirt","itemName":"SundressDaisy"}' "$save" ||
  die "SundressDaisy is not saved in its Skirt slot"
saved BlouseCollar && die "SundressDaisy did not displace BlouseCollar from the Shirt slot"

# The locked PrincessGown asks for a rewarded ad (so one must have loaded); yes plays a 1.5 s
# animation, then the ad counts down 5 s and grants the reward, which unlocks the gown.
wait_for 10 grep -qF "[AdManager] 리워드 광고 로드 완료" "$log" || die "no rewarded ad loaded"
item 3
sleep 0.5 # the unlock question opens; nothing is logged
click 360 730
wait_for 10 grep -qE '\[ads-sim\] rewarded .*: shown' "$log" || die "yes in the unlock popup showed no ad"
wait_for 10 grep -qE '\[ads-sim\] rewarded .*: reward granted' "$log" || die "the rewarded ad granted nothing"
close_ad
wait_for 5 grep -qF '"unlock:PrincessGown"' "$data/prefs.json" ||
  die "closing the watched ad did not unlock PrincessGown"
wear 3 PrincessGown

# The camera button saves a gallery picture and says so in a popup, closed by its button, which
# asks for an interstitial.
click 136 50
wait_for 10 grep -qF "[screenshot] added to the gallery: $pictures/" "$log" ||
  die "the camera button added no picture to the gallery"
ls "$pictures"/*.jpg >/dev/null 2>&1 || die "the camera button saved no JPEG"
sleep 1.0 # the popup opens two frames later; nothing is logged
asking_interstitial click 360 712

# Reset goes back to the default outfit (and asks for an interstitial).
asking_interstitial click 50 50
wait_for 5 not_saved PrincessGown || die "after reset the save file still names PrincessGown"

quit_session
restart_shot "$tmp/reset.png"
check_pixels "$tmp/reset.png" "#ffffff" 273,403 446,403 272,397 446,397 ||
  die "after reset the next start does not show the default T-shirt"

echo "play_session: all good"
