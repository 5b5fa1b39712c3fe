// When AdManager shows a banner, an interstitial or a rewarded ad, what the ads-removed switch
// suppresses, and how a rewarded ad's caller learns the outcome.
#include "game/ads/ad_manager.h"
#include "platform/core/log.h"

using platform::Log;
namespace ads = platform::ads;

void AdManager::ShowBanner() {
    if (_isRemoveAds) {
        Log::Info("[AdManager] 광고 제거됨 - 배너 광고 스킵");
        ReleaseBannerSpace();
        return;
    }
    if (!bannerAd) return;
    bannerAd->Load();
    Log::Info("[AdManager] 배너 광고 표시 요청");
}

void AdManager::HideBanner() {
    ReleaseBannerSpace();
    if (bannerAd) bannerAd->Hide();
}

void AdManager::ShowInterstitial() {
    if (_isRemoveAds) {
        Log::Info("[AdManager] 광고 제거됨 - 전면 광고 스킵");
        return;
    }
    if (interstitialAd && interstitialAd->IsReady()) {
        interstitialAd->Show();
        Log::Info("[AdManager] 전면 광고 표시");
        return;
    }
    Log::Warning("[AdManager] 전면 광고 준비 안됨 - 다시 로드 시도");
    if (interstitialAd) StartRoutine(LoadInterstitialAsync());
}

void AdManager::ShowInterstitialOncePerRound(std::function<void()> onComplete) {
    if (hasShownInterstitialThisRound) {
        Log::Info("[AdManager] 이번 라운드에 이미 전면 광고 표시함 - 스킵");
    } else {
        ShowInterstitial();
        // The round's chance is used up whatever the request did.
        hasShownInterstitialThisRound = true;
    }
    if (onComplete) onComplete();
}

void AdManager::ResetInterstitialFlag() {
    hasShownInterstitialThisRound = false;
    Log::Info("[AdManager] 전면 광고 플래그 리셋");
}

void AdManager::ShowReward(std::function<void(bool)> onComplete) {
    auto showing = std::make_shared<RewardShowing>();
    showing->onComplete = std::move(onComplete);
    if (rewardedVideoAd && rewardedVideoAd->IsReady()) {
        // Added after the standing handlers, so the standing reward line comes first.
        showing->onRewarded = rewardedVideoAd->Rewarded().Add(
            [this, showing](const ads::AdInfo&, const ads::Reward&) {
                Log::Info("[AdManager] 리워드 광고 시청 완료 - 아이템 잠금 해제!");
                if (showing->onComplete) showing->onComplete(true);
                if (rewardedVideoAd && showing->onRewarded)
                    rewardedVideoAd->Rewarded().Remove(showing->onRewarded);
                showing->onRewarded = 0;
            });
        // A showing closed without the reward must not leave its reward handler behind, or
        // a later showing's reward would reach this caller too.
        showing->onClosed = rewardedVideoAd->Closed().Add(
            [this, showing](const ads::AdInfo&) { EndRewardShowing(*showing); });
        rewardedVideoAd->Show();
        Log::Info("[AdManager] 리워드 광고 표시");
        return;
    }
    Log::Warning("[AdManager] 리워드 광고 준비 안됨 - 다시 로드 시도");
    if (rewardedVideoAd) StartRoutine(LoadRewardedAsync());
    if (showing->onComplete) showing->onComplete(false);
}

void AdManager::EndRewardShowing(RewardShowing& showing) {
    if (!rewardedVideoAd) return;
    if (showing.onRewarded) rewardedVideoAd->Rewarded().Remove(showing.onRewarded);
    if (showing.onClosed) rewardedVideoAd->Closed().Remove(showing.onClosed);
    showing.onRewarded = showing.onClosed = 0;
}

void AdManager::ShowRewardedOrInterstitialAd(std::function<void()> onComplete) {
    if (rewardedVideoAd && rewardedVideoAd->IsReady()) {
        ShowReward([this, onComplete = std::move(onComplete)](bool success) {
            if (!success) {
                Log::Info("[AdManager] 리워드 광고 실패 - 전면 광고로 대체");
                ShowInterstitial();
            }
            if (onComplete) onComplete();
        });
        return;
    }
    Log::Info("[AdManager] 리워드 광고 준비 안됨 - 전면 광고 표시");
    ShowInterstitial();
    if (onComplete) onComplete();
}

void AdManager::SetForceShowAds(bool) {
    Log::Warning("[AdManager] 강제 광고 표시는 DEVELOPMENT_BUILD에서만 가능합니다.");
}
