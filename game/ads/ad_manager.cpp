// AdManager's creation, the SDK start under its time-out, the set-up of the three ad objects
// and their delayed loads. The display rules are in ad_display_rules.cpp.
#include "game/ads/ad_manager.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/from_chars.h"
#include "platform/core/json_doc.h"
#include "platform/core/log.h"
#include "platform/storage/paths.h"

using platform::Log;
using platform::NextFrame;
using platform::Routine;
using platform::WaitSeconds;
namespace ads = platform::ads;

// These names are the spellings a settings file may use for bannerPosition, and the ones the
// set-up log prints.
const std::vector<std::pair<std::string_view, AdManager::BannerPosition>>&
platform::EnumNames<AdManager::BannerPosition>::Entries() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<std::pair<std::string_view, AdManager::BannerPosition>> names = {
        {"Top", AdManager::BannerPosition::Top}, {"Bottom", AdManager::BannerPosition::Bottom}};
    return names;
}

// Ties text names to members, so a C++ member can be renamed freely, but changing a string here
// breaks whatever data refers to it.
void AdManager::Describe(platform::FieldTable<AdManager>& t) {
    t.Field("bannerAdUnitId", &AdManager::bannerAdUnitId);
    t.Field("interstitialAdUnitId", &AdManager::interstitialAdUnitId);
    t.Field("rewardedAdUnitId", &AdManager::rewardedAdUnitId);
    t.Field("vantorAppKey", &AdManager::vantorAppKey);
    t.Field("bannerPosition", &AdManager::bannerPosition);
    t.Field("removeAdsButton", &AdManager::removeAdsButton);
    t.Field("adsPanelButton", &AdManager::adsPanelButton);
    t.PrivateField("_isRemoveAds", &AdManager::_isRemoveAds);
    t.Method("ShowBanner", &AdManager::ShowBanner);
    t.Method("HideBanner", &AdManager::HideBanner);
    t.Method("ShowInterstitial", &AdManager::ShowInterstitial);
    // The plain name is bound to the FromUi form, because the method of that name takes a
    // completion callback. ShowReward and ShowRewardedOrInterstitialAd below are bound the same
    // way.
    t.Method("ShowInterstitialOncePerRound", &AdManager::ShowInterstitialOncePerRoundFromUi);
    t.Method("ResetInterstitialFlag", &AdManager::ResetInterstitialFlag);
    t.Method("ShowReward", &AdManager::ShowRewardFromUi);
    t.Method("ShowRewardedOrInterstitialAd", &AdManager::ShowRewardedOrInterstitialAdFromUi);
}

