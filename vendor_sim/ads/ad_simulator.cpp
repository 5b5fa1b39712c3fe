/*
 * Plays the part of an ad service inside the engine: it takes start, load, show and hide requests,
 * answers them after simulated delays, and draws the resulting ads with SDL. Requests change the
 * shared ad unit state or put a callback in queue_, and SDK and ad events are emitted only from
 * those callbacks, which BeginFrame runs once they are due. showing_ holds the one full-screen ad,
 * which BeginFrame advances and closes and DrawOverlay paints. Ad units are held by weak pointers,
 * so the code checks that they still exist before using them. Timing follows the engine clock, so
 * delays pass only as fast as engine time does.
 */
#include "vendor_sim/ads/ad_simulator.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/input/input.h"

namespace platform::ads {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSdkVersion = "simulated 1.0";
// Waits are compared with a little slack so that fifty steps of 0.1 s count as 5 s.
constexpr double kTimeSlack = 1e-9;

// %g drops trailing zeros, so 5.0 gives "5 s" and 0.25 gives "0.25 s".
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", s);
    return text;
}

// Takes a rectangle already in target coordinates; callers convert from screen pixels with
// DrawContext::ToTarget first. An alpha below 255 shows through only because DrawOverlay sets the
// blend mode.
void Fill(SDL_Renderer* sdl, const Rect& r, uint8_t red, uint8_t green, uint8_t blue,
          uint8_t alpha = 255) {
    SDL_SetRenderDrawColor(sdl, red, green, blue, alpha);
    SDL_FRect f{r.x, r.y, r.w, r.h};
    SDL_RenderFillRectF(sdl, &f);
}

void Outline(SDL_Renderer* sdl, const Rect& r, uint8_t grey) {
    SDL_SetRenderDrawColor(sdl, grey, grey, grey, 255);
    SDL_FRect f{r.x, r.y, r.w, r.h};
    SDL_RenderDrawRectF(sdl, &f);
}

}  // namespace

AdSimulator::AdSimulator(Engine& engine, SimulatorSettings settings)
    : engine_(engine), settings_(settings), sdk_(*this) {}

AdSimulator::~AdSimulator() {
    // The renderer and input are freed with the engine alongside this module, possibly first,
    // so neither is touched here.
    for (auto& [key, line] : lines_) SDL_FreeSurface(line);
    // Fonts must be closed while SDL_ttf is still running, hence before TTF_Quit. No textures are
    // left to free, since DrawText destroys its own within each call.
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
    if (ttfStarted_) TTF_Quit();
}

// An existing simulator keeps its ad units, queued events and counters; only the settings are
// replaced. Events already queued keep the delay and outcome they were given at their request.
AdSimulator& AdSimulator::Install(Engine& engine, const SimulatorSettings& settings) {
    if (AdSimulator* existing = engine.GetModule<AdSimulator>()) {
        existing->settings_ = settings;
        return *existing;
    }
    return *static_cast<AdSimulator*>(
        engine.AddModule(std::make_unique<AdSimulator>(engine, settings)));
}

AdSimulator& AdSimulator::Of(Engine& engine) {
    if (AdSimulator* existing = engine.GetModule<AdSimulator>()) return *existing;
    SimulatorSettings settings;
    if (Result<> read = ResolveSimulatorSettings(engine.Config().contentDir, "", settings); !read) {
        Log::Error("[ads-sim] " + read.error() + "; the default behaviour is used");
        // Starts again from the defaults in case the failed read had already filled in some
        // fields.
        settings = SimulatorSettings();
    }
    return Install(engine, settings);
}

double AdSimulator::Now() const {
    return engine_.Time().time;
}

std::string AdSimulator::Name(const detail::AdUnit& unit) const {
    return std::string(AdFormatName(unit.format)) + " " + unit.adUnitId;
}

bool AdSimulator::InWindow() const {
    Renderer* r = engine_.GetModule<Renderer>();
    return r && !r->Headless();
}

// --- requests ------------------------------------------------------------------------------

