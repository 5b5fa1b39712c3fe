// Locked items: the "unlock:" keys, the unlock popup with its animation and rewarded ad, the
// lock mark's flight and the unlock-all animation, driven through the item buttons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

#include "game/decorator/decorator_checks.h"
#include "game/decorator/slot_decorator.h"
#include "game/input/decorator_ui_scene.h"
#include "game/screen/unlock_popup_ui.h"
#include "platform/storage/prefs.h"
#include "platform/tween/sequence.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/visual.h"

namespace gesture_test {
namespace {

using platform::SceneObject;
using platform::UiImage;
using Quarn::SlotDecorator::SlotDecorator;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Velmora::UnlockPopupUI;
using V = std::vector<std::string>;

constexpr const char* kPopup = "/Canvas/UnlockPopup";
constexpr const char* kFailed = "[UnlockPopupUI] 리워드 광고 시청 실패 또는 취소됨";

// One group: a plain item, then locked ones.
DecoratorSpec Shop(std::optional<bool> removeAds = false) {
    DecoratorSpec s;
    s.items = {{"Plain", {"Hat"}},
               {"Crown", {"Hat"}, {0, 0}, 1, {1, 1}, /*defaultLock=*/true},
               {"Tiara", {"Hat_1"}, {0, 0}, 1, {1, 1}, true}};
    s.groups = {{"Plain", "Crown", "Tiara"}};
    s.removeAds = removeAds;
    return s;
}

platform::ads::SimulatorSettings NoRewardedAds() {
    auto s = QuickAds();
    s.rewarded.loadFails = true;
    return s;
}

class ItemUnlockingTest : public DecoratorFixture {
  protected:
    SlotDecorator& Begin(DecoratorSpec setup = Shop(),
                         platform::ads::SimulatorSettings ads = NoRewardedAds(), double dt = 0.1) {
        return StartDecorator(setup, ads, dt);
    }
    SceneObject* Button(size_t k) { return D().btnItems[k].Get(); }
    SceneObject* Mark(size_t k) { return Button(k)->FindChild("UnlockIcon"); }
    UnlockPopupUI* Popup() { return Get<UnlockPopupUI>(kPopup); }
    int PopupsOpen() {
        int n = 0;
        for (SceneObject* c : At("/Canvas")->Children()) n += c->Name() == "UnlockPopup";
        return n;
    }
    void PressYes() { ClickOn(std::string(kPopup) + "/Button_yes"); }
    void PressNo() { ClickOn(std::string(kPopup) + "/Button_no"); }
    // What ShowReward answered: shown, or not ready.
    V RewardRequests() {
        V out;
        for (auto& m : log->Messages())
            if (m.starts_with("[AdManager] 리워드 광고 표시") ||
                m.starts_with("[AdManager] 리워드 광고 준비 안됨"))
                out.push_back(m);
        return out;
    }
    bool HasKey(const std::string& name) { return engine->Prefs().HasKey("unlock:" + name); }
    // Steps until the simulated service has a rewarded ad loaded.
    void UntilRewardedReady() {
        for (int i = 0; i < 300 && !(sim->Units().size() == 3 && sim->Units()[2].ready); ++i)
            Steps();
        ASSERT_TRUE(sim->Units().size() == 3 && sim->Units()[2].ready);
    }
};

// --- the lock state ---------------------------------------------------------------------------

TEST_F(ItemUnlockingTest, OnlyTheKeysPresenceCountsAndItsNameIsTheItemsName) {
    DecoratorSpec setup = Shop();
    // A second template named Crown, inside another one.
    setup.tweak = [](json& doc) {
        doc["templates"].push_back(
            {{"name", "Box"},
             {"children",
              {{{"name", "Crown"},
                {"components",
                 {{{"component", "Item"},
                   {"fields", {{"neededSlots", {"Hat"}}, {"defaultLock", true}}}}}}}}}});
    };
    SlotDecorator& d = Begin(setup);
    const auto* twin =
        engine->FindByPath("template:/Box/Crown")->GetComponent<Quarn::SlotDecorator::Item>();
    EXPECT_FALSE(d.IsUnlockedItem(T("Crown")));
    engine->Prefs().SetInt("unlock:Crown", 0);
    EXPECT_TRUE(d.IsUnlockedItem(T("Crown"))) << "the value does not matter";
    EXPECT_TRUE(d.IsUnlockedItem(twin)) << "one name, one key";
    EXPECT_FALSE(d.IsUnlockedItem(nullptr));

    // UnlockItem writes later in the frame, through the deferred writer.
    d.UnlockItem(T("Tiara"));
    EXPECT_FALSE(d.IsUnlockedItem(T("Tiara")));
    Steps();
    EXPECT_TRUE(d.IsUnlockedItem(T("Tiara")));
    EXPECT_EQ(engine->Prefs().GetInt("unlock:Tiara"), 1);
}

TEST_F(ItemUnlockingTest, AnItemWithoutTheFlagIsNeverLocked) {
    SlotDecorator& d = Begin();
    ClickOn(Button(0));
    EXPECT_TRUE(d.HasItemTemplateEquipped(T("Plain")));
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_FALSE(HasKey("Plain"));
}

// --- the popup ----------------------------------------------------------------------------------

TEST_F(ItemUnlockingTest, PressOnALockedItemOpensOnePopupUnderTheCanvas) {
    SlotDecorator& d = Begin();
    ClickOn(Button(1));
    UnlockPopupUI* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(d.cachePopupUnlock.Get(), popup);
    EXPECT_EQ(popup->BtnYes(), Get<platform::UiButton>(std::string(kPopup) + "/Button_yes"));
    EXPECT_EQ(popup->BtnNo(), Get<platform::UiButton>(std::string(kPopup) + "/Button_no"));
    EXPECT_EQ(popup->LoadingSlider(),
              Get<platform::UiSlider>(std::string(kPopup) + "/LoadingBar/Slider"));
    EXPECT_FALSE(d.HasItemTemplateEquipped(T("Crown")));
    EXPECT_TRUE(Mark(1)->ActiveSelf()) << "still locked";

    // A second locked item while it is open: ignored.
    ClickOn(Button(2));
    EXPECT_EQ(PopupsOpen(), 1);
    EXPECT_EQ(d.cachePopupUnlock.Get(), popup);
    EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(ItemUnlockingTest, YesWithoutAReadyAdAnimatesTwoSecondsThenReportsAndStaysOpen) {
    Begin();
    ClickOn(Button(1));
    PressYes();
    const double pressed = Now();
    SceneObject* yes = At(std::string(kPopup) + "/Button_yes");
    SceneObject* no = At(std::string(kPopup) + "/Button_no");
    SceneObject* bar = At(std::string(kPopup) + "/LoadingBar");
    auto* slider = Get<platform::UiSlider>(std::string(kPopup) + "/LoadingBar/Slider");

    Until(pressed + 1);
    EXPECT_FLOAT_EQ(yes->LocalPosition().x, 0);
    EXPECT_FLOAT_EQ(yes->LocalRotation(), 360);
    EXPECT_FLOAT_EQ(no->LocalRotation(), -360);
    EXPECT_FLOAT_EQ(yes->GetComponent<UiImage>()->Alpha(), 0.2f);
    EXPECT_FLOAT_EQ(no->GetComponent<UiImage>()->Alpha(), 0.2f);
    EXPECT_FLOAT_EQ(yes->LocalScale().x, 1) << "the shrink starts at 1 s";
    EXPECT_FLOAT_EQ(bar->LocalScale().x, 1);
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f) << "the fill starts at 1 s";

    Until(pressed + 1.5);
    EXPECT_FLOAT_EQ(yes->LocalScale().x, 0.2f);
    EXPECT_FLOAT_EQ(no->LocalScale().y, 0.2f);
    EXPECT_GT(slider->Value(), 0.25f);

    Until(pressed + 1.9);
    EXPECT_THAT(RewardRequests(), IsEmpty());
    Steps();
    EXPECT_FLOAT_EQ(slider->Value(), 1);
    // The ad is asked for as the animation ends: none is ready, so the answer comes at once.
    EXPECT_THAT(RewardRequests(),
                ElementsAre("[AdManager] 리워드 광고 준비 안됨 - 다시 로드 시도"));
    EXPECT_THAT(Lines("[UnlockPopupUI]"), ElementsAre(kFailed));
    ASSERT_NE(Popup(), nullptr);
    EXPECT_FALSE(HasKey("Crown"));

    // Both buttons still work.
    PressNo();
    EXPECT_EQ(D().cachePopupUnlock.Get(), nullptr);
}

TEST_F(ItemUnlockingTest, RewardUnlocksForGoodFliesThePressedMarkAndClosesThePopup) {
    SlotDecorator& d = Begin(Shop(), QuickAds());
    UntilRewardedReady();
    ClickOn(Button(1));
    PressYes();
    for (int i = 0; i < 100 && d.cachePopupUnlock; ++i) Steps();
    ASSERT_EQ(d.cachePopupUnlock.Get(), nullptr) << "closed by the reward";
    EXPECT_THAT(Lines("[AdManager] 리워드 광고 시청 완료"), ::testing::SizeIs(1));
    EXPECT_THAT(Lines("[UnlockPopupUI]"), IsEmpty());
    EXPECT_TRUE(HasKey("Crown")) << "written by the end of the reward's frame";
    EXPECT_FALSE(d.HasItemTemplateEquipped(T("Crown"))) << "a later press equips";
    Steps();
    EXPECT_EQ(PopupsOpen(), 0);

    Until(Now() + 2);
    SceneObject* mark = Mark(1);
    EXPECT_FLOAT_EQ(mark->LocalScale().x, 2);
    EXPECT_FLOAT_EQ(mark->LocalRotation(), 360);
    EXPECT_FLOAT_EQ(mark->LocalPosition().x, 150);
    EXPECT_FLOAT_EQ(Mark(2)->LocalScale().x, 1) << "only the pressed button's mark";

    // For good: after a restart the item is unlocked and a press equips it.
    Begin(Shop(), QuickAds());
    EXPECT_TRUE(D().IsUnlockedItem(T("Crown")));
    EXPECT_FALSE(Mark(1)->ActiveSelf());
    ClickOn(Button(1));
    EXPECT_TRUE(D().HasItemTemplateEquipped(T("Crown")));
    EXPECT_EQ(Popup(), nullptr);
}

TEST_F(ItemUnlockingTest, WithAdsRemovedTheFirstPressUnlocksAndTheSecondEquips) {
    SlotDecorator& d = Begin(Shop(/*removeAds=*/true));
    ClickOn(Button(1));
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_TRUE(HasKey("Crown"));
    EXPECT_FALSE(d.HasItemTemplateEquipped(T("Crown")));
    ClickOn(Button(1));
    EXPECT_TRUE(d.HasItemTemplateEquipped(T("Crown")));
}

TEST_F(ItemUnlockingTest, NoClosesAtOnceAndALaterPressOpensAFreshPopup) {
    SlotDecorator& d = Begin();
    ClickOn(Button(1));
    // A Ref, not an address: the fresh popup may reuse the freed one's memory.
    platform::Ref<UnlockPopupUI> first(Popup());
    PressNo();
    EXPECT_FALSE(first) << "no destroys the popup";
    EXPECT_EQ(d.cachePopupUnlock.Get(), nullptr);
    EXPECT_EQ(PopupsOpen(), 0);
    EXPECT_FALSE(HasKey("Crown"));
    ClickOn(Button(1));
    ASSERT_NE(Popup(), nullptr);
    EXPECT_FALSE(first);
    EXPECT_EQ(PopupsOpen(), 1);
}

// Closing while the yes animation runs cancels it: no ad is asked for and nothing unlocks.
TEST_F(ItemUnlockingTest, NoDuringTheAnimationCancelsTheAdRequest) {
    Begin();
    ClickOn(Button(1));
    PressYes();
    Until(Now() + 1);
    PressNo();
    EXPECT_EQ(PopupsOpen(), 0);
    Until(Now() + 3);
    EXPECT_THAT(RewardRequests(), IsEmpty());
    EXPECT_THAT(Lines("[UnlockPopupUI]"), IsEmpty());
    EXPECT_FALSE(HasKey("Crown"));
}

// Yes again during the animation starts it again from the present look; one ad is asked for,
// two seconds after the later press.
TEST_F(ItemUnlockingTest, YesAgainStartsOverAndAsksOnce) {
    Begin();
    ClickOn(Button(1));
    PressYes();
    Until(Now() + 1);
    PressYes();
    const double again = Now();
    Until(again + 1.9);
    EXPECT_THAT(Lines("[UnlockPopupUI]"), IsEmpty());
    Until(again + 4);
    EXPECT_THAT(Lines("[UnlockPopupUI]"), ElementsAre(kFailed));
    EXPECT_THAT(RewardRequests(), ::testing::SizeIs(1));
}

// --- the lock mark ------------------------------------------------------------------------------

TEST_F(ItemUnlockingTest, UnlockFxPlaysOnlyOnItemButtonsWithALockMark) {
    SlotDecorator& d = Begin();
    auto& tweens = platform::Tweens::Of(*engine);
    const size_t playing = tweens.PlayingCount();
    d.PlayUnlockFx(At(kItemStub));
    d.PlayUnlockFx(At("/Canvas/Reset"));
    d.PlayUnlockFx(nullptr);
    EXPECT_EQ(tweens.PlayingCount(), playing);

    engine->Destroy(Mark(2));
    d.PlayUnlockFx(Button(2));
    EXPECT_EQ(tweens.PlayingCount(), playing);
    EXPECT_THAT(Errors(), ElementsAre("[PlayUnlockFx] item button " + Button(2)->Path() +
                                      " has no \"UnlockIcon\" with an image; no unlock effect "
                                      "plays"));
}

// Locked items at 2, 5 and 6 (and at 3, whose button is hidden); a ninth button beyond the
// group's eight items. Frames of 0.05 s.
TEST_F(ItemUnlockingTest, UnlockAllFliesEachLockedMarkInTurnThenRefillsThePanel) {
    DecoratorSpec setup;
    for (int i = 0; i < 9; ++i)
        setup.items.push_back({"I" + std::to_string(i),
                               {"Hat"},
                               {0, 0},
                               1,
                               {1, 1},
                               i == 2 || i == 3 || i == 5 || i == 6 || i == 8});
    setup.groups = {{"I0", "I1", "I2", "I3", "I4", "I5", "I6", "I7", "I8"},
                    {"I0", "I1", "I2", "I3", "I4", "I5", "I6", "I7"}};
    setup.removeAds = false;
    constexpr double kDt = 0.05;
    SlotDecorator& d = Begin(setup, NoRewardedAds(), kDt);
    ClickOn(d.btnItemGroups[1].Get());
    ASSERT_EQ(d.btnItems.size(), 9u);
    ASSERT_FALSE(Button(8)->ActiveSelf());
    Button(3)->SetActive(false);

    d.UnlockAllItemsWithAnimation();
    const double start = Now();
    // When each mark starts to grow, and when the refill puts them back.
    std::map<size_t, double> grew;
    std::optional<double> refilled;
    while (Now() < start + 3) {
        Steps();
        for (size_t k = 0; k < 9; ++k)
            if (!grew.count(k) && Mark(k)->LocalScale().x > 1) grew[k] = Now();
        if (!refilled && grew.count(6) && Mark(6)->LocalScale().x == 1) refilled = Now();
    }
    ASSERT_EQ(grew.size(), 3u) << "only 2, 5 and 6";
    ASSERT_TRUE(grew.count(2) && grew.count(5) && grew.count(6));
    // A wait of 0 s ends in the next frame, and an effect shows from the frame after its start.
    EXPECT_NEAR(grew[2] - start, 2 * kDt, 1e-6);
    EXPECT_NEAR(grew[5] - grew[2], 0.1, 1e-6);
    EXPECT_NEAR(grew[6] - grew[5], 0.1, 1e-6);
    ASSERT_TRUE(refilled);
    EXPECT_NEAR(*refilled - (grew[6] - kDt), 1.5, 1e-6);
    // Put back where the panel places it, although its effect had not finished.
    Steps(10);
    EXPECT_EQ(Mark(6)->LocalPosition(), (Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(Mark(6)->LocalRotation(), 0);
    // The refill shows the marks again: nothing was unlocked.
    EXPECT_TRUE(Mark(2)->ActiveSelf());
    EXPECT_TRUE(Mark(6)->ActiveSelf());
    EXPECT_TRUE(Button(3)->ActiveSelf()) << "the refill shows every button of the group";
    for (const char* name : {"I2", "I5", "I6"}) EXPECT_FALSE(HasKey(name));
}

// A refill while a mark is in flight (a glide's group selection stopping the unlock-all
// animation, or any other refill) puts it back: a still-locked item's mark is never left moved
// and doubled over the button.
TEST_F(ItemUnlockingTest, ARefillSettlesAMarkStillInFlight) {
    SlotDecorator& d = Begin();
    d.PlayUnlockFx(Button(1));
    d.PlayUnlockFx(Button(2));
    Until(Now() + 0.8);  // Crown's and Tiara's marks are moving and grown
    ASSERT_GT(Mark(1)->LocalScale().x, 1.f);
    ASSERT_GT(Mark(1)->LocalPosition().x, 0.f);
    d.ViewItemGroupList(0);  // selects the group again, which refills the panel
    Until(Now() + 2.5);
    for (size_t k : {1, 2}) {
        EXPECT_EQ(Mark(k)->LocalPosition(), (Vec3{0, 0, 0})) << k;
        EXPECT_EQ(Mark(k)->LocalScale().x, 1.f) << k;
        EXPECT_TRUE(Mark(k)->ActiveSelf()) << "still locked";
    }
}

// Each effect turns the mark once from wherever it is, also the second time.
TEST_F(ItemUnlockingTest, EveryLockMarkEffectTurnsOnceMore) {
    SlotDecorator& d = Begin();
    for (float turns : {1.f, 2.f}) {
        d.PlayUnlockFx(Button(1));
        const float start = Mark(1)->LocalRotation();
        Until(Now() + 1);
        EXPECT_GT(Mark(1)->LocalRotation(), start + 90) << "turning, the " << turns << ". time";
        Until(Now() + 1.5);
        EXPECT_FLOAT_EQ(Mark(1)->LocalRotation(), 360 * turns);
    }
}

// --- templates that lack a part -----------------------------------------------------------------

struct MissingPart {
    const char* name;
    std::function<void(json&)> cut;  // on the popup template
    std::string runtime;             // the error line when the popup opens
    std::string check;               // the --check line
    bool noCloses;                   // the no button still closes it
};

void PrintTo(const MissingPart& c, std::ostream* os) {
    *os << c.name;
}

class PopupWithoutAPart : public ItemUnlockingTest,
                          public ::testing::WithParamInterface<MissingPart> {};

TEST_P(PopupWithoutAPart, NamesItAndTheYesControlDoesNothing) {
    const MissingPart& c = GetParam();
    DecoratorSpec setup = Shop();
    setup.tweak = [&](json& doc) { c.cut(doc["templates"][0]); };
    Begin(setup);
    ClickOn(Button(1));
    ASSERT_NE(Popup(), nullptr);
    EXPECT_THAT(Errors(), ElementsAre("[UnlockPopupUI] /Canvas/UnlockPopup has no " + c.runtime));

    const size_t playing = platform::Tweens::Of(*engine).PlayingCount();
    if (SceneObject* yes = At(std::string(kPopup) + "/Button_yes")) ClickOn(yes);
    EXPECT_EQ(platform::Tweens::Of(*engine).PlayingCount(), playing);
    Until(Now() + 3);
    EXPECT_THAT(RewardRequests(), IsEmpty());
    if (SceneObject* no = At(std::string(kPopup) + "/Button_no")) ClickOn(no);
    EXPECT_EQ(PopupsOpen(), c.noCloses ? 0 : 1);

    ASSERT_TRUE(Start(DecoratorScene(setup), {}, 0.1, /*runCreation=*/false));
    EXPECT_THAT(Quarn::SlotDecorator::CheckTapAndUnlock(*engine).errors(),
                ElementsAre("[CheckTapAndUnlock] SlotDecorator on /Main Camera: "
                            "popupUnlockTemplate template:/UnlockPopup has no " +
                            c.check));
}

// The template's children: Button_yes, Button_no, LoadingBar (with Slider).
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupWithoutAPart,
    ::testing::Values(
        MissingPart{"Yes", [](json& t) { t["children"].erase(0); },
                    "\"Button_yes\" with a button; the yes control does nothing",
                    "\"Button_yes\" with a button; the popup cannot be answered", true},
        MissingPart{"No", [](json& t) { t["children"].erase(1); },
                    "\"Button_no\" with a button; neither answer does anything",
                    "\"Button_no\" with a button; the popup cannot be answered", false},
        // Without its image nothing of the no button can be hit either.
        MissingPart{"NoImage", [](json& t) { t["children"][1]["components"].erase(1); },
                    "image on \"Button_no\"; the yes control does nothing",
                    "image on \"Button_no\"; the unlock animation cannot play", false},
        MissingPart{"Bar", [](json& t) { t["children"].erase(2); },
                    "\"LoadingBar\"; the yes control does nothing",
                    "\"LoadingBar\"; the unlock animation cannot play", true},
        MissingPart{"Slider",
                    [](json& t) { t["children"][2]["children"][0]["components"].erase(1); },
                    "\"Slider\" with a slider under \"LoadingBar\"; the yes control does nothing",
                    "\"Slider\" with a slider under \"LoadingBar\"; the unlock animation cannot "
                    "play",
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemUnlockingTest, WithoutCanvasOrTemplateNoPopupOpensAndItSaysWhy) {
    for (const char* field : {"canvas", "popupUnlockTemplate"}) {
        SCOPED_TRACE(field);
        DecoratorSpec setup = Shop();
        setup.tweak = [&](json& doc) { doc["objects"][0]["components"][2]["fields"].erase(field); };
        Begin(setup);
        log->Clear();
        ClickOn(Button(1));
        EXPECT_EQ(D().cachePopupUnlock.Get(), nullptr);
        EXPECT_THAT(Errors(), ElementsAre("[ShowUnlockPopup] " + std::string(field) +
                                          " is not set on /Main Camera; no unlock popup opens"));
        const bool worn = D().HasItemTemplateEquipped(T("Plain"));
        ClickOn(Button(0));
        EXPECT_NE(D().HasItemTemplateEquipped(T("Plain")), worn) << "the panel goes on working";
    }
}

}  // namespace
}  // namespace gesture_test