namespace {

// A float as the log shows numbers: 30, not 30.0.
std::string NumberText(float value) {
    char text[32];
    auto [end, ec] = platform::FloatToChars(text, text + sizeof text, value);
    // The converted characters carry no terminator, so the string is cut at end; a failed
    // conversion gives "?".
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

// Empty text passes, so the caller must check the length itself, as ApplySettingsFile does first.
bool AllOf(std::string_view text, bool (*ok)(char)) {
    for (char c : text)
        if (!ok(c)) return false;
    return true;
}
bool LowerAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool LowerHex(char c) {
    return (c >= 'a' && c <= 'f') || (c >= '0' && c <= '9');
}
// Anything other than Top, even a number outside the enum, becomes the bottom position.
ads::BannerPosition SdkPosition(AdManager::BannerPosition p) {
    return p == AdManager::BannerPosition::Top ? ads::BannerPosition::TopCenter
                                               : ads::BannerPosition::BottomCenter;
}

}  // namespace

// --- creation ------------------------------------------------------------------------------

void AdManager::OnCreate() {
    Singleton<AdManager>::OnCreate();
    // A second manager has just destroyed its own object: it starts nothing, so that no
    // handler of a removed manager stays subscribed and the panel button is left alone.
    if (!IsAlive()) return;
    // The file is a fallback for a manager with none of the four values set. One value set in the
    // scene is enough to leave the whole file unread, its bannerPosition included.
    if (bannerAdUnitId.empty() && interstitialAdUnitId.empty() && rewardedAdUnitId.empty() &&
        vantorAppKey.empty())
        ApplySettingsFile();
    // The panel button shows only while ads are not removed; if either reference is missing, it is
    // left as it is.
    if (removeAdsButton && adsPanelButton) adsPanelButton->SetActive(!_isRemoveAds);
    StartRoutine(InitializeAsync());
}

// The start-up handlers capture this manager, so they are taken off the SDK first. Both helpers
// cope with an SDK that is already gone, and the base class's part comes last.
void AdManager::OnDestroy() {
    UnsubscribeStartup();
    ReleaseBannerSpace();
    // Nothing may reach this manager any more: the ad objects and their handlers go with it.
    bannerAd.reset();
    interstitialAd.reset();
    rewardedVideoAd.reset();
    Singleton<AdManager>::OnDestroy();
}

void AdManager::ApplySettingsFile() {
    std::filesystem::path path =
        std::filesystem::path(GetEngine().Config().contentDir) / SETTINGS_FILE;
    platform::Result<std::string> text = platform::ReadWholeFile(path.string());
    if (!text) {
        // A file that exists but cannot be read is an error, while an absent one is only a
        // warning. The error_code form keeps the existence test from throwing.
        if (std::error_code ec; std::filesystem::exists(path, ec))
            Log::Error("[AdManager] cannot read " + path.string() + " (" + text.error() +
                       "); the app key and the ad-unit ids stay empty");
        else
            Log::Warning("[AdManager] no ad settings at " + path.string() +
                         "; the app key and the ad-unit ids stay empty");
        return;
    }
    platform::JsonDoc doc;
    platform::JsonValue j;
    // A failed parse leaves j empty, so the object test below catches both broken JSON and a root
    // of another type.
    if (doc.ParseFile(std::move(text).value())) j = doc.Root();
    if (!j.IsObject()) {
        Log::Error("[AdManager] " + path.string() +
                   ": not a JSON object; the app key and the ad-unit ids stay empty");
        return;
    }
    // Each value is checked for the form the SDK expects; a bad one is reported and not used.
    struct Setting {
        // One row per text setting: the JSON key, the member it fills, the exact length, the test
        // for each character and the wording for the error. For vantorAppKey, eight characters
        // fail on length, and nine with a capital A fail on LowerHex.
        const char* key;
        std::string* field;
        size_t length;
        bool (*ok)(char);
        const char* form;
    };
    const Setting settings[] = {
        {"bannerAdUnitId", &bannerAdUnitId, 16, LowerAlnum, "16 lower-case letters and digits"},
        {"interstitialAdUnitId", &interstitialAdUnitId, 16, LowerAlnum,
         "16 lower-case letters and digits"},
        {"rewardedAdUnitId", &rewardedAdUnitId, 16, LowerAlnum, "16 lower-case letters and digits"},
        {"vantorAppKey", &vantorAppKey, 9, LowerHex, "9 lower-case hexadecimal digits"},
    };
    // Entries are judged one by one: a bad one is logged and skipped, and the good ones around it
    // still apply.
    for (const platform::JsonValue& value : j.MembersByName()) {
        std::string key(value.Key());
        std::string where = "[AdManager] " + path.string() + ": \"" + key + "\": ";
        // This key holds an enum name, not an id, so it bypasses the table; a bad value leaves the
        // earlier position in place.
        if (key == "bannerPosition") {
            BannerPosition p;
            if (value.IsString() && platform::EnumFromName(value.AsString(), p))
                bannerPosition = p;
            else
                Log::Error(where + "expected \"Top\" or \"Bottom\"");
            continue;
        }
        const Setting* s = nullptr;
        for (const Setting& candidate : settings)
            if (key == candidate.key) s = &candidate;
        if (!s) {
            Log::Error(where + "unknown key");
            continue;
        }
        // The key's value is never repeated in the log.
        if (!value.IsString() || value.AsString().size() != s->length ||
            !AllOf(value.AsString(), s->ok)) {
            // The message gives the expected form only, so a mistyped key or id does not end up in
            // the log.
            Log::Error(where + "expected " + s->form);
            continue;
        }
        *s->field = std::string(value.AsString());
    }
}

// --- start-up ------------------------------------------------------------------------------

Routine AdManager::InitializeAsync() {
    Log::Info("[AdManager] 비동기 초기화 시작...");
    // Starts the SDK once, then looks at isInitialized every frame. SetupAdsAsync sets that flag
    // at its end, so the wait covers creating the ad objects as well as the SDK's own start.
    InitializeVantor();
    float elapsed = 0;
    for (;;) {
        // Tested before the time limit, so a start that completes on the very frame the limit is
        // reached still shows the banner.
        if (isInitialized) {
            Log::Info("[AdManager] Vantor 초기화 완료 - 배너 광고 표시");
            ShowBanner();
            co_return;
        }
        // Written as a negated comparison so that an elapsed time that is not a number also ends
        // the wait.
        if (!(elapsed < INIT_TIMEOUT)) break;
        co_await NextFrame();
        // This adds up engine frame times, so the time-out falls on the first frame whose total
        // reaches INIT_TIMEOUT.
        elapsed += static_cast<float>(GetEngine().Time().deltaTime);
    }
    Log::Error("[AdManager] Vantor 초기화 타임아웃 (" + NumberText(INIT_TIMEOUT) + "초)");
    ReleaseBannerSpace();  // no banner comes after a time-out
}

void AdManager::InitializeVantor() {
    Sdk& sdk = Sdk::Of(GetEngine());
    // Kept as a handle that can turn empty: later users call Get and test the result, because the
    // SDK service may go before this manager does.
    sdk_ = &sdk;
    sdk.ValidateIntegration();
    // Both handlers are in place before Initialize is called, so an outcome reported during that
    // call is not missed. Their ids are kept for UnsubscribeStartup.
    initSuccessHandler_ =
        sdk.InitSucceeded().Add([this](const ads::SdkConfiguration& c) { OnInitSuccess(c); });
    initFailedHandler_ = sdk.InitFailed().Add([this](const ads::SdkError& e) { OnInitFailed(e); });
    // The banner's strip is kept free from the start, so the panels do not jump up under the
    // player's thumb when the ad arrives a second or two later.
    if (!_isRemoveAds) sdk.ReserveBannerSpace(SdkPosition(bannerPosition));
    sdk.Initialize(vantorAppKey);
    Log::Info("[AdManager] Vantor SDK 초기화 시작");
}

// Does nothing without an SDK, so it may be called before start-up, after the service is gone, or
// repeatedly, as when a failed start is followed by OnDestroy.
void AdManager::ReleaseBannerSpace() {
    if (Sdk* sdk = sdk_.Get()) sdk->ReleaseBannerSpace();
}

// Success only starts the ad set-up; the manager counts as initialized when that routine finishes.
void AdManager::OnInitSuccess(const ads::SdkConfiguration& config) {
    Log::Info("[AdManager] Vantor 초기화 성공: " + config.TextForm());
    StartRoutine(SetupAdsAsync());
}

void AdManager::OnInitFailed(const ads::SdkError& error) {
    Log::Error("[AdManager] Vantor 초기화 실패: " + error.TextForm());
    // This runs from inside the InitFailed event, so the handler being removed is the one now
    // executing.
    UnsubscribeStartup();
    ReleaseBannerSpace();
}

void AdManager::UnsubscribeStartup() {
    if (Sdk* sdk = sdk_.Get()) {
        sdk->InitSucceeded().Remove(initSuccessHandler_);
        sdk->InitFailed().Remove(initFailedHandler_);
    }
    // Zero stands for no handler, so a second call, such as OnDestroy after a failed start, does
    // not pass on an old id.
    initSuccessHandler_ = initFailedHandler_ = 0;
}

// --- ad set-up -----------------------------------------------------------------------------

Routine AdManager::SetupAdsAsync() {
    Log::Info("[AdManager] 광고 객체 설정 시작...");
    // Waiting here moves the set-up out of the SDK's success event, and the later waits spread the
    // three ad objects over separate frames.
    co_await NextFrame();

    // Fetched anew after a wait, here and before each later ad object, because the service may
    // have gone while the routine was suspended; a pointer from before the wait must not be
    // reused.
    Sdk* sdk = sdk_.Get();
    if (!sdk) co_return;  // the engine's ad service is gone
    ads::BannerConfig config;
    config.position = SdkPosition(bannerPosition);
    bannerAd = std::make_unique<ads::BannerAd>(*sdk, bannerAdUnitId, config);
    bannerAd->Loaded().Add([](const ads::AdInfo& info) {
        Log::Info("[AdManager] 배너 광고 로드 완료: " + info.TextForm());
    });
    // With no banner coming, the strip reserved in InitializeVantor goes back to the panels.
    // Capturing this manager is sound because OnDestroy drops the ad object.
    bannerAd->LoadFailed().Add([this](const ads::AdError& error) {
        Log::Error("[AdManager] 배너 광고 로드 실패: " + error.TextForm());
        ReleaseBannerSpace();
    });
    co_await NextFrame();

    if (!(sdk = sdk_.Get())) co_return;
    interstitialAd = std::make_unique<ads::InterstitialAd>(*sdk, interstitialAdUnitId);
    interstitialAd->Loaded().Add([](const ads::AdInfo& info) {
        Log::Info("[AdManager] 전면 광고 로드 완료: " + info.TextForm());
    });
    // A failed load is only logged; the next ShowInterstitial finds the ad not ready and starts
    // another load.
    interstitialAd->LoadFailed().Add([](const ads::AdError& error) {
        Log::Error("[AdManager] 전면 광고 로드 실패: " + error.TextForm());
    });
    // Closing one interstitial starts the load of the next, so that one can be ready by the time
    // it is wanted.
    interstitialAd->Closed().Add([this](const ads::AdInfo& info) {
        Log::Info("[AdManager] 전면 광고 닫힘: " + info.TextForm());
        StartRoutine(LoadInterstitialAsync());
    });
    co_await NextFrame();

    if (!(sdk = sdk_.Get())) co_return;
    rewardedVideoAd = std::make_unique<ads::RewardedAd>(*sdk, rewardedAdUnitId);
    rewardedVideoAd->Loaded().Add([](const ads::AdInfo& info) {
        Log::Info("[AdManager] 리워드 광고 로드 완료: " + info.TextForm());
    });
    rewardedVideoAd->LoadFailed().Add([](const ads::AdError& error) {
        Log::Error("[AdManager] 리워드 광고 로드 실패: " + error.TextForm());
    });
    // This standing handler lasts as long as the ad object and only logs. The caller's own outcome
    // comes from the handlers ShowReward adds for each showing.
    rewardedVideoAd->Rewarded().Add(
        [this](const ads::AdInfo& info, const ads::Reward& reward) { OnRewarded(info, reward); });
    rewardedVideoAd->Closed().Add([this](const ads::AdInfo& info) {
        Log::Info("[AdManager] 리워드 광고 닫힘: " + info.TextForm());
        StartRoutine(LoadRewardedAsync());
    });
    co_await NextFrame();

    // Loads start only once all three objects and their handlers exist, so no result goes unheard.
    // The two routines begin a frame apart, which staggers their requests.
    StartRoutine(LoadInterstitialAsync());
    co_await NextFrame();

    StartRoutine(LoadRewardedAsync());
    // Releases the wait in InitializeAsync, which then loads the banner through ShowBanner; that
    // is why no banner load is started here. The other two ads need not have loaded yet.
    isInitialized = true;
    // A position outside the name table has an empty name, and its number is logged instead.
    std::string_view position = platform::EnumToName(bannerPosition);
    Log::Info("[AdManager] 광고 객체 생성 완료 및 광고 로드 시작 (배너 위치: " +
              (position.empty() ? std::to_string(static_cast<int32_t>(bannerPosition))
                                : std::string(position)) +
              ")");
}

void AdManager::OnRewarded(const ads::AdInfo&, const ads::Reward& reward) {
    Log::Info("[AdManager] 리워드 수령: " + reward.TextForm());
}

Routine AdManager::LoadInterstitialAsync() {
    // The ad object is tested after this pause, not before, since it may have gone in the
    // meantime. Set-up, the closed handler and a ShowInterstitial that finds no ready ad all come
    // through here.
    co_await WaitSeconds(0.5);
    if (interstitialAd) {
        interstitialAd->Load();
        Log::Info("[AdManager] 전면 광고 로드 요청");
    }
}

Routine AdManager::LoadRewardedAsync() {
    // Same pause and later test as for the interstitial; ShowReward also starts this routine when
    // no rewarded ad is ready, and tells its caller false without waiting for the load.
    co_await WaitSeconds(0.5);
    if (rewardedVideoAd) {
        rewardedVideoAd->Load();
        Log::Info("[AdManager] 리워드 광고 로드 요청");
    }
}