void AdSimulator::ValidateIntegration() {
    Log::Info(std::string("[ads-sim] integration check: ") + kSdkVersion +
              ", no mediated networks, no network access; nothing to fix");
}

// Counts each call but acts on the first only, and that holds after a failed start too, because
// started_ is never cleared. The answer comes through the queue, so a handler does not run inside
// this call.
void AdSimulator::Initialize(const std::string& appKey, const std::optional<std::string>& userId) {
    ++startRequests_;
    if (started_) {
        Log::Warning("[ads-sim] start requested again; ignored, the first start stands");
        return;
    }
    started_ = true;
    appKey_ = appKey;
    // Only the key's length goes to the log: the key is a deployment secret.
    std::string what = "[ads-sim] start requested (app key of " + std::to_string(appKey.size()) +
                       " characters, " + (userId ? "a user id" : "no user id") + ")";
    if (appKey.empty()) {
        Log::Info(what + "; fails: no app key");
        // Without a key the configured start-up outcome and delay play no part: the failure is due
        // at once and goes out at the next delivery.
        Enqueue(0, [this] { sdk_.initFailed_.Emit(SdkError{101, "no app key was given"}); });
        return;
    }
    double delay = settings_.startupSeconds;
    switch (settings_.startup) {
        case StartupOutcome::Success:
            Log::Info(what + "; succeeds in " + Seconds(delay));
            Enqueue(delay, [this] {
                sdk_.initSucceeded_.Emit(SdkConfiguration{kSdkVersion, "ZZ", true});
            });
            break;
        case StartupOutcome::Failure:
            Log::Info(what + "; fails in " + Seconds(delay));
            Enqueue(delay, [this] {
                sdk_.initFailed_.Emit(SdkError{102, "simulated start-up failure"});
            });
            break;
        // Nothing is queued, so neither start-up event comes and the caller's own waiting logic is
        // put to the test.
        case StartupOutcome::Silence:
            Log::Info(what + "; never answers");
            break;
    }
}

// Keeps only a weak pointer, so the list does not keep an ad object alive. Expired entries are
// dropped here to stop the list growing as ads come and go.
void AdSimulator::Track(const std::shared_ptr<detail::AdUnit>& unit) {
    std::erase_if(units_, [](auto& w) { return w.expired(); });
    units_.push_back(unit);
}

// Removes the unit from the list and, if it was on screen, takes its ad down at once and gives the
// pointer back to the game. No closed event is queued on this path. A banner's strip is freed by
// UpdateCoveredEdges in the next BeginFrame.
void AdSimulator::Forget(const detail::AdUnit* unit) {
    std::erase_if(units_, [unit](auto& w) {
        auto u = w.lock();
        return !u || u.get() == unit;
    });
    if (unit->displayed) engine_.MarkChanged();
    if (showing_ && showing_->unit.lock().get() == unit) {
        // Also how a run ends with an ad up, so not worth a warning.
        Log::Info("[ads-sim] " + Name(*unit) +
                  ": its ad object is gone; the shown ad is taken down");
        showing_.reset();
        if (Input* in = engine_.GetModule<Input>()) in->SetPointerBlocked(false);
        engine_.MarkChanged();
    }
}

