#pragma once
// The simulated ad service behind AdSdk: an engine module that answers start-up and load
// requests after the delays its settings give, and shows the ads.
//
// A frame, in BeginFrame (install it after Input, so that it reads this frame's pointer):
//   a press on the close control of a shown ad closes it; a shown ad's countdown advances
//   (reward, closing by itself); then every event that is due and was queued before this point
//   is delivered, in the order queued.
// So events always reach their handlers on the main thread, at the start of a frame, before
// any component's per-frame step.
//
// On screen (an overlay above the UI): a shown interstitial or rewarded ad covers the game
// with a plain panel that says it is an advertisement, counts down and has a close control,
// and blocks the pointer from the game while it is up; a displayed banner is a strip at the
// top or bottom. Without a window (no renderer, or a headless one) a shown ad closes itself
// once its countdown ends; in a window it stays until its close control is pressed.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/loop/engine.h"
#include "platform/render/renderer.h"
#include "vendor_sim/ads/ad_sdk.h"
#include "vendor_sim/ads/simulator_settings.h"

typedef struct _TTF_Font TTF_Font;

namespace platform::ads {

class AdSimulator : public EngineModule, public OverlayDrawer, public Lifetime {
  public:
    AdSimulator(Engine& engine, SimulatorSettings settings);
    ~AdSimulator() override;

    /// Adds a simulator with these settings, or gives the one there the new settings.
    static AdSimulator& Install(Engine& engine, const SimulatorSettings& settings);
    /// The engine's simulator. If none was installed, adds one with the settings of the
    /// content folder's settings/ad_simulator.json (the defaults if there is none; a broken
    /// file is logged and the defaults are used).
    static AdSimulator& Of(Engine& engine);

    AdSdk& Sdk() { return sdk_; }
    /// Read when each request is made, so a test may change outcomes between requests.
    SimulatorSettings& Settings() { return settings_; }

    // --- what the service was asked and what is on screen (for tests and tools) ---
    int StartRequests() const { return startRequests_; }
    /// The app key of the first start request; kept for checks, never logged.
    const std::optional<std::string>& ReceivedAppKey() const { return appKey_; }
    int LoadRequests(AdFormat format) const;
    int Showings(AdFormat format) const;
    int HideRequests() const { return hideRequests_; }
    /// Ad objects alive, in creation order.
    struct UnitView {
        AdFormat format;
        std::string adUnitId;
        BannerPosition position;
        bool ready;
    };
    std::vector<UnitView> Units() const;
    /// The full-screen ad on screen, if any.
    std::optional<AdFormat> Showing() const;
    /// Where the shown ad's close control is, in screen pixels (origin bottom left).
    std::optional<Rect> CloseControl() const;
    /// Positions of the banners on screen.
    std::vector<BannerPosition> DisplayedBanners() const;
    /// The edge kept free for a banner that is coming (AdSdk::ReserveBannerSpace), if any.
    std::optional<BannerPosition> ReservedBannerSpace() const { return reserved_; }
    void ReserveBannerSpace(BannerPosition position);
    void ReleaseBannerSpace();

    // --- the service's own views over the game (banners, full-screen ads) ---
    bool InGamePictures() const override { return false; }

    // --- engine hooks ---
    void BeginFrame(Engine& engine) override;
    void DrawOverlay(DrawContext& context) override;
    int OverlayOrder() const override { return 1000; }  // above the game's UI

    // --- what AdSdk and the ad objects ask of the service ---
    void ValidateIntegration();
    void Initialize(const std::string& appKey, const std::optional<std::string>& userId);
    void Track(const std::shared_ptr<detail::AdUnit>& unit);
    void Forget(const detail::AdUnit* unit);
    void Load(const std::shared_ptr<detail::AdUnit>& unit);
    void Hide(const std::shared_ptr<detail::AdUnit>& unit);
    void Show(const std::shared_ptr<detail::AdUnit>& unit);
    bool IsReady(const detail::AdUnit& unit) const;
    /// Why an interstitial may not be shown now (the pacing settings); empty when it may.
    std::string PacedBecause() const;

  private:
    struct Queued {
        double due;
        uint64_t seq;
        std::function<void()> deliver;
    };
    struct ShownAd {
        std::weak_ptr<detail::AdUnit> unit;
        double start = 0;
        double countdown = 0;
        bool rewardGranted = false;
        int shownSecond = -1;  // the countdown figure last drawn
    };

    void Enqueue(double delay, std::function<void()> deliver);
    void DeliverDue();
    void AdvanceShowing();
    bool ClosePressed() const;
    void CloseShowing(const char* why);
    void AttachToRenderer();
    // Tells the screen which edges the banners cover (shown, or loading to be shown).
    void UpdateCoveredEdges();
    bool InWindow() const;
    double Now() const;
    std::string Name(const detail::AdUnit& unit) const;

    // Drawing.
    Rect PanelRect() const;
    Rect BannerRect(BannerPosition position) const;
    void DrawText(DrawContext& context, const std::string& text, Vec2 centre, float size, uint8_t r,
                  uint8_t g, uint8_t b);
    TTF_Font* Font(int pixels);

    Engine& engine_;
    SimulatorSettings settings_;
    AdSdk sdk_;
    std::vector<Queued> queue_;
    uint64_t nextSeq_ = 1;
    std::vector<std::weak_ptr<detail::AdUnit>> units_;
    std::optional<ShownAd> showing_;
    std::optional<BannerPosition> reserved_;

    bool started_ = false;
    int startRequests_ = 0;
    std::optional<std::string> appKey_;
    std::map<AdFormat, int> loadRequests_;
    std::map<AdFormat, int> showings_;
    int hideRequests_ = 0;
    std::optional<double> lastInterstitialShown_;
    mutable std::string
        pacingLogged_;  // the refusal reason last logged: each reason is logged once

    Renderer* renderer_ = nullptr;  // the renderer this overlay is added to
    bool ttfStarted_ = false;
    bool fontMissing_ = false;
    std::map<int, TTF_Font*> fonts_;
    // Rendered lines by text, size and colour: shaping a line costs milliseconds every frame.
    std::map<std::string, SDL_Surface*> lines_;
};

}  // namespace platform::ads
