// The simulated ad service: start-up and load outcomes delivered at the start of a frame,
// showings that count down, reward and close, the close control through the real pointer path,
// and what it draws.
#include "vendor_sim/ads/ad_simulator.h"

#include <SDL.h>
#include <SDL2/SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"

using namespace platform;
using namespace platform::ads;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

namespace {

// Owns a temporary folder and an engine per test. The simulator and input pointers point into
// modules of that engine, so they hold only until it is reset or Start is called again.
class AdSimulatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/ad_sim_XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override {
        // The engine goes before the folder that serves as its content directory.
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    // Frames of 0.25 s; input first when asked for, as the program installs it.
    AdSimulator& Start(SimulatorSettings s = Quick(), bool withInput = false) {
        EngineConfig c;
        c.waitForSharpRasters = true;  // pictures are compared pixel for pixel
        c.contentDir = dir_.string();
        c.fixedDeltaTime = 0.25;
        // A test may call Start once per case: the new engine is built first, then the assignment
        // destroys the old one. The log capture belongs to the fixture and carries on across them.
        engine_ = std::make_unique<Engine>(c);
        if (withInput)
            input_ = static_cast<Input*>(engine_->AddModule(std::make_unique<Input>(*engine_)));
        sim_ = &AdSimulator::Install(*engine_, s);
        return *sim_;
    }
    // With frames of 0.25 s these times come to 4 frames for the start-up, 2 for a load and 8 for
    // a countdown. The frame counts in the tests below rest on them.
    static SimulatorSettings Quick() {
        SimulatorSettings s;
        s.startupSeconds = 1;
        s.banner.loadSeconds = s.interstitial.loadSeconds = s.rewarded.loadSeconds = 0.5;
        s.interstitialCountdownSeconds = s.rewardedCountdownSeconds = 2;
        return s;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Step();
    }
    uint64_t Frame() const { return engine_->Time().frameCount; }
    // A press in the next frame and its release in the one after, at a screen point.
    void Click(Vec2 screenPoint) {
        // Needs an engine started with input. Replay events carry picture coordinates, so the
        // screen point is converted first.
        Vec2 p = engine_->Screen().ScreenToPicture({screenPoint.x, screenPoint.y, 0});
        for (uint64_t later : {1, 2}) {
            ReplayEvent e;
            // Called at frame 10, this queues the press for frame 11 and the release for frame 12;
            // nothing happens until the test steps that far.
            e.frame = Frame() + later;
            e.kind = later == 1 ? ReplayKind::MouseDown : ReplayKind::MouseUp;
            e.x = p.x;
            e.y = p.y;
            input_->Push(e);
        }
    }
    template <class Ad>
    void LoadAndWait(Ad& ad) {
        // Two frames make up the 0.5 s load of Quick(). The ASSERT leaves only this helper when it
        // fails, so the calling test still runs on.
        ad.Load();
        Frames(2);
        ASSERT_TRUE(ad.IsReady());
    }