// Starts a load unless one is under way, though each call is counted. Success or failure and the
// delay are fixed here, so changing the settings later affects only later loads.
void AdSimulator::Load(const std::shared_ptr<detail::AdUnit>& unit) {
    ++loadRequests_[unit->format];
    // Set before the check for a running load, so a banner that was hidden while loading and is
    // then requested again will still appear when that load ends.
    if (unit->format == AdFormat::Banner) unit->displayWanted = true;
    if (unit->loading) {
        Log::Info("[ads-sim] " + Name(*unit) + ": load requested while one is under way; ignored");
        return;
    }
    const LoadBehaviour& b = unit->format == AdFormat::Banner         ? settings_.banner
                             : unit->format == AdFormat::Interstitial ? settings_.interstitial
                                                                      : settings_.rewarded;
    unit->loading = true;
    Log::Info("[ads-sim] " + Name(*unit) + ": load requested; " +
              (b.loadFails ? "fails" : "loads") + " in " + Seconds(b.loadSeconds));
    // A weak pointer lets the ad object be destroyed while its load is pending; the callback then
    // finds nothing and emits nothing.
    std::weak_ptr<detail::AdUnit> weak = unit;
    bool fails = b.loadFails;
    Enqueue(b.loadSeconds, [this, weak, fails] {
        std::shared_ptr<detail::AdUnit> u = weak.lock();
        if (!u) return;
        // The unit's state is brought up to date before either event is emitted, so a handler sees
        // the load as finished and may start another one.
        u->loading = false;
        if (fails) {
            u->loadFailed.Emit(AdError{204, "no fill (simulated)", u->adUnitId});
            return;
        }
        u->ready = true;
        // A banner shows itself as soon as it is loaded, unless Hide cleared displayWanted in the
        // meantime. In that case it becomes ready without being displayed, and loaded is still
        // emitted.
        if (u->format == AdFormat::Banner && u->displayWanted && !u->displayed) {
            u->displayed = true;
            engine_.MarkChanged();
        }
        u->loaded.Emit(u->Info());
    });
}

// Clearing displayWanted comes before the early return, so hiding a banner that is still loading
// also stops it from appearing later. Its held strip is then released in the next BeginFrame.
void AdSimulator::Hide(const std::shared_ptr<detail::AdUnit>& unit) {
    ++hideRequests_;
    unit->displayWanted = false;
    if (!unit->displayed) return;
    unit->displayed = false;
    engine_.MarkChanged();
    UpdateCoveredEdges();
    Log::Info("[ads-sim] " + Name(*unit) + ": hidden");
}

// Applies two limits on engine time: a quiet period at the start, then a gap since the last
// recorded interstitial. With a first limit of 30 s and a gap of 60 s, one shown at 40 s blocks
// the next until 100 s. The returned text is also what callers compare to avoid logging the same
// reason twice.
std::string AdSimulator::PacedBecause() const {
    double now = Now() + kTimeSlack;
    if (now < settings_.interstitialFirstAfterSeconds)
        return "no interstitial in the first " + Seconds(settings_.interstitialFirstAfterSeconds) +
               " of a session";
    if (lastInterstitialShown_ &&
        now < *lastInterstitialShown_ + settings_.interstitialMinSecondsBetween)
        return "at least " + Seconds(settings_.interstitialMinSecondsBetween) +
               " between two interstitials";
    return {};
}

// Puts a loaded ad on screen. Showing uses up the loaded ad, so ready is cleared and another Load
// is needed before the unit can be shown again. A refused call only logs; it emits no event.
void AdSimulator::Show(const std::shared_ptr<detail::AdUnit>& unit) {
    if (!unit->ready) {
        Log::Warning("[ads-sim] " + Name(*unit) + ": show ignored, no ad is loaded");
        return;
    }
    if (unit->format == AdFormat::Interstitial) {
        std::string why = PacedBecause();
        if (!why.empty()) {
            // Asked again and again while paced: the reason goes to the log once.
            if (why != pacingLogged_)
                Log::Info("[ads-sim] " + Name(*unit) + ": show refused, paced: " + why);
            pacingLogged_ = why;
            return;
        }
        pacingLogged_.clear();
        lastInterstitialShown_ = Now();
    }
    if (showing_) {
        Log::Warning("[ads-sim] " + Name(*unit) + ": show ignored, another ad is on screen");
        return;
    }
    unit->ready = false;
    unit->showing = true;
    ++showings_[unit->format];
    double countdown = unit->format == AdFormat::Rewarded ? settings_.rewardedCountdownSeconds
                                                          : settings_.interstitialCountdownSeconds;
    // shownSecond starts at the rounded-up countdown, so 4.5 s begins with the figure 5 and no
    // extra redraw is asked for until the figure changes.
    showing_ = ShownAd{unit, Now(), countdown, false, static_cast<int>(std::ceil(countdown))};
    if (Input* in = engine_.GetModule<Input>()) in->SetPointerBlocked(true);
    engine_.MarkChanged();
    Log::Info("[ads-sim] " + Name(*unit) + ": shown, counting down " + Seconds(countdown));
}

