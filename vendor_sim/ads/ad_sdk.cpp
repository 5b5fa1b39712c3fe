/*
 * Gives the game its ad objects and start-up calls while leaving the behaviour to the AdSimulator.
 * Each ad object owns a shared AdUnit holding its state and events; it registers the unit with the
 * simulator when built, passes it along on each request and has it forgotten when destroyed. The
 * SDK is held through a Ref, so an ad object can outlive the engine: its requests then log a
 * warning, and readiness is simply false. The text forms are for logs and messages.
 */
#include "vendor_sim/ads/ad_sdk.h"

#include "platform/core/log.h"
#include "vendor_sim/ads/ad_simulator.h"

namespace platform::ads {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return "unknown";
}

const char* BannerPositionName(BannerPosition position) {
    return position == BannerPosition::TopCenter ? "top centre" : "bottom centre";
}

std::string SdkConfiguration::TextForm() const {
    return "SdkConfiguration(sdk: " + sdkVersion + ", country: " + countryCode +
           ", test mode: " + (testMode ? "on" : "off") + ")";
}

std::string SdkError::TextForm() const {
    return "SdkError(code: " + std::to_string(code) + ", message: " + message + ")";
}

std::string AdInfo::TextForm() const {
    return "AdInfo(unit: " + adUnitId + ", format: " + AdFormatName(format) +
           ", network: " + network + ")";
}

std::string AdError::TextForm() const {
    return "AdError(code: " + std::to_string(code) + ", message: " + message +
           ", unit: " + adUnitId + ")";
}

std::string Reward::TextForm() const {
    return "Reward(label: " + label + ", amount: " + std::to_string(amount) + ")";
}

AdInfo detail::AdUnit::Info() const {
    // The network name is fixed, as no real network serves these ads.
    return {adUnitId, format, "simulated"};
}

// --- start-up ------------------------------------------------------------------------------

AdSdk& AdSdk::Of(Engine& engine) {
    return AdSimulator::Of(engine).Sdk();
}

void AdSdk::ValidateIntegration() {
    simulator_.ValidateIntegration();
}

void AdSdk::Initialize(const std::string& appKey, const std::optional<std::string>& userId) {
    simulator_.Initialize(appKey, userId);
}

void AdSdk::ReserveBannerSpace(BannerPosition position) {
    simulator_.ReserveBannerSpace(position);
}

void AdSdk::ReleaseBannerSpace() {
    simulator_.ReleaseBannerSpace();
}

// --- ad objects ----------------------------------------------------------------------------

namespace {

// The unit starts with its state flags false and no handlers. The position only matters for
// banners; the full-screen ads pass BottomCenter as a filler.
std::shared_ptr<detail::AdUnit> MakeUnit(AdFormat format, std::string id, BannerPosition position) {
    auto unit = std::make_shared<detail::AdUnit>();
    unit->format = format;
    unit->adUnitId = std::move(id);
    unit->position = position;
    return unit;
}

// The service is freed with its engine; an ad object kept beyond that does nothing.
AdSimulator* Service(const Ref<AdSdk>& sdk, const detail::AdUnit& unit, const char* what) {
    // The Ref gives null once the SDK is gone, so callers must test the result before using it.
    if (AdSdk* s = sdk.Get()) return &s->Simulator();
    Log::Warning(std::string("[ads-sim] ") + AdFormatName(unit.format) + " " + unit.adUnitId +
                 ": " + what + " ignored, the ad service is gone");
    return nullptr;
}

// Unlike Service this stays silent, because destroying an ad object after its engine is no
// mistake. The raw pointer is enough to identify the unit.
void Forget(const Ref<AdSdk>& sdk, const detail::AdUnit* unit) {
    if (AdSdk* s = sdk.Get()) s->Simulator().Forget(unit);
}

}  // namespace

// The SDK must be alive here, since it is used directly; only later calls go through the Ref.
BannerAd::BannerAd(AdSdk& sdk, std::string adUnitId, BannerConfig config)
    : sdk_(&sdk), unit_(MakeUnit(AdFormat::Banner, std::move(adUnitId), config.position)) {
    sdk.Simulator().Track(unit_);
}
BannerAd::~BannerAd() {
    // Runs in the destructor body, while unit_ still holds the unit, so the pointer is valid
    // during the call.
    Forget(sdk_, unit_.get());
}
void BannerAd::Load() {
    // Passes the shared pointer and not a plain reference, so the simulator can keep the unit
    // alive while a load is pending.
    if (auto* s = Service(sdk_, *unit_, "load")) s->Load(unit_);
}
void BannerAd::Hide() {
    if (auto* s = Service(sdk_, *unit_, "hide")) s->Hide(unit_);
}

InterstitialAd::InterstitialAd(AdSdk& sdk, std::string adUnitId)
    : sdk_(&sdk),
      unit_(MakeUnit(AdFormat::Interstitial, std::move(adUnitId), BannerPosition::BottomCenter)) {
    sdk.Simulator().Track(unit_);
}
InterstitialAd::~InterstitialAd() {
    Forget(sdk_, unit_.get());
}
void InterstitialAd::Load() {
    if (auto* s = Service(sdk_, *unit_, "load")) s->Load(unit_);
}
bool InterstitialAd::IsReady() const {
    AdSdk* sdk = sdk_.Get();
    // Logs nothing when the service is gone, so it can be polled each frame without filling the
    // log.
    return sdk && sdk->Simulator().IsReady(*unit_);
}
void InterstitialAd::Show() {
    // Readiness is not tested here; the simulator decides whether the ad may be shown.
    if (auto* s = Service(sdk_, *unit_, "show")) s->Show(unit_);
}

RewardedAd::RewardedAd(AdSdk& sdk, std::string adUnitId)
    : sdk_(&sdk),
      unit_(MakeUnit(AdFormat::Rewarded, std::move(adUnitId), BannerPosition::BottomCenter)) {
    sdk.Simulator().Track(unit_);
}
RewardedAd::~RewardedAd() {
    Forget(sdk_, unit_.get());
}
void RewardedAd::Load() {
    if (auto* s = Service(sdk_, *unit_, "load")) s->Load(unit_);
}
bool RewardedAd::IsReady() const {
    AdSdk* sdk = sdk_.Get();
    // The simulator is asked each time instead of reading unit_->ready, because another
    // full-screen ad on screen also makes this one not ready.
    return sdk && sdk->Simulator().IsReady(*unit_);
}
void RewardedAd::Show() {
    if (auto* s = Service(sdk_, *unit_, "show")) s->Show(unit_);
}

}  // namespace platform::ads
