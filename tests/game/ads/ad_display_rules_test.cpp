// AdManager's display rules: banner, interstitial (also once per round), rewarded ads and
// their callbacks, the ads-removed switch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "ads_fixture.h"
#include "game/ads/ad_manager.h"

using namespace platform;
using platform::ads::RewardOutcome;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;
using ::testing::StartsWith;

namespace ads_test {
namespace {

using AdDisplayRules = AdsFixture;

// Starts with a comma because ManagerScene takes it as extra fields to follow the manager's own in
// the scene's JSON.
constexpr const char* kRemoved = R"(, "_isRemoveAds": true)";

// The three cases share one rule: the answer false comes from inside ShowReward, and a new load
// follows 0.5 s later only if a rewarded ad object exists to load.
TEST_F(AdDisplayRules, ShowRewardWithoutAReadyAdAnswersFalseBeforeItReturns) {
    struct Case {
        const char* name;
        bool setUp;  // the ad objects exist (the rewarded one still loading)
        bool withCallback;
    };
    for (const Case& c : {Case{"before set-up", false, true}, Case{"loading", true, true},
                          Case{"loading, no callback", true, false}}) {
        SCOPED_TRACE(c.name);
        SimulatorSettings s = Quick();
        // Far longer than the test runs, so the rewarded ad stays in loading and can't turn ready
        // by itself.
        s.rewarded.loadSeconds = 1000;
        // Keeps the SDK's answer away, so at 3 s the manager still has no ad objects.
        if (!c.setUp) s.startupSeconds = 100;
        Start(s);
        Until(3);
        // The count before the request, so that the start-up load isn't taken for the one
        // ShowReward schedules.
        int loads = sim->LoadRequests(AdFormat::Rewarded);
        log->Clear();
        std::vector<bool> got;
        bool returned = false;
        std::function<void(bool)> callback;
        // Otherwise the std::function stays empty, and calling an empty one throws, so the manager
        // has to test it first.
        if (c.withCallback)
            callback = [&](bool r) {
                // `returned` turns true only after ShowReward is back, so a callback put off to a
                // later frame fails here.
                EXPECT_FALSE(returned) << "called back after ShowReward returned";
                got.push_back(r);
            };
        Ads().ShowReward(callback);
        returned = true;
        if (c.withCallback) {
            EXPECT_THAT(got, ElementsAre(false));
        }
        EXPECT_THAT(log->Messages(),
                    ElementsAre("[AdManager] 리워드 광고 준비 안됨 - 다시 로드 시도"));
        // A frame is 0.25 s: after the first one the 0.5 s delay is still running, and the second
        // one reaches it.
        Frames(1);
        EXPECT_EQ(sim->LoadRequests(AdFormat::Rewarded), loads);
        Frames(1);  // 0.5 s
        EXPECT_EQ(sim->LoadRequests(AdFormat::Rewarded), loads + (c.setUp ? 1 : 0));
        EXPECT_EQ(log->Count("[AdManager] 리워드 광고 로드 요청"), c.setUp ? 1 : 0);
        // Two more seconds, enough for a second answer to show up if the scheduled load were to
        // call the old callback again.
        Frames(8);
        EXPECT_LE(got.size(), 1u);
    }
}

// Each showing has its own callback. Two showings in a row prove that the second reward doesn't
// call the first caller again.
TEST_F(AdDisplayRules, ARewardReachesOnlyTheCallerOfItsOwnShowing) {
    Start(Quick());
    UntilReady();
    std::vector<bool> first, second;
    std::string lastLineAtCallback;
    log->Clear();
    frames->lines.clear();
    Ads().ShowReward([&](bool r) {
        // Takes the newest log line during the callback, which shows that the manager logs the
        // completed view before it tells the caller.
        first.push_back(r);
        lastLineAtCallback = log->Messages().back();
    });
    // Unlike the not-ready case, a ready ad gives no answer yet: the callback waits for the
    // reward.
    EXPECT_THAT(first, IsEmpty());
    EXPECT_THAT(sim->Showing(), Optional(AdFormat::Rewarded));
    EXPECT_EQ(log->Count("[AdManager] 리워드 광고 표시"), 1);
    Until(engine->Time().time + 2);  // the countdown; without a window it closes
    EXPECT_THAT(first, ElementsAre(true));
    EXPECT_EQ(lastLineAtCallback, "[AdManager] 리워드 광고 시청 완료 - 아이템 잠금 해제!");
    // The reward comes before the close, so the caller hears of it while the ad has not yet been
    // reported closed.
    EXPECT_THAT(With("[AdManager] 리워드 "),
                ElementsAre("[AdManager] 리워드 광고 표시",
                            "[AdManager] 리워드 수령: Reward(label: reward, amount: 1)",
                            "[AdManager] 리워드 광고 시청 완료 - 아이템 잠금 해제!",
                            "[AdManager] 리워드 광고 닫힘: AdInfo(unit: rwd0000000000001, format: "
                            "rewarded, network: simulated)"));

    // The close schedules the next load; its reward goes to the new caller alone.
    Until(engine->Time().time + 1);
    // Index 2 is the rewarded ad: the set-up makes banner, interstitial and rewarded in that
    // order. Without a ready ad the second ShowReward would answer false and prove nothing.
    ASSERT_TRUE(sim->Units()[2].ready);
    Ads().ShowReward([&](bool r) { second.push_back(r); });
    Until(engine->Time().time + 2);
    EXPECT_THAT(first, ElementsAre(true));
    EXPECT_THAT(second, ElementsAre(true));
    EXPECT_EQ(log->Count("[AdManager] 리워드 광고 시청 완료 - 아이템 잠금 해제!"), 2);
}

// Closing early is neither success nor failure for the caller: the callback gets no call at all,
// not even with false. Callers can't count on an answer to each ShowReward.
TEST_F(AdDisplayRules, AShowingClosedWithoutTheRewardCallsNothingAndLeavesNoHandler) {
    SimulatorSettings s = Quick();
    s.rewardOutcome = RewardOutcome::ClosedEarly;
    Start(s);
    UntilReady();
    int earlierCalls = 0;
    Ads().ShowReward([&](bool) { ++earlierCalls; });
    Until(engine->Time().time + 1);  // closed halfway through the countdown
    EXPECT_FALSE(sim->Showing());
    EXPECT_EQ(Count("[AdManager] 리워드 광고 닫힘: "), 1);
    EXPECT_EQ(Count("[AdManager] 리워드 수령: "), 0);
    EXPECT_EQ(earlierCalls, 0);

    // Changed on the running simulator, so the same manager goes through a second showing that
    // does pay out.
    sim->Settings().rewardOutcome = RewardOutcome::Reward;
    Until(engine->Time().time + 1);
    // Ready again, so a close without a reward schedules the next load too.
    ASSERT_TRUE(sim->Units()[2].ready);
    std::vector<bool> later;
    Ads().ShowReward([&](bool r) { later.push_back(r); });
    Until(engine->Time().time + 2);
    EXPECT_THAT(later, ElementsAre(true));
    // A handler left subscribed from the first showing would run on this second reward and raise
    // the count to 1.
    EXPECT_EQ(earlierCalls, 0) << "the earlier showing's handler outlived it";
    EXPECT_EQ(Count("[AdManager] 리워드 광고 시청 완료 - 아이템 잠금 해제!"), 1);
}

// With no rewarded ad ready the call turns to the interstitial, and the callback runs before the
// call returns, whether the interstitial was shown or skipped.
TEST_F(AdDisplayRules, RewardedOrInterstitialFallsBackAndCallsBackAtOnce) {
    struct Case {
        const char* name;
        const char* fields;
        std::vector<std::string> lines;
        std::optional<AdFormat> shown;
    };
    const Case cases[] = {
        {"ads removed",
         kRemoved,
         {"[AdManager] 리워드 광고 준비 안됨 - 전면 광고 표시",
          "[AdManager] 광고 제거됨 - 전면 광고 스킵"},
         std::nullopt},
        {"interstitial ready",
         "",
         {"[AdManager] 리워드 광고 준비 안됨 - 전면 광고 표시", "[AdManager] 전면 광고 표시"},
         AdFormat::Interstitial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorSettings s = Quick();
        s.rewarded.loadSeconds = 1000;
        Start(s, ManagerScene(c.fields));
        // Leaves the interstitial time to finish loading, which the second case depends on.
        Until(4);
        log->Clear();
        int calls = 0;
        std::vector<std::string> beforeCallback;
        Ads().ShowRewardedOrInterstitialAd([&] {
            ++calls;
            // A copy of the log as it stands when the callback runs, so lines written afterwards
            // can't slip into the comparison.
            beforeCallback = log->Messages();
        });
        EXPECT_EQ(calls, 1);
        std::vector<std::string> managerLines;
        // Other sources, such as the simulator, may log in between; only the manager's own lines
        // are compared.
        for (auto& m : beforeCallback)
            if (m.starts_with("[AdManager]")) managerLines.push_back(m);
        EXPECT_EQ(managerLines, c.lines);
        EXPECT_EQ(sim->Showing(), c.shown);
        EXPECT_EQ(sim->Showings(AdFormat::Rewarded), 0);
    }
}

// The switch stops the banner and interstitials only. A rewarded ad is still loaded and shown, and
// its callback then waits for the reward.
TEST_F(AdDisplayRules, RewardedAdsIgnoreTheAdsRemovedSwitch) {
    Start(Quick(), ManagerScene(kRemoved));
    UntilReady();
    EXPECT_EQ(Count("[AdManager] 광고 제거됨 - 배너 광고 스킵"), 1) << "the start-up banner";
    EXPECT_EQ(sim->LoadRequests(AdFormat::Banner), 0);
    int calls = 0;
    Ads().ShowRewardedOrInterstitialAd([&] { ++calls; });
    EXPECT_THAT(sim->Showing(), Optional(AdFormat::Rewarded));
    EXPECT_EQ(calls, 0) << "waits for the reward";
    Until(engine->Time().time + 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Count("[AdManager] 리워드 광고 실패"), 0);
    EXPECT_EQ(sim->Showings(AdFormat::Interstitial), 0);
}

// The callback runs on both calls, shown or skipped, so a caller can continue its flow from it.
// Only the showing itself is limited to one per round.
TEST_F(AdDisplayRules, OnceAtMostPerRoundAndAgainAfterAReset) {
    Start(Quick());
    UntilReady();
    frames->lines.clear();
    int calls = 0;
    Ads().ShowInterstitialOncePerRound([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Ads().HasShownInterstitialThisRound());
    EXPECT_THAT(sim->Showing(), Optional(AdFormat::Interstitial));
    Until(engine->Time().time + 3);  // closed after 2 s and loaded again
    // The ad must be ready here, or the skip below could come from a missing ad instead of the
    // round's flag.
    ASSERT_TRUE(sim->Units()[1].ready);
    Ads().ShowInterstitialOncePerRound([&] { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(sim->Showings(AdFormat::Interstitial), 1);
    Ads().ResetInterstitialFlag();
    EXPECT_FALSE(Ads().HasShownInterstitialThisRound());
    // The callback is optional.
    Ads().ShowInterstitialOncePerRound();
    EXPECT_EQ(sim->Showings(AdFormat::Interstitial), 2);
    EXPECT_THAT(AdLines(),
                ElementsAre("[AdManager] 전면 광고 표시",
                            "[AdManager] 전면 광고 닫힘: AdInfo(unit: int0000000000001, format: "
                            "interstitial, network: simulated)",
                            "[AdManager] 전면 광고 로드 요청",
                            StartsWith("[AdManager] 전면 광고 로드 완료: "),
                            "[AdManager] 이번 라운드에 이미 전면 광고 표시함 - 스킵",
                            "[AdManager] 전면 광고 플래그 리셋", "[AdManager] 전면 광고 표시"));
    // Two frames of 0.25 s are the 0.5 s delay. The start-up load isn't counted, since the
    // recorded lines were cleared before the first showing.
    EXPECT_EQ(FramesOf("[AdManager] 전면 광고 로드 요청").back() -
                  FramesOf("[AdManager] 전면 광고 닫힘: ").back(),
              2u)
        << "the close schedules a load 0.5 s later";
}

// The flag is set by the attempt, not by a showing. The second call therefore logs the skip for
// the round instead of repeating the first reason.
TEST_F(AdDisplayRules, TheRoundIsUsedUpAlsoWhenNothingWasShown) {
    struct Case {
        const char* name;
        const char* fields;
        const char* firstLine;
    };
    for (const Case& c :
         {Case{"not ready", "", "[AdManager] 전면 광고 준비 안됨 - 다시 로드 시도"},
          Case{"ads removed", kRemoved, "[AdManager] 광고 제거됨 - 전면 광고 스킵"}}) {
        SCOPED_TRACE(c.name);
        SimulatorSettings s = Quick();
        s.interstitial.loadSeconds = 1000;
        Start(s, ManagerScene(c.fields));
        Until(3);
        log->Clear();
        Ads().ShowInterstitialOncePerRound();
        Ads().ShowInterstitialOncePerRound();
        EXPECT_TRUE(Ads().HasShownInterstitialThisRound());
        // No frame runs after the two calls, so a load scheduled for later can't add a line here.
        EXPECT_THAT(
            log->Messages(),
            ElementsAre(c.firstLine, "[AdManager] 이번 라운드에 이미 전면 광고 표시함 - 스킵"));
        EXPECT_EQ(sim->Showings(AdFormat::Interstitial), 0);
    }
}

TEST_F(AdDisplayRules, BannerRequestsBeforeSetUpAndWithAdsRemoved) {
    SimulatorSettings s = Quick();
    s.startupSeconds = 100;
    Start(s);
    Frames(1);
    log->Clear();
    Ads().ShowBanner();
    Ads().HideBanner();
    EXPECT_THAT(log->Messages(), IsEmpty()) << "no banner yet: nothing happens";

    // A second start in the same test, now with the set-up finished and the switch on.
    Start(Quick(), ManagerScene(kRemoved));
    Until(3);
    log->Clear();
    Ads().ShowBanner();
    EXPECT_THAT(log->Messages(), ElementsAre("[AdManager] 광고 제거됨 - 배너 광고 스킵"));
    Ads().HideBanner();
    // ShowBanner stops at the switch, but HideBanner passes the request on to the SDK regardless.
    EXPECT_EQ(sim->HideRequests(), 1) << "hiding does not ask the switch";
    EXPECT_EQ(sim->LoadRequests(AdFormat::Banner), 0);
}

TEST_F(AdDisplayRules, HiddenBannerComesBackWithTheNextShowBanner) {
    Start(Quick());
    Until(4);
    ASSERT_EQ(sim->DisplayedBanners().size(), 1u);
    Ads().HideBanner();
    EXPECT_THAT(sim->DisplayedBanners(), IsEmpty());
    Ads().ShowBanner();
    Until(engine->Time().time + 1);
    EXPECT_EQ(sim->DisplayedBanners().size(), 1u);
    // One request from the start-up and one from the ShowBanner call above.
    EXPECT_EQ(Count("[AdManager] 배너 광고 표시 요청"), 2);
}

TEST_F(AdDisplayRules, InterstitialBeforeSetUpWarnsAndSchedulesNothing) {
    SimulatorSettings s = Quick();
    s.startupSeconds = 100;
    Start(s);
    log->Clear();
    Ads().ShowInterstitial();
    // Two seconds, four times the load delay: a scheduled load would have logged its request by
    // now.
    Frames(8);
    EXPECT_THAT(log->Messages(), ElementsAre("[AdManager] 전면 광고 준비 안됨 - 다시 로드 시도"));
}

// In this build the setter leaves the value at false and logs a single warning.
TEST_F(AdDisplayRules, ForcingAdsOnlyWarns) {
    Start(Quick());
    log->Clear();
    Ads().SetForceShowAds(true);
    EXPECT_FALSE(Ads().GetForceShowAds());
    EXPECT_THAT(Lines(LogLevel::Warning),
                ElementsAre("[AdManager] 강제 광고 표시는 DEVELOPMENT_BUILD에서만 가능합니다."));
}

}  // namespace
}  // namespace ads_test