// --- the frame -----------------------------------------------------------------------------

void AdSimulator::Enqueue(double delay, std::function<void()> deliver) {
    queue_.push_back({Now() + delay, nextSeq_++, std::move(deliver)});
}

void AdSimulator::DeliverDue() {
    // What handlers queue now waits for the next frame, so no event runs inside its request.
    const uint64_t cutoff = nextSeq_;
    const double now = Now();
    for (;;) {
        // Picks the earliest due event, with the lower sequence number winning a tie. The search
        // starts afresh each round because a handler may add to queue_ and invalidate its
        // iterators.
        auto best = queue_.end();
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (it->seq >= cutoff || it->due > now + kTimeSlack) continue;
            if (best == queue_.end() || it->due < best->due ||
                (it->due == best->due && it->seq < best->seq))
                best = it;
        }
        if (best == queue_.end()) return;
        // The callback is moved out and its entry erased before it runs, since a handler that
        // calls Enqueue could reallocate the vector holding it.
        std::function<void()> deliver = std::move(best->deliver);
        queue_.erase(best);
        deliver();
    }
}

// Moves the shown ad forward by one frame: grants the reward, closes the ad when its time comes,
// and asks for a redraw when the whole-second figure changes.
void AdSimulator::AdvanceShowing() {
    if (!showing_) return;
    std::shared_ptr<detail::AdUnit> u = showing_->unit.lock();
    // The ad object vanished while its ad was up. The pointer must be unblocked here, or the game
    // would stay without input with no ad left to close.
    if (!u) {
        showing_.reset();
        if (Input* in = engine_.GetModule<Input>()) in->SetPointerBlocked(false);
        engine_.MarkChanged();
        return;
    }
    double t = Now() - showing_->start + kTimeSlack;
    double countdown = showing_->countdown;
    if (u->format == AdFormat::Rewarded) {
        if (settings_.rewardOutcome == RewardOutcome::ClosedEarly) {
            // Closes at half the countdown, so a 10 s ad goes at 5 s, with or without a window.
            // The reward branch below is never reached under this setting.
            if (t >= countdown / 2) return CloseShowing("closed early, without the reward");
        } else if (!showing_->rewardGranted && t >= countdown) {
            // The flag keeps later frames from granting again while the ad stays open. The event
            // is queued before any closing in this same pass, so its lower sequence number puts
            // rewarded ahead of closed.
            showing_->rewardGranted = true;
            Log::Info("[ads-sim] " + Name(*u) + ": reward granted");
            std::weak_ptr<detail::AdUnit> weak = u;
            Enqueue(0, [weak] {
                if (auto unit = weak.lock()) unit->rewarded.Emit(unit->Info(), Reward{"reward", 1});
            });
        }
    }
    if (!InWindow() && t >= countdown) return CloseShowing("its countdown is over");
    // Rounds up, so a 5 s countdown shows 5 at the start and 4 after one second. The slack in t
    // keeps a tiny rounding error from holding the old figure for one more frame.
    int second = static_cast<int>(std::ceil(std::max(0.0, countdown - t)));
    if (second != showing_->shownSecond) {
        showing_->shownSecond = second;
        engine_.MarkChanged();
    }
}

// Reads the unblocked mouse and touch state because Show has blocked the pointer for the game. The
// press counts on release, and only if the release lies inside the control.
bool AdSimulator::ClosePressed() const {
    std::optional<Rect> close = CloseControl();
    Input* in = engine_.GetModule<Input>();
    if (!close || !in) return false;
    if (in->UnblockedMouseWentUp() && close->Contains(in->MousePosition().XY())) return true;
    for (const Touch& t : in->UnblockedTouches())
        if (t.phase == TouchPhase::Ended && close->Contains(t.position.XY())) return true;
    return false;
}

