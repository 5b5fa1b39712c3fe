// AdManager's creation, the SDK start under the 30-second time-out, the set-up of the ad
// objects one per frame and the delayed loads.
#include "game/ads/ad_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads_fixture.h"

using namespace platform;
using platform::ads::BannerPosition;
using platform::ads::StartupOutcome;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace ads_test {
namespace {

using AdManagerStartup = AdsFixture;

// Follows a whole start-up at 0.25 s a frame: the answer in frame 2, the three ad objects in
// frames 3, 4 and 5, the end of the set-up in frame 7, and only then the banner.
TEST_F(AdManagerStartup, QuickSuccessSetsUpOneObjectPerFrameThenShowsTheBanner) {
    Start(Quick());
    // Answered at 0.5 s: frame 2 at 0.25 s a frame.
    Frames(2);
    ASSERT_EQ(Count("[AdManager] Vantor 초기화 성공: "), 1);
    uint64_t success = FramesOf("[AdManager] Vantor 초기화 성공: ")[0];
    EXPECT_EQ(success, 2u);
    // The frame that brings the answer makes no ad object yet; the first one comes a frame later.
    EXPECT_THAT(sim->Units(), IsEmpty());
    for (size_t made = 1; made <= 3; ++made) {
        Frames(1);
        EXPECT_EQ(sim->Units().size(), made) << "one ad object per frame";
    }
    Frames(8);

    std::vector<std::string> order;
    // Keeps only the lines whose order is fixed here. The delayed interstitial and rewarded loads
    // are left out and counted further down.
    for (auto& l : frames->lines)
        for (const char* p : {"[AdManager] 비동기 초기화 시작", "[ads-sim] integration check",
                              "[ads-sim] start requested", "[AdManager] Vantor",
                              "[AdManager] 광고 객체", "[AdManager] 배너 광고 표시 요청"})
            if (l.text.starts_with(p)) order.push_back(l.text);
    EXPECT_THAT(
        order,
        ElementsAre("[AdManager] 비동기 초기화 시작...", StartsWith("[ads-sim] integration check"),
                    StartsWith("[ads-sim] start requested (app key of 9 characters, no user id)"),
                    "[AdManager] Vantor SDK 초기화 시작",
                    "[AdManager] Vantor 초기화 성공: SdkConfiguration(sdk: simulated 1.0, "
                    "country: ZZ, test mode: on)",
                    "[AdManager] 광고 객체 설정 시작...",
                    "[AdManager] 광고 객체 생성 완료 및 광고 로드 시작 (배너 위치: Bottom)",
                    "[AdManager] Vantor 초기화 완료 - 배너 광고 표시",
                    "[AdManager] 배너 광고 표시 요청"));
    // The banner waits for the end of the set-up, five frames after the answer, not just for its
    // own object.
    EXPECT_GE(FramesOf("[AdManager] 배너 광고 표시 요청")[0], success + 5);
    EXPECT_EQ(sim->LoadRequests(AdFormat::Banner), 1);
    EXPECT_THAT(sim->DisplayedBanners(), ElementsAre(BannerPosition::BottomCenter));
    EXPECT_THAT(With("[AdManager] 배너 광고 로드 완료: "),
                ElementsAre("[AdManager] 배너 광고 로드 완료: AdInfo(unit: bnr0000000000001, "
                            "format: banner, network: simulated)"));
    EXPECT_EQ(Count("[AdManager] 전면 광고 로드 요청"), 1);
    EXPECT_EQ(Count("[AdManager] 리워드 광고 로드 요청"), 1);
    EXPECT_THAT(Errors(), IsEmpty());

    // The SDK gets the whole key, while the log may tell no more than its length.
    EXPECT_EQ(sim->ReceivedAppKey(), kAppKey);
    for (auto& l : frames->lines)
        EXPECT_EQ(l.text.find(kAppKey), std::string::npos) << "the key leaked: " << l.text;
}

// Besides the position, this fixes the order of the ad objects, on which the other tests rely when
// they index Units(): 0 banner, 1 interstitial, 2 rewarded.
TEST_F(AdManagerStartup, BannerPositionGivesTheBannerConfigurationAndTheFinalLine) {
    struct Case {
        const char* fields;
        BannerPosition position;
        const char* name;
    };
    for (const Case& c : {Case{"", BannerPosition::BottomCenter, "Bottom"},
                          Case{R"(, "bannerPosition": "Top")", BannerPosition::TopCenter, "Top"}}) {
        SCOPED_TRACE(c.name);
        // The recorded lines outlast a new Start, so without this the second case would count the
        // first one's lines too.
        frames->lines.clear();
        Start(Quick(), ManagerScene(c.fields));
        Until(3);
        ASSERT_EQ(sim->Units().size(), 3u);
        EXPECT_EQ(sim->Units()[0].format, AdFormat::Banner);
        EXPECT_EQ(sim->Units()[0].position, c.position);
        EXPECT_EQ(sim->Units()[1].adUnitId, "int0000000000001");
        EXPECT_EQ(sim->Units()[2].adUnitId, "rwd0000000000001");
        EXPECT_THAT(sim->DisplayedBanners(), ElementsAre(c.position));
        EXPECT_EQ(
            Count(std::string("[AdManager] 광고 객체 생성 완료 및 광고 로드 시작 (배너 위치: ") +
                  c.name + ")"),
            1);
    }
}

// The time-out ends only the wait. The start-up handlers stay subscribed, so a success after 31 s
// still makes the ad objects and loads the interstitial and rewarded ads, but the banner, which
// the wait would have asked for, is left out.
TEST_F(AdManagerStartup, LateSuccessTimesOutAtThirtySecondsThenSetsUpWithoutTheBanner) {
    SimulatorSettings s = Quick();
    s.startupSeconds = 31;
    Start(s);
    Until(40);
    EXPECT_THAT(Errors(), ElementsAre("[AdManager] Vantor 초기화 타임아웃 (30초)"));
    // 30 s at 0.25 s a frame is frame 120, and the answer at 31 s comes in frame 124.
    EXPECT_THAT(FramesOf("[AdManager] Vantor 초기화 타임아웃"), ElementsAre(120u));  // 30 s
    EXPECT_THAT(FramesOf("[AdManager] Vantor 초기화 성공: "), ElementsAre(124u));    // 31 s
    EXPECT_EQ(sim->Units().size(), 3u);
    EXPECT_EQ(Count("[AdManager] 전면 광고 로드 완료: "), 1);
    EXPECT_EQ(Count("[AdManager] 리워드 광고 로드 완료: "), 1);
    // The wait logs this line when it finds the set-up finished in time. It gave up in frame 120,
    // so the line must not appear later.
    EXPECT_EQ(Count("[AdManager] Vantor 초기화 완료"), 0);
    EXPECT_EQ(Count("[AdManager] 배너 광고 표시 요청"), 0);
    EXPECT_EQ(sim->LoadRequests(AdFormat::Banner), 0);
    EXPECT_THAT(sim->DisplayedBanners(), IsEmpty());
}

// A failure doesn't cut the wait short: the error is logged in frame 2, and the time-out still
// follows in frame 120.
TEST_F(AdManagerStartup, FailureIsLoggedAtOnceAndTheTimeOutThirtySecondsLater) {
    SimulatorSettings s = Quick();
    s.startup = StartupOutcome::Failure;
    Start(s);
    Until(35);
    EXPECT_THAT(
        Errors(),
        ElementsAre("[AdManager] Vantor 초기화 실패: SdkError(code: 102, message: simulated "
                    "start-up failure)",
                    "[AdManager] Vantor 초기화 타임아웃 (30초)"));
    EXPECT_THAT(FramesOf("[AdManager] Vantor 초기화 실패: "), ElementsAre(2u));
    EXPECT_THAT(FramesOf("[AdManager] Vantor 초기화 타임아웃"), ElementsAre(120u));
    // A failure ends the start-up for good, so both handlers go, whereas after a time-out they
    // stay.
    EXPECT_EQ(sim->Sdk().InitSucceeded().Count(), 0u) << "both start-up handlers unsubscribed";
    EXPECT_EQ(sim->Sdk().InitFailed().Count(), 0u);
    EXPECT_THAT(sim->Units(), IsEmpty());

    // Without ad objects the show requests find nothing to show or load.
    log->Clear();
    // Starts as true, so the false checked below can only have come from the callback.
    bool rewarded = true;
    int calls = 0;
    Ads().ShowBanner();
    Ads().ShowInterstitial();
    Ads().ShowReward([&](bool r) { rewarded = r, ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(rewarded);
    // Two seconds on from 35 s, well past the 0.5 s after which a load would have been requested.
    Until(37);
    // ShowBanner adds no line, and the two warnings promise a load that can't follow, as there is
    // no object to load.
    EXPECT_THAT(log->Messages(), ElementsAre("[AdManager] 전면 광고 준비 안됨 - 다시 로드 시도",
                                             "[AdManager] 리워드 광고 준비 안됨 - 다시 로드 시도"));
}

// With no answer at all the manager logs one error and doesn't ask the SDK again.
TEST_F(AdManagerStartup, SilenceTimesOutOnceAndNothingIsRetried) {
    SimulatorSettings s = Quick();
    s.startup = StartupOutcome::Silence;
    Start(s);
    // Three times the time-out, so a repeated wait or a second start request would have shown
    // itself.
    Until(90);
    EXPECT_THAT(Errors(), ElementsAre("[AdManager] Vantor 초기화 타임아웃 (30초)"));
    EXPECT_EQ(sim->StartRequests(), 1);
    // This is what lets a late success still set up the ads.
    EXPECT_EQ(sim->Sdk().InitSucceeded().Count(), 1u) << "the handlers stay after a time-out";
}

// Routines resume in the order they were started, so the wait tests before the set-up steps
// of the same frame. The set-up finishing before the wait's test that first finds 30 s counts
// as in time, since that test looks at isInitialized first; finishing after it is too late.
TEST_F(AdManagerStartup, TheTestThatReachesThirtySecondsLooksAtTheSetUpFirst) {
    struct Case {
        double answerAt;
        bool inTime;
    };
    // At 0.5 s a frame an answer at 27.0 s comes in frame 54 and the set-up ends in frame 59, so
    // the test in frame 60 finds it done. An answer at 27.5 s comes in frame 55 and the set-up
    // ends in frame 60, just after that frame's test has given up.
    for (const Case& c : {Case{27.0, true}, Case{27.5, false}}) {
        SCOPED_TRACE(c.answerAt);
        frames->lines.clear();
        SimulatorSettings s = Quick();
        s.startupSeconds = c.answerAt;
        // The last argument is the frame step: 0.5 s here instead of the usual 0.25 s.
        Start(s, ManagerScene(), 0.5);
        Until(31);
        // Elapsed reaches 30.0 in frame 60; the set-up takes the answer's frame and five more.
        EXPECT_THAT(FramesOf("[AdManager] 광고 객체 생성 완료"),
                    ElementsAre(static_cast<uint64_t>(c.answerAt / 0.5) + 5));
        if (c.inTime) {
            // The set-up ends in frame 59, but that frame's test had already run, so the wait
            // notices it one frame later.
            EXPECT_THAT(FramesOf("[AdManager] Vantor 초기화 완료 - 배너 광고 표시"),
                        ElementsAre(60u));
            EXPECT_EQ(Count("[AdManager] Vantor 초기화 타임아웃"), 0);
        } else {
            EXPECT_THAT(FramesOf("[AdManager] Vantor 초기화 타임아웃"), ElementsAre(60u));
            EXPECT_EQ(Count("[AdManager] Vantor 초기화 완료"), 0);
        }
    }
}

// A manager added by code has no scene values, so its key, ad-unit ids and banner position come
// from settings/ads.json. A file that is absent or unusable gives one report line, and the
// start-up then goes on without a key and fails.
TEST_F(AdManagerStartup, OnDemandManagerTakesItsValuesFromTheSettingsFile) {
    struct Case {
        const char* name;
        const char* file;    // none: no file
        const char* key;     // what reaches the SDK
        const char* report;  // the manager's line about the file; {} stands for its path
    };
    const Case cases[] = {
        {"good file",
         R"({"vantorAppKey": "0123abcde", "bannerAdUnitId": "fileban000000001",
             "interstitialAdUnitId": "fileint000000001", "rewardedAdUnitId": "filerwd000000001",
             "bannerPosition": "Top"})",
         "0123abcde", nullptr},
        {"no file", nullptr, "",
         "[AdManager] no ad settings at {}; the app key and the ad-unit ids stay empty"},
        {"key of the wrong form", R"({"vantorAppKey": "NOT-A-KEY"})", "",
         "[AdManager] {}: \"vantorAppKey\": expected 9 lower-case hexadecimal digits"},
        {"not JSON", "{vantorAppKey", "",
         "[AdManager] {}: not a JSON object; the app key and the ad-unit ids stay empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's file; the "no file" case needs the folder to be gone.
        std::filesystem::remove_all(dir / "settings");
        if (c.file) {
            std::filesystem::create_directories(dir / "settings");
            std::ofstream(dir / "settings/ads.json") << c.file;
        }
        frames->lines.clear();
        // The scene holds no manager, so the one added below is the first and the singleton rule
        // leaves it in place.
        Start(Quick(), R"({"objects": [{"name": "Holder"}]})");
        // As Instance() makes it: added while the game runs, without scene values.
        engine->FindByPath("/Holder")->AddComponent<AdManager>();
        Until(3);
        EXPECT_EQ(sim->ReceivedAppKey(), c.key);
        std::vector<std::string> reports;
        // Picks the manager's lines that name the settings file; other messages don't matter here.
        for (auto& l : frames->lines)
            if (l.text.starts_with("[AdManager]") && l.text.find("ads.json") != std::string::npos)
                reports.push_back(l.text);
        // A good file is read without a word. Its values are checked on the ad objects instead,
        // and the rest of the loop is for the failing files.
        if (!c.report) {
            EXPECT_THAT(reports, IsEmpty());
            ASSERT_EQ(sim->Units().size(), 3u);
            EXPECT_EQ(sim->Units()[0].adUnitId, "fileban000000001");
            EXPECT_EQ(sim->Units()[0].position, BannerPosition::TopCenter);
            EXPECT_EQ(sim->Units()[1].adUnitId, "fileint000000001");
            EXPECT_EQ(sim->Units()[2].adUnitId, "filerwd000000001");
            continue;
        }
        std::string report = c.report;
        // Puts the real path in place of the two characters {}, since the test folder is known
        // only at run time.
        report.replace(report.find("{}"), 2, (dir / "settings/ads.json").string());
        EXPECT_THAT(reports, ElementsAre(report));
        // The SDK is still asked to start, and it is the SDK that refuses, with code 101.
        EXPECT_EQ(Count("[AdManager] Vantor 초기화 실패: SdkError(code: 101, message: no app key "
                        "was given)"),
                  1);
        // The report names the field and the expected form but must not repeat the rejected value.
        for (auto& l : frames->lines) EXPECT_EQ(l.text.find("NOT-A-KEY"), std::string::npos);
    }
}

// With a remove-ads button set, the panel button is shown exactly while ads are not removed.
// Without one, the manager leaves it as the scene has it.
TEST_F(AdManagerStartup, PanelButtonVisibilityFollowsTheSwitchOnlyWithARemoveAdsButton) {
    struct Case {
        bool removeButton;
        bool removeAds;
        bool panelBefore;
        bool panelAfter;
    };
    // Each starting state is the one that would expose a mistake: the first two cases must flip
    // the panel, and in the last two following the switch would flip it, as with ads removed and
    // the panel shown.
    for (const Case& c : {Case{true, false, false, true}, Case{true, true, true, false},
                          Case{false, true, true, true}, Case{false, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "button " << c.removeButton << ", removed "
                                        << c.removeAds << ", panel " << c.panelBefore);
        std::string fields = std::string(R"(, "adsPanelButton": "/Panel", "_isRemoveAds": )") +
                             (c.removeAds ? "true" : "false") +
                             (c.removeButton ? R"(, "removeAdsButton": "/RemoveAds")" : "");
        // The objects the fields refer to, placed ahead of the manager in the scene, hence the
        // trailing comma. RemoveAds exists in each case; only the reference to it comes and goes.
        std::string before = std::string(R"({"name": "RemoveAds"}, {"name": "Panel", "active": )") +
                             (c.panelBefore ? "true" : "false") + "},";
        Start(Quick(), ManagerScene(fields, before));
        // No frame has run yet: the visibility is settled while the scene starts.
        EXPECT_EQ(engine->FindByPath("/Panel")->ActiveSelf(), c.panelAfter);
    }
}

// The second manager's fields are chosen so that any work it did would show: with the switch on
// and both buttons set, it would hide the panel.
TEST_F(AdManagerStartup, ASecondManagerRemovedByTheSingletonRuleStartsNothing) {
    std::string scene = R"({"objects": [{"name": "Panel"}, {"name": "RemoveAds"},
        {"name": "Ads", "components": [{"component": "AdManager", "fields": {"vantorAppKey": "a1b2c3d4e"}}]},
        {"name": "Ads2", "components": [{"component": "AdManager", "fields": {"vantorAppKey": "a1b2c3d4e",
            "removeAdsButton": "/RemoveAds", "adsPanelButton": "/Panel", "_isRemoveAds": true}}]}]})";
    Start(Quick(), scene);
    EXPECT_EQ(engine->FindByPath("/Ads2"), nullptr);
    EXPECT_THAT(
        Lines(LogLevel::Warning),
        ElementsAre("[Singleton] Another instance of AdManager already exists. Destroying Ads2"));
    EXPECT_TRUE(engine->FindByPath("/Panel")->ActiveSelf()) << "the removed one left it alone";
    EXPECT_EQ(Count("[AdManager] 비동기 초기화 시작..."), 1);
    EXPECT_EQ(sim->StartRequests(), 1);
    // One subscription, so the second manager didn't leave a handler behind that would make the ad
    // objects twice.
    EXPECT_EQ(sim->Sdk().InitSucceeded().Count(), 1u);
    Until(3);
    EXPECT_EQ(sim->Units().size(), 3u);
    EXPECT_EQ(Count("[AdManager] Vantor 초기화 성공: "), 1);
}

// The banner's strip is kept free from the manager's creation, so the UI that keeps clear of
// it is laid out once, before the first frame, and does not move when the banner arrives; it
// is given back whenever no banner will come.
TEST_F(AdManagerStartup, TheBannerStripIsKeptFromTheStartUntilNoBannerWillCome) {
    struct Case {
        const char* what;
        SimulatorSettings settings;
        std::string fields;
        double until;
        bool keptAtStart, keptAtEnd;
    };
    SimulatorSettings fails = Quick(), silent = Quick(), startupFails = Quick();
    fails.banner.loadFails = true;
    silent.startup = StartupOutcome::Silence;
    startupFails.startup = StartupOutcome::Failure;
    const Case cases[] = {
        {"the banner shows", Quick(), "", 5, true, true},
        {"ads removed", Quick(), R"(, "_isRemoveAds": true)", 5, false, false},
        {"the banner fails to load", fails, "", 5, true, false},
        {"the start-up fails", startupFails, "", 5, true, false},
        {"the start-up times out", silent, "", 31, true, false},
        {"at the top", Quick(), R"(, "bannerPosition": "Top")", 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.settings, ManagerScene(c.fields));
        const bool top = c.fields.find("Top") != std::string::npos;
        // Reads the screen afresh at each call and also asks that the opposite edge be free, so a
        // strip kept on the wrong side fails.
        auto kept = [&] {
            const auto& screen = engine->Screen();
            return (top ? screen.coveredTop : screen.coveredBottom) > 0 &&
                   (top ? screen.coveredBottom : screen.coveredTop) == 0;
        };
        // Taken before the first frame, to compare with the height once the banner is there.
        const float strip = top ? engine->Screen().coveredTop : engine->Screen().coveredBottom;
        EXPECT_EQ(kept(), c.keptAtStart) << "before the first frame";
        Until(c.until);
        EXPECT_EQ(kept(), c.keptAtEnd);
        if (c.keptAtEnd) {
            EXPECT_EQ(sim->DisplayedBanners().size(), 1u);
            // Equal to the last bit on purpose: any change in height would make the UI lay itself
            // out again.
            EXPECT_EQ(top ? engine->Screen().coveredTop : engine->Screen().coveredBottom, strip)
                << "the banner takes the strip kept for it";
            // Checked without running a frame, so the strip is freed within the call.
            Ads().HideBanner();
            EXPECT_FALSE(kept()) << "a hidden banner gives it back";
        }
    }
}

// A failed load, unlike a close or a not-ready request, schedules no new one.
TEST_F(AdManagerStartup, FailedLoadsAreLoggedAndNotRetried) {
    SimulatorSettings s = Quick();
    s.banner.loadFails = s.interstitial.loadFails = s.rewarded.loadFails = true;
    Start(s);
    // Long past the 0.5 s load delay, so a retry would have raised the counts below.
    Until(15);
    EXPECT_THAT(
        Errors(),
        ElementsAre("[AdManager] 배너 광고 로드 실패: AdError(code: 204, message: no fill "
                    "(simulated), unit: bnr0000000000001)",
                    "[AdManager] 전면 광고 로드 실패: AdError(code: 204, message: no fill "
                    "(simulated), unit: int0000000000001)",
                    "[AdManager] 리워드 광고 로드 실패: AdError(code: 204, message: no fill "
                    "(simulated), unit: rwd0000000000001)"));
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded})
        EXPECT_EQ(sim->LoadRequests(f), 1) << AdFormatName(f);
}

