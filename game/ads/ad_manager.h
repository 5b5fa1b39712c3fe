#pragma once
// AdManager: the game's one advertising controller. At creation it starts the ad SDK, waits at
// most INIT_TIMEOUT seconds of game time for the banner, interstitial and rewarded ad objects
// to be set up (one per frame), and shows the banner when they are ready in time. The public
// operations decide when an ad is shown and tell the caller of a rewarded ad whether the
// reward came.
//
//   if (AdManager* ads = AdManager::Instance(); ads && !ads->IsRemoveAds())
//   ads->ShowInterstitial(); AdManager::Instance()->ShowReward([](bool rewarded) { if (rewarded)
//   Unlock(); });
//
// Callbacks may be empty, and may run before the requesting call returns. A rewarded showing
// closed without the reward calls nothing; its per-showing handlers go when it closes.
//
// The app key, the three ad-unit ids and the banner position are set by the scene. A manager
// created with none of them set (by Instance, on demand) reads them from the content folder's
// settings/ads.json; no key or id is built into the code.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/framework/singleton.h"
#include "platform/reflect/field_table.h"
#include "vendor_sim/ads/ad_sdk.h"

class AdManager : public Singleton<AdManager> {
    PLATFORM_COMPONENT(AdManager, Singleton<AdManager>)
    static void Describe(platform::FieldTable<AdManager>& t);

    enum class BannerPosition : int32_t { Top = 0, Bottom = 1 };
    static constexpr float INIT_TIMEOUT = 30.0f;
    /// Where a manager without scene values finds its settings, in the content folder.
    static constexpr const char* SETTINGS_FILE = "settings/ads.json";

    /// The ads-removed switch.
    bool IsRemoveAds() const { return _isRemoveAds; }
    /// Whether ShowInterstitialOncePerRound has made its request this round.
    bool HasShownInterstitialThisRound() const { return hasShownInterstitialThisRound; }

    /// Loads (and so displays) the banner unless ads are removed.
    void ShowBanner();
    /// Hides the banner if it exists, whatever the ads-removed switch says.
    void HideBanner();
    /// Shows a ready interstitial unless ads are removed; otherwise schedules a load.
    void ShowInterstitial();
    /// At most one interstitial request per round; then calls back at once.
    void ShowInterstitialOncePerRound(std::function<void()> onComplete = nullptr);
    /// Starts a new round.
    void ResetInterstitialFlag();
    /// Shows a ready rewarded ad and reports true when the reward arrives; reports false at
    /// once when none is ready.
    void ShowReward(std::function<void(bool)> onComplete = nullptr);
    /// A rewarded ad if one is ready, else an interstitial; calls back in both cases.
    void ShowRewardedOrInterstitialAd(std::function<void()> onComplete = nullptr);
    /// No effect but a warning: forcing ads is a development-build mode.
    void SetForceShowAds(bool force);
    bool GetForceShowAds() const { return false; }

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    using Sdk = platform::ads::AdSdk;
    // One ShowReward call that showed an ad: the caller's callback and the handlers made for
    // this showing alone, so that neither outlives it.
    struct RewardShowing {
        std::function<void(bool)> onComplete;
        uint64_t onRewarded = 0;
        uint64_t onClosed = 0;
    };

    platform::Routine InitializeAsync();
    void InitializeVantor();
    void OnInitSuccess(const platform::ads::SdkConfiguration& config);
    void OnInitFailed(const platform::ads::SdkError& error);
    platform::Routine SetupAdsAsync();
    platform::Routine LoadInterstitialAsync();
    platform::Routine LoadRewardedAsync();
    void OnRewarded(const platform::ads::AdInfo& info, const platform::ads::Reward& reward);
    void EndRewardShowing(RewardShowing& showing);
    void ApplySettingsFile();
    void UnsubscribeStartup();
    void ReleaseBannerSpace();

    // Bound to UI controls, which pass no callback.
    void ShowInterstitialOncePerRoundFromUi() { ShowInterstitialOncePerRound(); }
    void ShowRewardFromUi() { ShowReward(); }
    void ShowRewardedOrInterstitialAdFromUi() { ShowRewardedOrInterstitialAd(); }

    std::unique_ptr<platform::ads::BannerAd> bannerAd;
    std::unique_ptr<platform::ads::InterstitialAd> interstitialAd;
    std::unique_ptr<platform::ads::RewardedAd> rewardedVideoAd;
    bool hasShownInterstitialThisRound = false;

  public:
    std::string bannerAdUnitId;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string vantorAppKey;
    BannerPosition bannerPosition = BannerPosition::Bottom;
    // The toolkit's button kind is not settled yet: any scene object with the button on it.
    platform::Ref<platform::SceneObject> removeAdsButton;
    platform::Ref<platform::SceneObject> adsPanelButton;

  private:
    bool _isRemoveAds = false;
    bool isInitialized = false;

    platform::Ref<Sdk> sdk_;
    uint64_t initSuccessHandler_ = 0;
    uint64_t initFailedHandler_ = 0;
};

template <>
struct platform::EnumNames<AdManager::BannerPosition> {
    static const std::vector<std::pair<std::string_view, AdManager::BannerPosition>>& Entries();
};