void AdSimulator::CloseShowing(const char* why) {
    // The unit is locked before showing_ is reset, because showing_ holds the only link to it
    // here. The screen and pointer are freed even if the unit is gone; only the closed event is
    // then left out.
    std::shared_ptr<detail::AdUnit> u = showing_ ? showing_->unit.lock() : nullptr;
    showing_.reset();
    if (Input* in = engine_.GetModule<Input>()) in->SetPointerBlocked(false);
    engine_.MarkChanged();
    if (!u) return;
    u->showing = false;
    Log::Info("[ads-sim] " + Name(*u) + ": closed, " + why);
    std::weak_ptr<detail::AdUnit> weak = u;
    Enqueue(0, [weak] {
        if (auto unit = weak.lock()) unit->closed.Emit(unit->Info());
    });
}

// Runs every frame because the renderer may be added after the simulator. Remembering the pointer
// prevents the overlay from being added to the same renderer twice.
void AdSimulator::AttachToRenderer() {
    Renderer* r = engine_.GetModule<Renderer>();
    if (!r || r == renderer_) return;
    r->AddOverlay(this);
    renderer_ = r;
}

void AdSimulator::ReserveBannerSpace(BannerPosition position) {
    reserved_ = position;
    UpdateCoveredEdges();
}

void AdSimulator::ReleaseBannerSpace() {
    reserved_.reset();
    UpdateCoveredEdges();
}

void AdSimulator::UpdateCoveredEdges() {
    // A banner asked to show holds its strip while it loads, as a banner view placed before its
    // content arrives does: the UI settles once, at the request, not again under the player's
    // thumb when the ad comes in. A failed load gives the strip back.
    float bottom = 0, top = 0;
    // A reservation and a banner at the same edge give the same strip height, so they overlap
    // instead of adding up.
    if (reserved_)
        (*reserved_ == BannerPosition::TopCenter ? top : bottom) = BannerRect(*reserved_).h;
    for (auto& w : units_) {
        auto u = w.lock();
        if (!u || u->format != AdFormat::Banner) continue;
        if (!u->displayed && !(u->loading && u->displayWanted)) continue;
        Rect strip = BannerRect(u->position);
        (u->position == BannerPosition::TopCenter ? top : bottom) = strip.h;
    }
    ScreenMapping& s = engine_.Screen();
    // Most frames change nothing; returning here avoids marking the engine changed, and so
    // redrawing, on each of them.
    if (s.coveredBottom == bottom && s.coveredTop == top) return;
    s.coveredBottom = bottom;
    s.coveredTop = top;
    engine_.MarkChanged();
}

// The order matters. The countdown advances before the close control is read, so a reward that
// falls due in the same frame as the press is still granted. Delivery follows both, which lets
// their events go out this frame, and the edges come last because a delivered load may show a
// banner or give its strip back.
void AdSimulator::BeginFrame(Engine&) {
    AttachToRenderer();
    AdvanceShowing();
    if (showing_ && ClosePressed()) CloseShowing("by its close control");
    DeliverDue();
    UpdateCoveredEdges();
}

// --- queries -------------------------------------------------------------------------------

int AdSimulator::LoadRequests(AdFormat format) const {
    auto it = loadRequests_.find(format);
    return it == loadRequests_.end() ? 0 : it->second;
}

// Counts only ads that reached the screen, not refused or ignored show calls.
int AdSimulator::Showings(AdFormat format) const {
    auto it = showings_.find(format);
    return it == showings_.end() ? 0 : it->second;
}

std::vector<AdSimulator::UnitView> AdSimulator::Units() const {
    std::vector<UnitView> out;
    for (auto& w : units_)
        if (auto u = w.lock()) out.push_back({u->format, u->adUnitId, u->position, u->ready});
    return out;
}

