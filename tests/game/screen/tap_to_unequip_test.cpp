// Taking an item off by touching it on the figure, the reset button and the back key, driven
// through the pointer and the keyboard as a player would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "game/ads/ad_manager.h"
#include "game/decorator/decorator_checks.h"
#include "game/decorator/slot_decorator.h"
#include "game/input/decorator_ui_scene.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/visual.h"

namespace gesture_test {
namespace {

using platform::Collider;
using platform::ReplayKind;
using platform::SpriteRenderer;
using platform::UiImage;
using Quarn::TouchScreen;
using Quarn::SlotDecorator::Item;
using Quarn::SlotDecorator::SlotDecorator;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using V = std::vector<std::string>;

// The figure: an essential body under everything, a hat (its sprite two levels down) in front
// of a cap at the same place, and a scarf; all worn by default. World points to touch:
const Vec2 kHatSpot{0, 3};
// The scarf box is 2 by 1 around (0, 1), so it spans y 0.5 to 1.5 and stays clear of the hat and
// cap box at y 2.5 to 3.5. Only the body lies under it here.
const Vec2 kScarfSpot{0, 1};
const Vec2 kBodyOnly{0, -2};
// The body is 4 wide around x = 0, so its edge is at x = 2 and this point misses it by one unit.
const Vec2 kNothing{3, 0};

// An engaged removeAds gives the scene an ad manager with that setting, while nullopt leaves the
// ad manager out altogether, which the back key test depends on.
DecoratorSpec Figure(std::optional<bool> removeAds = false) {
    DecoratorSpec s;
    // The number after the position is the sorting order. Hat and cap share a place but fill
    // different slots, "Hat" and "Hat_1", so both can be worn at once and overlap under one touch.
    s.items = {{"Body", {"Skin"}, {0, 0}, 1, {4, 8}},
               {"Hat", {"Hat"}, kHatSpot, 5, {2, 1}, false, /*nested=*/true},
               {"Cap", {"Hat_1"}, kHatSpot, 3, {2, 1}},
               {"Scarf", {"Scarf"}, kScarfSpot, 2, {2, 1}}};
    // This order fixes the button indices the tests use: 0 is the hat, 1 the scarf, 2 the cap. The
    // body is in no group, so it has no button here.
    s.groups = {{"Hat", "Scarf", "Cap"}};
    s.defaults = {"Body", "Hat", "Cap", "Scarf"};
    // Essential names a slot, not an item: the body is protected because it sits in "Skin".
    s.essential = {"Skin"};
    s.removeAds = removeAds;
    return s;
}

// Starts the figure with an ad manager and gives the tests short ways to read the outcome: the
// worn instance, a button's background, the number of saves. Answers go through the popup's own
// buttons, so the wiring from button to decorator is tested too.
class TapToUnequipTest : public DecoratorFixture {
  protected:
    SlotDecorator& Begin(DecoratorSpec setup = Figure()) {
        return StartDecorator(setup, QuickAds());
    }
    // Looks up the instance now on the figure, so tests can compare the touch target by identity.
    // An item without an entry gives null instead of failing.
    Item* Shown(const std::string& name) {
        auto* entry = D().displayedItemsForTemplates.Find(T(name));
        return entry ? entry->displayed.Get() : nullptr;
    }
    // The background sprite of item button k.
    std::string Background(size_t k) {
        auto* image = D().btnItems[k]->GetComponent<UiImage>();
        // A button without a sprite reads as "none", so a mismatch shows up as a failed comparison
        // rather than a null dereference.
        return image->GetSprite() ? image->GetSprite()->Path() : "none";
    }
    // Counts saves by their log line, so the count covers only what was logged since the log was
    // last cleared.
    int Saves() { return static_cast<int>(Lines("[SaveGameStatus] 게임 데이터 저장: ").size()); }
    void Answer(bool yes) { ClickOn(std::string(kQuestion) + (yes ? "/Yes" : "/No")); }
};

TEST_F(TapToUnequipTest, TouchOffersTheFrontmostItemAndYesTakesItOff) {
    SlotDecorator& d = Begin();
    ASSERT_TRUE(d.HasItemTemplateEquipped(T("Hat")));
    EXPECT_FALSE(QuestionShowing()) << "hidden at start-up";
    EXPECT_EQ(Background(0), "art/btn_item_equipped.svg");

    // Body (1), cap (3) and hat (5) are all under the finger; the hat is found through the
    // ancestors of its sprite.
    TouchWorld(kHatSpot);
    EXPECT_TRUE(QuestionShowing());
    EXPECT_EQ(d.displayedItemToUnequip.Get(), Shown("Hat"));
    UiImage* icon = Get<UiImage>(std::string(kQuestion) + "/Icon");
    ASSERT_TRUE(icon->GetSprite());
    EXPECT_EQ(icon->GetSprite()->Path(), "art/icon_Hat.svg");
    EXPECT_EQ(icon->GetColor(), (platform::Color{1, 0.5f, 0, 1}));

    Answer(true);
    EXPECT_FALSE(QuestionShowing());
    EXPECT_FALSE(d.HasItemTemplateEquipped(T("Hat")));
    // The target must be dropped along with the item, or a later answer could act on an instance
    // that is no longer worn.
    EXPECT_EQ(d.displayedItemToUnequip.Get(), nullptr);
    EXPECT_EQ(Saves(), 1);
    EXPECT_THAT(Lines("[RemoveEquippedItemForSlots]"),
                ElementsAre("[RemoveEquippedItemForSlots] 1개 슬롯의 장착 아이템 제거"));
    // Only the hat's button changes its background; the scarf's, at index 1, must stay marked as
    // worn.
    EXPECT_EQ(Background(0), "art/btn_item.svg");
    EXPECT_EQ(Background(1), "art/btn_item_equipped.svg");
    // What is worn, the save and the button backgrounds are checked straight after the answer; the
    // objects on screen are counted only after the engine has stepped.
    Steps();
    EXPECT_EQ(OnScreen("Hat"), 0);
    EXPECT_EQ(OnScreen("Cap"), 1);

    // Now the cap is the frontmost one there.
    TouchWorld(kHatSpot);
    // With the hat (5) gone, the cap (3) beats the body (1) at the same point.
    EXPECT_EQ(d.displayedItemToUnequip.Get(), Shown("Cap"));
}

// Refusing closes the question and clears the target just as accepting does, but changes nothing
// worn and so writes no save.
TEST_F(TapToUnequipTest, NoLeavesTheOutfitAndClearsTheTarget) {
    SlotDecorator& d = Begin();
    TouchWorld(kScarfSpot);
    ASSERT_TRUE(QuestionShowing());
    Answer(false);
    EXPECT_FALSE(QuestionShowing());
    EXPECT_EQ(d.displayedItemToUnequip.Get(), nullptr);
    EXPECT_TRUE(d.HasItemTemplateEquipped(T("Scarf")));
    EXPECT_EQ(OnScreen("Scarf"), 1);
    EXPECT_EQ(Saves(), 0);
}

// One touch after which the question must stay closed. The point is in screen coordinates, so
// cases can aim at the UI as well as at the figure.
struct NothingCase {
    const char* name;
    Vec2 screen;
    const char* target;  // the target afterwards: an item's displayed instance, or none
};

class TouchesThatOfferNothing : public TapToUnequipTest,
                                public ::testing::WithParamInterface<NothingCase> {};

// A collider without a sprite, and a sprite of no item, sit beside the figure.
TEST_P(TouchesThatOfferNothing, OpenNoQuestion) {
    const NothingCase c = GetParam();
    DecoratorSpec setup = Figure();
    setup.tweak = [](json& doc) {
        // The post's box spans x -3.5 to -2.5, left of the body's edge at -2, so a touch there
        // finds this collider alone.
        doc["objects"].push_back(
            {{"name", "Post"},
             {"position", {-3, 0}},
             {"components", {{{"component", "BoxCollider"}, {"fields", {{"size", {1, 1}}}}}}}});
        // Order 9 is higher than that of the figure's items. The sprite is therefore a valid
        // frontmost hit, and the touch comes to nothing only because no item owns it.
        doc["objects"].push_back(
            {{"name", "Backdrop"},
             {"position", {-3, -3}},
             {"components",
              {{{"component", "SpriteRenderer"}, {"fields", {{"sortingOrder", 9}}}},
               {{"component", "BoxCollider"}, {"fields", {{"size", {1, 1}}}}}}}});
    };
    SlotDecorator& d = Begin(setup);
    Touch(ReplayKind::TouchBegin, c.screen);
    Touch(ReplayKind::TouchEnd, c.screen);
    EXPECT_FALSE(QuestionShowing());
    // A closed question does not imply an empty target: touching the body still records its
    // instance, although its essential slot keeps the question from opening.
    EXPECT_EQ(d.displayedItemToUnequip.Get(), c.target ? Shown(c.target) : nullptr);
}

// World points pass through ScreenOf, while the last two cases are plain screen positions over the
// UI, where the touch must not reach the figure.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchesThatOfferNothing,
    ::testing::Values(NothingCase{"EssentialSlot", ScreenOf(kBodyOnly), "Body"},
                      NothingCase{"EmptyWorld", ScreenOf(kNothing), nullptr},
                      NothingCase{"ColliderWithoutSprite", ScreenOf({-3, 0}), nullptr},
                      NothingCase{"SpriteOfNoItem", ScreenOf({-3, -3}), nullptr},
                      NothingCase{"OverTheItemPanel", {360, 100}, nullptr},
                      NothingCase{"OverTheResetButton", {650, 1230}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The target can change or vanish between the question opening and the answer, so Yes has to judge
// the target as it is at that moment, not as it was when the question opened.
TEST_F(TapToUnequipTest, WhileShowingATouchReplacesTheTargetAndYesRechecksIt) {
    SlotDecorator& d = Begin();
    TouchWorld(kScarfSpot);
    UiImage* icon = Get<UiImage>(std::string(kQuestion) + "/Icon");
    // A touch on the popup itself never reaches the figure.
    Touch(ReplayKind::TouchBegin, {200, 1150});
    Touch(ReplayKind::TouchEnd, {200, 1150});
    EXPECT_EQ(d.displayedItemToUnequip.Get(), Shown("Scarf"));

    // The body cannot be offered: the target changes, the question and its image stay.
    TouchWorld(kBodyOnly);
    EXPECT_TRUE(QuestionShowing());
    EXPECT_EQ(d.displayedItemToUnequip.Get(), Shown("Body"));
    // The icon still shows the scarf while the target is already the body, so the picture cannot
    // be relied on to tell what Yes will act on.
    EXPECT_EQ(icon->GetSprite()->Path(), "art/icon_Scarf.svg");
    Answer(true);
    EXPECT_FALSE(QuestionShowing());
    // Yes now meets an essential target and takes nothing off: neither the body, which is the
    // target, nor the scarf, which is still pictured.
    EXPECT_TRUE(d.HasItemTemplateEquipped(T("Body")));
    EXPECT_TRUE(d.HasItemTemplateEquipped(T("Scarf")));
    EXPECT_EQ(Saves(), 0);

    // The scarf's instance goes (its item button takes it off) before the answer.
    TouchWorld(kScarfSpot);
    ClickOn(d.btnItems[1].Get());
    ASSERT_FALSE(d.HasItemTemplateEquipped(T("Scarf")));
    // Counted after the button click, so that a save made by the click itself is not mistaken for
    // one made by the answer.
    const int saves = Saves();
    Answer(true);
    EXPECT_FALSE(QuestionShowing());
    EXPECT_EQ(d.displayedItemToUnequip.Get(), nullptr);
    EXPECT_EQ(Saves(), saves) << "nothing more taken off";
    // With its target gone, the answer must not fall through to another worn item.
    EXPECT_TRUE(d.HasItemTemplateEquipped(T("Hat")));
}

// Enabling subscribes to the touch event and disabling unsubscribes. The counts go 1, 0, 1, so a
// second enable neither loses the listener nor adds it twice, which would handle one touch two
// times.
TEST_F(TapToUnequipTest, OnlyAnEnabledDecoratorListens) {
    SlotDecorator& d = Begin();
    TouchScreen* touch = Get<TouchScreen>("/Main Camera");
    EXPECT_EQ(touch->OnTouchDownEvent.ListenerCount(), 1u);
    d.SetEnabled(false);
    EXPECT_EQ(touch->OnTouchDownEvent.ListenerCount(), 0u);
    TouchWorld(kScarfSpot);
    EXPECT_FALSE(QuestionShowing());
    d.SetEnabled(true);
    EXPECT_EQ(touch->OnTouchDownEvent.ListenerCount(), 1u);
    TouchWorld(kScarfSpot);
    EXPECT_TRUE(QuestionShowing());
}

// The parameter is the removeAds setting: true means ads have been removed.
class ResetButton : public TapToUnequipTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ResetButton, RestoresTheDefaultsThenAsksForAnInterstitialUnlessAdsAreRemoved) {
    const bool removeAds = GetParam();
    SlotDecorator& d = Begin(Figure(removeAds));
    TouchWorld(kHatSpot);
    Answer(true);
    ASSERT_FALSE(d.HasItemTemplateEquipped(T("Hat")));
    // Taking the hat off has already logged a save. Clearing here makes the later count of 1
    // belong to the reset alone.
    log->Clear();

    ClickOn("/Canvas/Reset");
    EXPECT_TRUE(d.HasItemTemplateEquipped(T("Hat")));
    // Gathers the reset's completion line and the interstitial line in the order logged, since the
    // ad may be asked for only once the defaults are back. Text from " - " on is cut off; a
    // message without it is kept whole, because find then returns npos.
    V order;
    for (auto& m : log->Messages())
        if (m.starts_with("[ResetToDefaultItems] 완료") || m.starts_with("[AdManager] 전면 광고"))
            order.push_back(m.substr(0, m.find(" - ")));
    // With ads removed the ad manager must log no interstitial line at all. Otherwise the request
    // reaches it and is answered with "not ready", which is enough to prove that it was made.
    if (removeAds)
        EXPECT_THAT(order, ElementsAre("[ResetToDefaultItems] 완료"));
    else
        EXPECT_THAT(order,
                    ElementsAre("[ResetToDefaultItems] 완료", "[AdManager] 전면 광고 준비 안됨"));
    EXPECT_EQ(Saves(), 1);
}

INSTANTIATE_TEST_SUITE_P(AdsOnAndRemoved, ResetButton, ::testing::Bool());

TEST_F(TapToUnequipTest, BackKeyQuitsAtOnceAlsoWhileTheQuestionShows) {
    // No ad manager and no panels: a quitting engine marks the ad manager gone for good.
    DecoratorSpec setup = Figure(std::nullopt);
    // Without groups the scene has no item panels; the touch on the figure works without them.
    setup.groups.clear();
    SlotDecorator& d = StartDecorator(setup);
    ASSERT_FALSE(AdManager::HasInstance());
    TouchWorld(kHatSpot);
    ASSERT_TRUE(QuestionShowing());
    PressKey(platform::Key::Escape);
    // The engine has finished right after the key press: the open question neither swallows the
    // key nor has to be closed first.
    EXPECT_TRUE(engine->Finished());
    EXPECT_TRUE(d.HasItemTemplateEquipped(T("Hat")));
    EXPECT_EQ(Saves(), 0) << "nothing extra is saved";
}

// --- the frontmost sprite ---------------------------------------------------------------------

struct FrontCase {
    V colliders;     // objects, in the order the query would give them
    const char* is;  // the chosen one's object, or none
};

// Calls the selection directly with a chosen collider order, which a real touch would not let a
// test control.
class FrontmostSprite : public GestureFixture, public ::testing::WithParamInterface<FrontCase> {};

// Only the sorting order counts (not the layer), ties keep the earlier collider, and a
// collider whose own object draws nothing is skipped.
TEST_P(FrontmostSprite, IsTheHighestSortingOrderFirstOnTies) {
    // Puts sprite and collider on the same object, the only arrangement in which a collider
    // counts. The parent and child built below split them, so the child is skipped although its
    // parent draws at order 9.
    auto sprite = [](const char* name, int order, int layer = 0) {
        return json{{"name", name},
                    {"components",
                     {{{"component", "SpriteRenderer"},
                       {"fields", {{"sortingOrder", order}, {"sortingLayer", layer}}}},
                      {{"component", "BoxCollider"}}}}};
    };
    ASSERT_TRUE(Start(Scene(
        {sprite("Three", 3),
         sprite("Five", 5),
         sprite("FiveToo", 5),
         sprite("OnTopLayer", 4, 7),
         {{"name", "Bare"}, {"components", {{{"component", "BoxCollider"}}}}},
         {{"name", "Parent"},
          {"components", {{{"component", "SpriteRenderer"}, {"fields", {{"sortingOrder", 9}}}}}},
          {"children",
           {{{"name", "Child"}, {"components", {{{"component", "BoxCollider"}}}}}}}}})));
    std::vector<Collider*> colliders;
    for (const std::string& name : GetParam().colliders)
        colliders.push_back(engine->FindObject(name)->GetComponent<Collider>());
    SpriteRenderer* found = SlotDecorator::GetFrontmostSpriteFromColliders(colliders);
    if (GetParam().is)
        EXPECT_EQ(found, engine->FindObject(GetParam().is)->GetComponent<SpriteRenderer>());
    else
        EXPECT_EQ(found, nullptr);
}

// Five and FiveToo share order 5 and are given both ways round, so the earlier collider has to win
// each time. OnTopLayer has layer 7 but order 4 and loses to 5. If no collider has a sprite, or
// the list is empty, the result is null.
INSTANTIATE_TEST_SUITE_P(Cases, FrontmostSprite,
                         ::testing::Values(FrontCase{{"Three", "Five"}, "Five"},
                                           FrontCase{{"Five", "Three"}, "Five"},
                                           FrontCase{{"Five", "FiveToo"}, "Five"},
                                           FrontCase{{"FiveToo", "Five"}, "FiveToo"},
                                           FrontCase{{"OnTopLayer", "Five"}, "Five"},
                                           FrontCase{{"Bare", "Child", "Three"}, "Three"},
                                           FrontCase{{"Bare", "Child"}, nullptr},
                                           FrontCase{{}, nullptr}));

// --- what the scene left out --------------------------------------------------------------------

TEST_F(TapToUnequipTest, WithoutTheQuestionATouchSaysSoAndNothingBreaks) {
    DecoratorSpec setup = Figure();
    setup.tweak = [](json& doc) {
        // These indices follow the order in which the scene is built: the first object is the main
        // camera and its third component the decorator. Reordering the scene breaks them.
        auto& fields = doc["objects"][0]["components"][2]["fields"];
        fields.erase("popupUnequipQ");
        fields.erase("imgItemToUnequip");
        doc["objects"][2]["children"].erase(3);  // the question, which would cover the hat
    };
    SlotDecorator& d = Begin(setup);
    EXPECT_THAT(Errors(), IsEmpty()) << "start-up hides nothing and says nothing";
    TouchWorld(kHatSpot);
    EXPECT_THAT(Errors(), ElementsAre("[HandleOnTouchDownEvent] popupUnequipQ is not set on "
                                      "/Main Camera; the unequip question cannot open"));
    // The target is recorded even though no question can open, which is what lets the direct
    // answer below succeed.
    EXPECT_EQ(d.displayedItemToUnequip.Get(), Shown("Hat"));
    // Called directly because the popup with its Yes button is not in this scene.
    d.OnUnequipItemA(true);
    EXPECT_FALSE(d.HasItemTemplateEquipped(T("Hat"))) << "the answer still works";
}

// Runs the setup check on a scene with its references removed and compares the complete list of
// errors, so an extra, missing or reordered message fails the test.
TEST_F(DecoratorFixture, CheckNamesWhatTheTouchAndUnlockCodeCannotFind) {
    DecoratorSpec setup = Figure(std::nullopt);
    setup.tweak = [](json& doc) {
        auto& camera = doc["objects"][0]["components"];
        camera[1]["fields"].erase("rootUICanvas");
        for (const char* f : {"popupUnequipQ", "imgItemToUnequip", "popupUnlockTemplate", "canvas"})
            camera[2]["fields"].erase(f);
        // The two drag fixes fail for different reasons: this one lacks its rootCanvas, while
        // LoneFix has the canvas but no UiEvents beside it.
        doc["objects"][1]["components"].push_back({{"component", "EventSystemDragFix"}});
        doc["objects"].push_back(
            {{"name", "LoneFix"},
             {"components",
              {{{"component", "EventSystemDragFix"}, {"fields", {{"rootCanvas", "/Canvas"}}}}}}});
    };
    for (const char* art : {"art/icon.svg", "art/btn_item.svg", "art/btn_item_equipped.svg",
                            "art/btn_item_group.svg", "art/btn_item_group_selected.svg"})
        WriteArt(art);
    for (const SceneItem& i : setup.items) WriteArt("art/icon_" + i.name + ".svg");
    // Creation is not run, so the check looks at the scene as it was loaded, before the components
    // have started.
    ASSERT_TRUE(Start(DecoratorScene(setup), {}, 0.1, /*runCreation=*/false));
    const std::string tag = "[CheckTapAndUnlock] ";
    EXPECT_THAT(
        Quarn::SlotDecorator::CheckTapAndUnlock(*engine).errors(),
        ElementsAre(
            tag + "SlotDecorator on /Main Camera: popupUnequipQ is not set; the unequip question "
                  "cannot open",
            tag + "SlotDecorator on /Main Camera: imgItemToUnequip is not set; the unequip "
                  "question cannot show the item",
            tag + "SlotDecorator on /Main Camera: popupUnlockTemplate is not set; no unlock popup "
                  "can open, so locked items stay locked",
            tag + "SlotDecorator on /Main Camera: canvas is not set; the unlock popup has nowhere "
                  "to open",
            tag + "TouchScreen on /Main Camera: rootUICanvas is not set; the tap tolerance is not "
                  "scaled and touches are not tested against the UI",
            tag + "EventSystemDragFix on /Events: rootCanvas is not set; the drag threshold is not "
                  "set",
            tag + "EventSystemDragFix on /LoneFix: there is no UiEvents on its object; the drag "
                  "threshold is not set"));
}

}  // namespace
}  // namespace gesture_test
