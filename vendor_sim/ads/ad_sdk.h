#pragma once
// Stand-in for the ad mediation SDK a phone game gets from a vendor, offering what the game
// uses and nothing more: start-up with an app key and its two outcome events, an integration
// self-check, and banner, interstitial and rewarded ad objects.
//
//   AdSdk& sdk = AdSdk::Of(engine);
//   sdk.InitSucceeded().Add([](const SdkConfiguration& c) { ... });
//   sdk.Initialize(appKey);
//   InterstitialAd ad(sdk, "0123456789abcdef");
//   ad.Loaded().Add(...);
//   ad.Load();                      // later: Loaded or LoadFailed
//   if (ad.IsReady()) ad.Show();    // later: Closed
//
// Nothing here touches the network: the answers come from the AdSimulator module of the
// engine (ad_simulator.h), whose settings say how start-up and loads turn out. Every event is
// delivered on the main thread at the start of a frame (the simulator's BeginFrame, after
// input), never inside the call that asked for it. Text forms never hold the app key.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ref.h"

namespace platform {
class Engine;
}

namespace platform::ads {

class AdSimulator;

/// Handlers of one event, called in the order they were added. A handler may add or remove
/// handlers (itself too) while the event runs: an added one waits for the next time, a removed
/// one that has not had its turn is not called.
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Adds a handler; the id removes it again. An empty handler is not added (id 0).
    Id Add(Handler handler) {
        if (!handler) return 0;
        Id id = list_->next++;
        list_->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    /// False if no handler has this id (never added, or removed already).
    bool Remove(Id id) {
        auto& e = list_->entries;
        auto it = std::find_if(e.begin(), e.end(), [id](const Entry& x) { return x.id == id; });
        if (it == e.end()) return false;
        e.erase(it);
        return true;
    }
    size_t Count() const { return list_->entries.size(); }

    void Emit(Args... args) const {
        // The list may be changed, or the event's owner freed, by a handler.
        std::shared_ptr<List> list = list_;
        std::vector<Entry> snapshot = list->entries;
        for (const Entry& entry : snapshot) {
            bool present = std::any_of(list->entries.begin(), list->entries.end(),
                                       [&](const Entry& x) { return x.id == entry.id; });
            if (present) (*entry.fn)(args...);
        }
    }

  private:
    struct Entry {
        Id id;
        std::shared_ptr<Handler> fn;
    };
    struct List {
        std::vector<Entry> entries;
        Id next = 1;
    };
    std::shared_ptr<List> list_ = std::make_shared<List>();
};

enum class AdFormat { Banner, Interstitial, Rewarded };
/// "banner", "interstitial", "rewarded".
const char* AdFormatName(AdFormat format);

/// What a successful start-up reports.
struct SdkConfiguration {
    std::string sdkVersion;
    std::string countryCode;  // "ZZ": unknown
    bool testMode = true;
    std::string TextForm() const;
};

/// Why start-up failed.
struct SdkError {
    int code = 0;
    std::string message;
    std::string TextForm() const;
};

/// The ad an event is about.
struct AdInfo {
    std::string adUnitId;
    AdFormat format = AdFormat::Banner;
    std::string network;
    std::string TextForm() const;
};

/// Why a load failed.
struct AdError {
    int code = 0;
    std::string message;
    std::string adUnitId;
    std::string TextForm() const;
};

struct Reward {
    std::string label;
    int amount = 0;
    std::string TextForm() const;
};

enum class BannerPosition { TopCenter, BottomCenter };
const char* BannerPositionName(BannerPosition position);

/// How a banner is placed; the position is its only value.
struct BannerConfig {
    BannerPosition position = BannerPosition::BottomCenter;
};

/// The SDK's start-up, one per engine.
class AdSdk : public Lifetime {
  public:
    /// The engine's SDK; installs a simulator (see AdSimulator::Of) if there is none.
    static AdSdk& Of(Engine& engine);