bool AdSimulator::IsReady(const detail::AdUnit& unit) const {
    // While one full-screen ad is up another cannot be shown, so none counts as ready; nor
    // does a paced interstitial.
    if (!unit.ready || Showing()) return false;
    if (unit.format != AdFormat::Interstitial) return true;
    std::string why = PacedBecause();
    // Shares pacingLogged_ with Show, so a game that polls readiness and then tries to show logs a
    // given reason once between them.
    if (!why.empty() && why != pacingLogged_) {
        Log::Info("[ads-sim] " + Name(unit) + ": not ready, paced: " + why);
        pacingLogged_ = why;
    }
    return why.empty();
}

// Also empty when the ad object has been destroyed but AdvanceShowing has not yet cleared
// showing_.
std::optional<AdFormat> AdSimulator::Showing() const {
    if (!showing_) return std::nullopt;
    auto u = showing_->unit.lock();
    if (!u) return std::nullopt;
    return u->format;
}

std::vector<BannerPosition> AdSimulator::DisplayedBanners() const {
    std::vector<BannerPosition> out;
    for (auto& w : units_)
        if (auto u = w.lock(); u && u->format == AdFormat::Banner && u->displayed)
            out.push_back(u->position);
    return out;
}

Rect AdSimulator::PanelRect() const {
    float w = float(engine_.Screen().width), h = float(engine_.Screen().height);
    return {w * 0.08f, h * 0.15f, w * 0.84f, h * 0.7f};
}

// Sits in the panel's upper right corner, as y grows upwards. On a 1000 by 800 screen the panel is
// 840 by 560 at (80, 120), the side is 100 and the margin 20, which puts the control at (800,
// 560). DrawOverlay and ClosePressed both use this rectangle, so what is drawn is what can be
// pressed.
std::optional<Rect> AdSimulator::CloseControl() const {
    if (!Showing()) return std::nullopt;
    Rect panel = PanelRect();
    float side = std::max(40.f, float(engine_.Screen().width) * 0.1f);
    float margin = float(engine_.Screen().width) * 0.02f;
    return Rect{panel.x + panel.w - side - margin, panel.y + panel.h - side - margin, side, side};
}

// The strip is 7% of the screen height but at least 32 pixels: 56 for a height of 800, and 32
// rather than 28 for 400. A top banner on the 800 screen starts at y 744.
Rect AdSimulator::BannerRect(BannerPosition position) const {
    float w = float(engine_.Screen().width), h = float(engine_.Screen().height);
    float strip = std::max(32.f, std::round(h * 0.07f));
    return {0, position == BannerPosition::TopCenter ? h - strip : 0, w, strip};
}

// --- drawing -------------------------------------------------------------------------------

TTF_Font* AdSimulator::Font(int pixels) {
    if (fontMissing_) return nullptr;
    if (auto it = fonts_.find(pixels); it != fonts_.end()) return it->second;
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            fontMissing_ = true;
            Log::Warning(std::string("[ads-sim] cannot start font drawing (") + TTF_GetError() +
                         "); the ads are drawn without text");
            return nullptr;
        }
        ttfStarted_ = true;
    }
    TTF_Font* font = TTF_OpenFont(kFontPath, pixels);
    if (!font) {
        fontMissing_ = true;
        Log::Warning(std::string("[ads-sim] cannot open the font ") + kFontPath + " (" +
                     TTF_GetError() + "); the ads are drawn without text");
        return nullptr;
    }
    fonts_[pixels] = font;
    return font;
}