// Requests aren't merged: three calls while the ad is loading give three loads, which takes the
// count from 1 to 4.
TEST_F(AdManagerStartup, EachNotReadyRequestSchedulesItsOwnLoadHalfASecondLater) {
    SimulatorSettings s = Quick();
    s.interstitial.loadSeconds = 1000;  // never ready during the test
    Start(s);
    Until(3);
    ASSERT_EQ(sim->LoadRequests(AdFormat::Interstitial), 1);
    // The delay counts from this frame, so the loads are due two frames of 0.25 s later.
    uint64_t asked = Frame();
    for (int i = 0; i < 3; ++i) Ads().ShowInterstitial();
    EXPECT_EQ(Count("[AdManager] 전면 광고 준비 안됨 - 다시 로드 시도"), 3);
    Frames(1);
    EXPECT_EQ(sim->LoadRequests(AdFormat::Interstitial), 1);
    Frames(1);
    EXPECT_EQ(sim->LoadRequests(AdFormat::Interstitial), 4);
    std::vector<uint64_t> at = FramesOf("[AdManager] 전면 광고 로드 요청");
    // Frame 8 is the start-up load; the other three fall together in the frame where the 0.5 s are
    // up.
    EXPECT_THAT(at, ElementsAre(8u, asked + 2, asked + 2, asked + 2));
}

}  // namespace
}  // namespace ads_test
