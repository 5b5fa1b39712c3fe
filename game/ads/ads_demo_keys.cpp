/*
 * Polls the keyboard each frame and turns each key that went down into a request to AdManager,
 * whose callbacks only write log lines.
 */
#include "game/ads/ads_demo_keys.h"

#include "game/ads/ad_manager.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

using platform::Key;
using platform::Log;

void AdsDemoKeys::OnStart() {
    Log::Info(
        "[AdsDemoKeys] keys: B banner, H hide banner, I interstitial, O interstitial once per "
        "round, N new round, R rewarded, F rewarded or else interstitial");
}

void AdsDemoKeys::OnUpdate() {
    platform::Input* in = GetEngine().GetModule<platform::Input>();
    if (!in) return;
    auto pressed = [in](Key k) { return in->KeyWentDown(k); };
    if (!(pressed(Key::B) || pressed(Key::H) || pressed(Key::I) || pressed(Key::O) ||
          pressed(Key::N) || pressed(Key::R) || pressed(Key::F)))
        return;
    // Fetched only after one of the keys went down, because Instance can create the manager and so
    // start the ad SDK.
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    // Separate tests, so keys pressed in one frame all act, in this order: O with N makes the
    // round's request, then opens a new round.
    if (pressed(Key::B)) ads->ShowBanner();
    if (pressed(Key::H)) ads->HideBanner();
    if (pressed(Key::I)) ads->ShowInterstitial();
    if (pressed(Key::O))
        ads->ShowInterstitialOncePerRound([] { Log::Info("[AdsDemoKeys] once-per-round done"); });
    if (pressed(Key::N)) ads->ResetInterstitialFlag();
    if (pressed(Key::R))
        ads->ShowReward([](bool rewarded) {
            // An ad closed before its reward logs nothing.
            Log::Info(std::string("[AdsDemoKeys] rewarded ad: ") +
                      (rewarded ? "reward received" : "no ad was ready"));
        });
    if (pressed(Key::F))
        ads->ShowRewardedOrInterstitialAd(
            [] { Log::Info("[AdsDemoKeys] rewarded-or-interstitial done"); });
}