void AdSimulator::DrawText(DrawContext& c, const std::string& text, Vec2 centre, float size,
                           uint8_t r, uint8_t g, uint8_t b) {
    // Rendering at the target's real pixel size avoids scaling the text afterwards: size 20 with a
    // factor of 1.5 gives a 30 pixel font.
    int pixels = std::max(6, static_cast<int>(std::lround(size * c.factor)));
    TTF_Font* font = Font(pixels);
    if (!font) return;
    std::string key = std::to_string(pixels) + ' ' + std::to_string(r) + ' ' + std::to_string(g) +
                      ' ' + std::to_string(b) + ' ' + text;
    // Inserts an empty entry if the line is new, so the size check below already counts it. The
    // reference is dead once lines_ is cleared or the key erased, which is why both of those
    // branches return.
    SDL_Surface*& surface = lines_[key];
    if (!surface) {
        if (lines_.size() > 64) {  // a countdown makes new lines; keep only the recent ones
            for (auto& [k, line] : lines_)
                if (line) SDL_FreeSurface(line);
            lines_.clear();
            // The cache is now empty, so this second call adds the first entry and cannot recurse
            // again.
            DrawText(c, text, centre, size, r, g, b);
            return;
        }
        surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{r, g, b, 255});
        if (!surface) {
            // Drops the empty entry so that the cache does not keep a line that has no surface.
            lines_.erase(key);
            return;
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(c.sdl, surface);
    if (texture) {
        Vec2 at = c.ToTarget(centre);
        // Centres the text at its own size: a 100 by 20 surface centred on (200, 50) starts at
        // (150, 40).
        SDL_FRect dst{at.x - surface->w * 0.5f, at.y - surface->h * 0.5f, float(surface->w),
                      float(surface->h)};
        SDL_RenderCopyF(c.sdl, texture, nullptr, &dst);
        SDL_DestroyTexture(texture);
    }
}

// Paints banners first, then a dimming layer, the panel and its text, so a full-screen ad lies
// over the banners.
void AdSimulator::DrawOverlay(DrawContext& c) {
    SDL_SetRenderDrawBlendMode(c.sdl, SDL_BLENDMODE_BLEND);
    float screenW = float(engine_.Screen().width), screenH = float(engine_.Screen().height);

    for (BannerPosition position : DisplayedBanners()) {
        Rect strip = BannerRect(position);
        Fill(c.sdl, c.ToTarget(strip), 242, 201, 76);
        Outline(c.sdl, c.ToTarget(strip), 90);
        DrawText(c, "Advertisement  \xC2\xB7  simulated banner",
                 {strip.x + strip.w / 2, strip.y + strip.h / 2}, strip.h * 0.36f, 40, 40, 40);
    }

    if (!showing_) return;
    std::shared_ptr<detail::AdUnit> u = showing_->unit.lock();
    if (!u) return;
    Fill(c.sdl, c.ToTarget(Rect{0, 0, screenW, screenH}), 0, 0, 0, 190);
    Rect panel = PanelRect();
    Fill(c.sdl, c.ToTarget(panel), 236, 236, 228);
    Outline(c.sdl, c.ToTarget(panel), 60);

    float cx = panel.x + panel.w / 2, top = panel.y + panel.h;
    float unit = panel.w / 12;
    bool rewarded = u->format == AdFormat::Rewarded;
    DrawText(c, "Advertisement", {cx, top - panel.h * 0.16f}, unit * 0.9f, 30, 30, 30);
    DrawText(c, rewarded ? "Rewarded video (simulated)" : "Interstitial (simulated)",
             {cx, top - panel.h * 0.26f}, unit * 0.5f, 80, 80, 80);

    // Uses the figure stored by AdvanceShowing instead of reading the clock, so the drawn number
    // is the one for which the redraw was requested.
    int second = std::max(0, showing_->shownSecond);
    std::string figure = std::to_string(second);
    DrawText(c, figure, {cx, panel.y + panel.h * 0.5f}, unit * 2.4f, 200, 60, 40);
    std::string line;
    if (rewarded && showing_->rewardGranted)
        line = "Reward granted - close the ad";
    else if (rewarded)
        line = "Watch to the end for the reward";
    else if (second > 0)
        line = "The ad ends in " + figure + " s";
    else
        line = "The ad has ended - close it";
    DrawText(c, line, {cx, panel.y + panel.h * 0.3f}, unit * 0.5f, 60, 60, 60);

    if (std::optional<Rect> close = CloseControl()) {
        Fill(c.sdl, c.ToTarget(*close), 45, 45, 45);
        DrawText(c, "\xC3\x97", {close->x + close->w / 2, close->y + close->h / 2}, close->h * 0.7f,
                 255, 255, 255);
    }
}

}  // namespace platform::ads