    ScopedLogCapture log_;
    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
    AdSimulator* sim_ = nullptr;
    Input* input_ = nullptr;
};

// Runs a fresh engine per case. One second at 0.25 s a frame puts the answer in frame 4, while a
// missing key is answered in frame 1, without the delay but still not inside the call.
TEST_F(AdSimulatorTest, StartUpAnswersAfterItsDelayAtTheStartOfAFrame) {
    struct Case {
        const char* name;
        StartupOutcome outcome;
        const char* key;
        uint64_t frame;  // 0: never
        const char* answer;
    };
    const Case cases[] = {
        {"success", StartupOutcome::Success, "a1b2c3d4e", 4, "ok"},
        {"failure", StartupOutcome::Failure, "a1b2c3d4e", 4,
         "SdkError(code: 102, message: simulated start-up failure)"},
        {"silence", StartupOutcome::Silence, "a1b2c3d4e", 0, ""},
        {"no key", StartupOutcome::Success, "", 1,
         "SdkError(code: 101, message: no app key was given)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture spans the cases, so without this the count of one ignored start at the end
        // would add up from case to case.
        log_->Clear();
        SimulatorSettings s = Quick();
        s.startup = c.outcome;
        AdSdk& sdk = Start(s).Sdk();
        std::vector<std::pair<uint64_t, std::string>> answers;
        // Stays true until both Initialize calls have returned; a handler run from within either
        // of them would fail its check.
        bool inCall = true;
        sdk.InitSucceeded().Add([&](const SdkConfiguration& conf) {
            EXPECT_FALSE(inCall);
            EXPECT_EQ(conf.TextForm(),
                      "SdkConfiguration(sdk: simulated 1.0, country: ZZ, test mode: on)");
            answers.push_back({Frame(), "ok"});
        });
        sdk.InitFailed().Add([&](const SdkError& e) {
            EXPECT_FALSE(inCall);
            answers.push_back({Frame(), e.TextForm()});
        });
        sdk.Initialize(c.key);
        sdk.Initialize(c.key);  // one start per run
        inCall = false;
        // Ten seconds, far past the one-second delay, so that silence means no answer at all and a
        // second answer would be noticed.
        Frames(40);
        if (c.frame)
            EXPECT_THAT(answers, ElementsAre(std::pair<uint64_t, std::string>(c.frame, c.answer)));
        else
            EXPECT_THAT(answers, IsEmpty());
        // An ignored request is counted too: two requests, one answer.
        EXPECT_EQ(sim_->StartRequests(), 2);
        EXPECT_EQ(log_->Count("[ads-sim] start requested again; ignored, the first start stands"),
                  1);
    }
}

// The second Load falls within the first one's 0.5 s. Both count as requests, but the first frame
// brings no event and the second frame brings a single "loaded".
TEST_F(AdSimulatorTest, LoadsEndInLoadedOrLoadFailedAndAnOverlappingLoadIsIgnored) {
    AdSimulator& sim = Start();
    InterstitialAd ad(sim.Sdk(), "int0000000000001");
    std::vector<std::string> events;
    ad.Loaded().Add([&](const AdInfo& i) { events.push_back("loaded " + i.TextForm()); });
    ad.LoadFailed().Add([&](const AdError& e) { events.push_back("failed " + e.TextForm()); });
    ad.Load();
    ad.Load();
    EXPECT_FALSE(ad.IsReady());
    Frames(1);
    EXPECT_THAT(events, IsEmpty());
    Frames(1);
    EXPECT_TRUE(ad.IsReady());
    EXPECT_EQ(sim.LoadRequests(AdFormat::Interstitial), 2);

    // Changes the running simulator's settings; the load that follows takes the new outcome.
    sim.Settings().interstitial.loadFails = true;
    ad.Load();
    Frames(2);
    EXPECT_THAT(events,
                ElementsAre("loaded AdInfo(unit: int0000000000001, format: interstitial, network: "
                            "simulated)",
                            "failed AdError(code: 204, message: no fill (simulated), unit: "
                            "int0000000000001)"));
}

// A banner asked to show holds its strip from the request, so the UI that keeps clear of it
// moves once, then, and not again when the ad arrives; a failed load or a hide gives it back.
TEST_F(AdSimulatorTest, ABannerHoldsItsStripWhileItLoadsAndGivesItBackOnFailureOrHide) {
    AdSimulator& sim = Start();
    // The strip is 7% of the screen's height, rounded: a height of 640 gives 44.8, so 45.
    const float strip = std::round(engine_->Screen().height * 0.07f);
    auto covered = [&] { return engine_->Screen().coveredBottom; };
    struct Case {
        const char* what;
        bool fails, hideWhileLoading;
        float whileLoading, afterLoad;
    };
    // The strip is held during a load that is going to fail as well, since the outcome is not
    // known yet. Hiding straight after the request gives it up before the first check.
    for (const Case& c :
         {Case{"loads", false, false, strip, strip}, Case{"fails", true, false, strip, 0.f},
          Case{"hidden while loading", false, true, 0.f, 0.f}}) {
        SCOPED_TRACE(c.what);
        sim.Settings().banner.loadFails = c.fails;
        BannerAd banner(sim.Sdk(), "bnr0000000000001", {BannerPosition::BottomCenter});
        banner.Load();
        if (c.hideWhileLoading) banner.Hide();
        // 0.25 s into a load of 0.5 s; the two further frames below reach 0.75 s, past its end.
        Frames(1);
        EXPECT_TRUE(sim.DisplayedBanners().empty()) << "still loading";
        EXPECT_NEAR(covered(), c.whileLoading, 0.5f);
        Frames(2);
        EXPECT_EQ(sim.DisplayedBanners().size(), c.afterLoad > 0 ? 1u : 0u);
        EXPECT_NEAR(covered(), c.afterLoad, 0.5f);
        // Ends the case with nothing covered, so the next one starts from zero.
        banner.Hide();
        Frames(1);
        EXPECT_EQ(covered(), 0.f);
    }
}

// Refused shows have no side effects: they are not counted as showings and do not use up the
// loaded ad.
TEST_F(AdSimulatorTest, OnlyALoadedAdShowsAndOnlyOneAtATime) {
    AdSimulator& sim = Start();
    InterstitialAd inter(sim.Sdk(), "int0000000000001");
    RewardedAd rewarded(sim.Sdk(), "rwd0000000000001");
    inter.Show();
    EXPECT_FALSE(sim.Showing());
    EXPECT_EQ(log_->Count("[ads-sim] interstitial int0000000000001: show ignored, no ad is loaded"),
              1);
    LoadAndWait(inter);
    LoadAndWait(rewarded);
    inter.Show();
    EXPECT_THAT(sim.Showing(), Optional(AdFormat::Interstitial));
    EXPECT_FALSE(inter.IsReady()) << "a shown ad is used up";
    EXPECT_FALSE(rewarded.IsReady()) << "no second full-screen ad while one is up";
    rewarded.Show();
    EXPECT_EQ(sim.Showings(AdFormat::Rewarded), 0);
    // Eight frames are the 2 s countdown. The rewarded ad is ready again afterwards without
    // another load, because its refused show left it loaded.
    Frames(8);
    EXPECT_FALSE(sim.Showing());
    EXPECT_TRUE(rewarded.IsReady());
}

// Pacing: nothing in the first seconds of a session, then a gap after each interstitial. A
// paced interstitial reads as not ready and a show is refused; each reason is logged once.
TEST_F(AdSimulatorTest, InterstitialsArePacedAndTheReasonIsLoggedOnce) {
    SimulatorSettings settings = Quick();
    settings.interstitialFirstAfterSeconds = 3;
    settings.interstitialMinSecondsBetween = 5;
    AdSimulator& sim = Start(settings);
    InterstitialAd inter(sim.Sdk(), "int0000000000001");
    RewardedAd rewarded(sim.Sdk(), "rwd0000000000001");
    inter.Load();
    rewarded.Load();
    Frames(3);  // 0.75 s: both loaded
    EXPECT_TRUE(rewarded.IsReady()) << "rewarded ads are the player's choice: never paced";
    // Asks repeatedly, through both IsReady and Show, to prove that the reason is written once and
    // not once per question.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(inter.IsReady());
        inter.Show();
    }
    EXPECT_FALSE(sim.Showing());
    EXPECT_EQ(log_->Count("paced: no interstitial in the first 3 s of a session"), 1);

    // Frame 13, just past the 3 s limit. The ad loaded at the start is still there: pacing holds
    // back the showing, not the load.
    Frames(10);  // 3.25 s
    ASSERT_TRUE(inter.IsReady());
    inter.Show();
    EXPECT_THAT(sim.Showing(), Optional(AdFormat::Interstitial));
    Frames(9);  // closed by itself after 2 s; loaded again
    inter.Load();
    Frames(3);  // 6.25 s, 3 s after the showing
    EXPECT_FALSE(inter.IsReady());
    inter.Show();
    EXPECT_EQ(sim.Showings(AdFormat::Interstitial), 1);
    EXPECT_EQ(log_->Count("paced: at least 5 s between two interstitials"), 1);
    // The gap runs from the opening of the last showing at 3.25 s. Counted from its close at 5.25
    // s it would last until 10.25 s, and the ad would not be ready here.
    Frames(8);  // 8.25 s: 5 s after it
    EXPECT_TRUE(inter.IsReady());
    inter.Show();
    EXPECT_EQ(sim.Showings(AdFormat::Interstitial), 2);
}

// With no one to press the close control, a full showing ends after 2 s, in frame 8, with the
// reward before the close. The early close comes halfway, in frame 4, and brings no reward.
TEST_F(AdSimulatorTest, AShowingCountsDownThenRewardsAndClosesByItselfWithoutAWindow) {
    struct Case {
        AdFormat format;
        RewardOutcome outcome;
        std::vector<std::string> events;  // with the frame after the show
    };
    const Case cases[] = {
        {AdFormat::Interstitial, RewardOutcome::Reward, {"8 closed"}},
        {AdFormat::Rewarded,
         RewardOutcome::Reward,
         {"8 rewarded Reward(label: reward, amount: 1)", "8 closed"}},
        {AdFormat::Rewarded, RewardOutcome::ClosedEarly, {"4 closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << AdFormatName(c.format) << " " << int(c.outcome));
        SimulatorSettings s = Quick();
        s.rewardOutcome = c.outcome;
        AdSimulator& sim = Start(s);
        InterstitialAd inter(sim.Sdk(), "int0000000000001");
        RewardedAd rew(sim.Sdk(), "rwd0000000000001");
        std::vector<std::string> events;
        uint64_t shown = 0;
        // Captures the frame of the show by reference, because the handlers are added before that
        // frame is known.
        auto closed = [&](const AdInfo&) {
            events.push_back(std::to_string(Frame() - shown) + " closed");
        };
        inter.Closed().Add(closed);
        rew.Closed().Add(closed);
        rew.Rewarded().Add([&](const AdInfo&, const Reward& r) {
            events.push_back(std::to_string(Frame() - shown) + " rewarded " + r.TextForm());
        });
        if (c.format == AdFormat::Interstitial) {
            LoadAndWait(inter);
            shown = Frame();
            inter.Show();
        } else {
            LoadAndWait(rew);
            shown = Frame();
            rew.Show();
        }
        // Four frames more than the longest case needs, so a repeated close or a late reward would
        // show up in the list.
        Frames(12);
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(sim.Showing());
    }
}

// A removal counts at once, even for a handler still due in the running Emit; an added handler
// waits for the next one. So Emit(1) calls "first", skips "second" and reaches "third", and
// Emit(2) calls "third" and then "added".
TEST(AdSdkEvent, HandlersChangedWhileItRunsTakeEffectAtOnce) {
    Event<int> e;
    std::vector<std::string> calls;
    // Declared ahead of the handlers, since the first one captures both ids by reference and reads
    // them when it runs.
    Event<int>::Id first = 0, second = 0;
    first = e.Add([&](int) {
        calls.push_back("first");
        // The handler removes itself and then goes on using its captures, so the event must keep a
        // running handler alive until it returns.
        e.Remove(first);
        e.Remove(second);
        e.Add([&](int) { calls.push_back("added"); });
    });
    second = e.Add([&](int) { calls.push_back("second"); });
    e.Add([&](int v) { calls.push_back("third " + std::to_string(v)); });
    e.Emit(1);
    e.Emit(2);
    EXPECT_THAT(calls, ElementsAre("first", "third 1", "third 2", "added"));
    // An empty handler is refused with id 0, and removing an id a second time reports false.
    EXPECT_EQ(e.Add(nullptr), 0u);
    EXPECT_FALSE(e.Remove(first));
}

// Ad objects are held by pointer here so that the test picks the moment each one dies.
TEST_F(AdSimulatorTest, AnAdObjectGoneWhileShownLoadingOrInItsOwnEventIsDroppedCleanly) {
    AdSimulator& sim = Start(Quick(), true);
    auto shown = std::make_unique<InterstitialAd>(sim.Sdk(), "int0000000000001");
    LoadAndWait(*shown);
    shown->Show();
    EXPECT_TRUE(input_->PointerBlocked());
    // Destroying the object ends its showing and frees the pointer at once, with no frame in
    // between.
    shown.reset();
    EXPECT_FALSE(sim.Showing());
    EXPECT_FALSE(input_->PointerBlocked());

    auto loading = std::make_unique<RewardedAd>(sim.Sdk(), "rwd0000000000001");
    int loaded = 0;
    loading->Loaded().Add([&](const AdInfo&) { ++loaded; });
    loading->Load();
    loading.reset();
    // One second, twice the load time, so a load that had outlived its object would have reported
    // by now.
    Frames(4);
    EXPECT_EQ(loaded, 0);

    // A handler that frees its own ad object while the event runs.
    auto self = std::make_unique<InterstitialAd>(sim.Sdk(), "int0000000000002");
    int after = 0;
    // Destroys the ad, and with it the owner of the event being emitted. The next handler must
    // still run and still be able to read its info.
    self->Loaded().Add([&](const AdInfo&) { self.reset(); });
    self->Loaded().Add([&](const AdInfo& info) { after += info.adUnitId == "int0000000000002"; });
    self->Load();
    Frames(2);
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(after, 1) << "the event finishes on its own copy";
    // The ads made above have all left the simulator's list, whichever way they went.
    EXPECT_THAT(sim.Units(), IsEmpty());
}

TEST_F(AdSimulatorTest, AnAdObjectOutlivingItsEngineDoesNothing) {
    Start();
    auto banner = std::make_unique<BannerAd>(sim_->Sdk(), "bnr0000000000001", BannerConfig{});
    // From here the simulator pointer dangles, so the test touches only the banner, which must
    // notice for itself that the service is gone. Its destructor also runs after the engine's.
    engine_.reset();
    banner->Load();
    banner->Hide();
    EXPECT_EQ(
        log_->Count("[ads-sim] banner bnr0000000000001: load ignored, the ad service is gone"), 1);
    EXPECT_EQ(
        log_->Count("[ads-sim] banner bnr0000000000001: hide ignored, the ad service is gone"), 1);
}

TEST_F(AdSimulatorTest, AShownAdKeepsThePointerFromTheGameUntilItsCloseControlIsPressed) {
    SimulatorSettings s = Quick();
    // Long enough that the countdown cannot end the showing within these few frames; only the
    // close control can.
    s.interstitialCountdownSeconds = 100;
    AdSimulator& sim = Start(s, true);
    InterstitialAd ad(sim.Sdk(), "int0000000000001");
    int closed = 0;
    ad.Closed().Add([&](const AdInfo&) { ++closed; });
    LoadAndWait(ad);
    ad.Show();

    Click({100, 100});  // on the ad, away from its close control
    // Steps to the press, and the next single step to the release. The game's input must report
    // neither while the ad is up.
    Frames(1);
    EXPECT_FALSE(input_->MouseWentDown());
    EXPECT_FALSE(input_->MouseHeld());
    Frames(1);
    EXPECT_FALSE(input_->MouseWentUp());
    EXPECT_TRUE(sim.Showing());

    ASSERT_TRUE(sim.CloseControl());
    // Copied while the ad is still up, after the check that there is a control at all; the click
    // goes to its centre.
    Rect close = *sim.CloseControl();
    Click({close.x + close.w / 2, close.y + close.h / 2});
    Frames(1);
    EXPECT_TRUE(sim.Showing()) << "a control acts on release";
    Frames(1);
    EXPECT_FALSE(sim.Showing());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(input_->MouseWentUp()) << "the press that closed the ad stays the ad's";
    EXPECT_FALSE(input_->PointerBlocked());

    // The same point that the ad kept to itself before. Only the press frame is stepped, which is
    // enough to see the game receive it.
    Click({100, 100});
    Frames(1);
    EXPECT_TRUE(input_->MouseWentDown()) << "the game has the pointer back";
}

// A surface pixel as 0xRRGGBB.
uint32_t Rgb(SDL_Surface* s, int x, int y) {
    // The pitch is in bytes, so a quarter of it is the row length in 32-bit pixels, padding
    // included. With a pitch of 1440, the pixel at 4, 636 is number 636 * 360 + 4 = 228964. The
    // mask drops the top byte. Surfaces with other pixel sizes must be converted first.
    return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] & 0xffffff;
}

TEST_F(AdSimulatorTest, DrawsTheBannerStripAndThePanelOverTheGame) {
    // The scene below names a Camera, so its kind has to be registered before the scene is loaded.
    RegisterRenderComponents();
    AdSimulator& sim = Start();
    RendererConfig rc;
    rc.width = 360;
    rc.height = 640;
    auto made = Renderer::Create(*engine_, rc);
    // Copied before the value is moved out, so that a failed creation can be reported by the
    // assertion.
    const std::string error = made.error();
    auto created = made ? std::move(made).value() : nullptr;
    ASSERT_TRUE(created) << error;
    Renderer* renderer = static_cast<Renderer*>(engine_->AddModule(std::move(created)));
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // engine reads the file. The white background makes anything drawn over it stand out.
    std::ofstream(dir_ / "scene.json")
        << R"({"objects": [{"name": "Cam", "components": [{"component": "Camera",
              "fields": {"backgroundColor": "#ffffff"}}]}]})";
    ASSERT_TRUE(engine_->LoadScene((dir_ / "scene.json").string()).ok());
    const int w = 360, h = 640;
    auto frame = [&] {
        // Capturing costs a frame. The single frames stepped before a capture therefore add up
        // with this one to the two that a load takes.
        Frames(1);
        // What the player sees: the service's views over the game included.
        SurfacePtr s = renderer->Capture(1, true, /*includeOthersViews=*/true);
        EXPECT_TRUE(s);
        return s;
    };
    constexpr uint32_t kWhite = 0xffffff, kStrip = 0xf2c94c;

    BannerAd bottom(sim.Sdk(), "bnr0000000000001", {BannerPosition::BottomCenter});
    bottom.Load();
    Frames(1);
    SurfacePtr s = frame();
    // At 640 high the strip is 45 rows, 595 to 639 at the bottom, so row 636 lies in it while rows
    // 4 and 320 stay white.
    EXPECT_EQ(Rgb(s.get(), 4, h - 4), kStrip);
    EXPECT_EQ(Rgb(s.get(), 4, 4), kWhite);
    EXPECT_EQ(Rgb(s.get(), 4, h / 2), kWhite);
    // The game's own pictures (the gallery JPEG, the P key's PNG) leave the service's views
    // out; the screen's covered edge says where the banner is.
    SurfacePtr game = renderer->Capture(1, true);
    ASSERT_TRUE(game);
    EXPECT_EQ(Rgb(game.get(), 4, h - 4), kWhite);
    EXPECT_TRUE(renderer->SavePng((dir_ / "game.png").string()));
    SurfacePtr saved(IMG_Load((dir_ / "game.png").string().c_str()));
    ASSERT_TRUE(saved);
    // A PNG may load in a format without four bytes per pixel, which Rgb() could not read.
    SurfacePtr argb(SDL_ConvertSurfaceFormat(saved.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    EXPECT_EQ(Rgb(argb.get(), 4, h - 4), kWhite);
    EXPECT_NEAR(engine_->Screen().coveredBottom, std::round(h * 0.07f), 0.5f);
    bottom.Hide();
    // The covered edge is given back within Hide itself; the picture needs another frame to
    // follow.
    EXPECT_EQ(engine_->Screen().coveredBottom, 0.f);
    s = frame();
    EXPECT_EQ(Rgb(s.get(), 4, h - 4), kWhite);

    BannerAd top(sim.Sdk(), "bnr0000000000002", {BannerPosition::TopCenter});
    top.Load();
    Frames(1);
    s = frame();
    EXPECT_EQ(Rgb(s.get(), 4, 4), kStrip);

    InterstitialAd ad(sim.Sdk(), "int0000000000001");
    LoadAndWait(ad);
    ad.Show();
    s = frame();
    // Column 4 lies beside the panel, on the dimmed game. Column 32, which is 8% of 360 cut to 28
    // plus 4, lies on the panel.
    uint32_t dimmed = Rgb(s.get(), 4, h / 2);
    EXPECT_LT(dimmed & 0xff, 0x60u) << "the game is covered";
    EXPECT_EQ(Rgb(s.get(), int(w * 0.08f) + 4, h / 2), 0xecece4u) << "the panel";
    Rect close = *sim.CloseControl();
    // The control's rectangle is in screen units and the surface in picture pixels, hence the
    // conversion. Two units in from the corner keeps the sample off the edge.
    Vec2 corner = engine_->Screen().ScreenToPicture({close.x + 2, close.y + 2, 0});
    EXPECT_EQ(Rgb(s.get(), int(corner.x), int(corner.y)), 0x2d2d2du) << "the close control";
    Frames(8);  // closed by itself
    s = frame();
    EXPECT_EQ(Rgb(s.get(), 4, h / 2), kWhite);
}

}  // namespace