    /// A diagnostic of the integration, written to the log; changes nothing.
    void ValidateIntegration();
    /// Starts the SDK. The outcome arrives later as one of the two events below; a second
    /// start is ignored.
    void Initialize(const std::string& appKey,
                    const std::optional<std::string>& userId = std::nullopt);
    /// Keeps the strip of a banner that is coming free at its edge (the screen's covered edge
    /// says so at once), so the UI around it settles before the ad arrives; a displayed banner
    /// covers the same strip. ReleaseBannerSpace gives it back when no banner will come.
    void ReserveBannerSpace(BannerPosition position);
    void ReleaseBannerSpace();
    Event<const SdkConfiguration&>& InitSucceeded() { return initSucceeded_; }
    Event<const SdkError&>& InitFailed() { return initFailed_; }

    AdSimulator& Simulator() const { return simulator_; }

  private:
    friend class AdSimulator;
    explicit AdSdk(AdSimulator& simulator) : simulator_(simulator) {}

    AdSimulator& simulator_;
    Event<const SdkConfiguration&> initSucceeded_;
    Event<const SdkError&> initFailed_;
};

namespace detail {
// One ad object's state, shared with the simulator so that an event in flight finds it gone
// (or keeps it alive until its handlers are done) when the ad object is destroyed.
struct AdUnit {
    AdFormat format = AdFormat::Banner;
    std::string adUnitId;
    BannerPosition position = BannerPosition::BottomCenter;
    bool loading = false;
    bool ready = false;
    bool showing = false;        // an interstitial or rewarded ad on screen
    bool displayed = false;      // a banner on screen
    bool displayWanted = false;  // a banner whose load should display it (no hide since)
    Event<const AdInfo&> loaded;
    Event<const AdError&> loadFailed;
    Event<const AdInfo&> closed;
    Event<const AdInfo&, const Reward&> rewarded;
    AdInfo Info() const;
};
}  // namespace detail

/// A strip at the top or bottom of the screen. Loading it also displays it once loaded.
class BannerAd {
  public:
    BannerAd(AdSdk& sdk, std::string adUnitId, BannerConfig config);
    ~BannerAd();
    BannerAd(const BannerAd&) = delete;
    BannerAd& operator=(const BannerAd&) = delete;

    void Load();
    void Hide();
    const std::string& AdUnitId() const { return unit_->adUnitId; }
    BannerPosition Position() const { return unit_->position; }
    Event<const AdInfo&>& Loaded() { return unit_->loaded; }
    Event<const AdError&>& LoadFailed() { return unit_->loadFailed; }

  private:
    Ref<AdSdk> sdk_;
    std::shared_ptr<detail::AdUnit> unit_;
};

/// A full-screen ad shown between screens.
class InterstitialAd {
  public:
    InterstitialAd(AdSdk& sdk, std::string adUnitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void Load();
    /// Loaded and not shown since, while no other full-screen ad is on screen.
    bool IsReady() const;
    /// Shows a ready ad, with no placement name; otherwise it logs and does nothing.
    void Show();
    const std::string& AdUnitId() const { return unit_->adUnitId; }
    Event<const AdInfo&>& Loaded() { return unit_->loaded; }
    Event<const AdError&>& LoadFailed() { return unit_->loadFailed; }
    Event<const AdInfo&>& Closed() { return unit_->closed; }

  private:
    Ref<AdSdk> sdk_;
    std::shared_ptr<detail::AdUnit> unit_;
};

/// A full-screen ad that grants a reward when watched to its end. Rewarded comes before
/// Closed; a showing closed early has no Rewarded.
class RewardedAd {
  public:
    RewardedAd(AdSdk& sdk, std::string adUnitId);
    ~RewardedAd();
    RewardedAd(const RewardedAd&) = delete;
    RewardedAd& operator=(const RewardedAd&) = delete;

    void Load();
    /// Loaded and not shown since, while no other full-screen ad is on screen.
    bool IsReady() const;
    /// Shows a ready ad, with no placement name; otherwise it logs and does nothing.
    void Show();
    const std::string& AdUnitId() const { return unit_->adUnitId; }
    Event<const AdInfo&>& Loaded() { return unit_->loaded; }
    Event<const AdError&>& LoadFailed() { return unit_->loadFailed; }
    Event<const AdInfo&, const Reward&>& Rewarded() { return unit_->rewarded; }
    Event<const AdInfo&>& Closed() { return unit_->closed; }

  private:
    Ref<AdSdk> sdk_;
    std::shared_ptr<detail::AdUnit> unit_;
};

}  // namespace platform::ads
