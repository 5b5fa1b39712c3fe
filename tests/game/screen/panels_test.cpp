// The group and item panels: pooled buttons, the selected, equipped and lock marks, list
// switching, the scroll buttons, the item press, and what happens when the scene lacks a piece.
#include <gtest/gtest.h>

#include <set>

#include "game/decorator/decorator_checks.h"
#include "panels_scene.h"
#include "platform/storage/prefs.h"

namespace panels_test {
namespace {

using V = std::vector<std::string>;

// Page 0: ten items that share slots pairwise at the front, three with a lock and a missing
// icon, no items; six groups in all so that the group strip scrolls. Page 1: no groups.
PanelsSetup Standard() {
    // Many tests below count on the exact numbers here: ten buttons for group 0, three for group
    // 1, six groups and two lists.
    PanelsSetup s;
    // Entry i is the slot of item I<i>. Only I0 and I1 name the very same slot, which makes them
    // the pair for the displacement test.
    const char* slots[] = {"Hat",     "Hat",     "Hair", "Shoes", "Socks",
                           "Socks_1", "Socks_2", "Eyes", "Lips",  "Gloves"};
    GroupSetup ten;
    for (int i = 0; i < 10; ++i) {
        s.items.push_back({"I" + std::to_string(i), {slots[i]}});
        ten.items.push_back("I" + std::to_string(i));
    }
    s.items.push_back({"Free", {"Skin"}});
    // The third value is defaultLock. This is the one locked item of the standard scene, and it
    // sits at index 1 of its group, hence the many uses of btnItems[1].
    s.items.push_back({"Locked", {"HandLeftZ_1"}, true});
    // The fourth value switches the icon off, so the template offers no sprite for the button to
    // show.
    s.items.push_back({"Plain", {"Hat_1"}, false, false});
    // The bare `{}` inside the first page is a group without items, whereas the last `{}` is a
    // whole page without groups.
    s.pages = {{ten, {{"Free", "Locked", "Plain"}}, {}, {{"I2"}}, {{"I3"}}, {{"I4"}}}, {}};
    return s;
}

// Errors the panels themselves write (validation and other subjects have their own lines).
V PanelErrors(const std::vector<platform::CaptureSink::Entry>& entries) {
    // Matching is by exact prefix, brackets included. An error logged under a method name that is
    // not listed here is dropped from the result, so a new one has to be added before a test can
    // expect it.
    static const std::set<std::string> ours = {"[ViewItemGroupList]",
                                               "[CreateNewItemGroupButton]",
                                               "[CreateNewItemButton]",
                                               "[UpdateItemGroupBtnImage]",
                                               "[UpdateItemBtnImage]",
                                               "[ResetItemGroupsScrollRect]",
                                               "[ResetItemsScrollRect]",
                                               "[RefreshSelectedStateOfItemGroupsPanel]",
                                               "[RefreshEquipStateOfItemsPanel]",
                                               "[ScrollUpItemsList]",
                                               "[CorrectScrollPosToWorkAroundEngineBugFor]"};
    // Log order is kept, so tests compare sequences as well as contents. "[ViewItemGroupList]
    // index 2 ..." is cut after the first bracket and looked up; a message without a bracket gives
    // npos + 1 = 0, an empty prefix, and is left out.
    V out;
    for (auto& e : entries)
        if (e.level == platform::LogLevel::Error &&
            ours.count(e.message.substr(0, e.message.find(']') + 1)))
            out.push_back(e.message);
    return out;
}

// Logged when an interstitial is asked for and none is ready. Counting this line is how the tests
// count the requests, so the text has to match the ad manager's word for word.
const char* kNoInterstitial = "[AdManager] 전면 광고 준비 안됨 - 다시 로드 시도";

TEST_F(PanelsTest, StartUpShowsListZeroAndSelectsItsFirstGroup) {
    SlotDecorator& d = Start(Standard());
    EXPECT_EQ(d.viewedItemGroupListIndex, 0);
    EXPECT_EQ(d.viewedItemGroups.size(), 6u);
    EXPECT_EQ(d.selectedItemGroupIndex, 0);
    ASSERT_EQ(d.btnItemGroups.size(), 6u);
    ASSERT_EQ(d.btnItems.size(), 10u);
    EXPECT_EQ(Active(d.btnItems), 10);
    EXPECT_EQ(Count(kNoInterstitial), 1) << "the start-up's list view asks for an interstitial";

    // Copies of the hidden templates, appended to their panels in order; the templates stay
    // hidden and out of the pools.
    SceneObject* groupStub = engine->FindByPath(kGroupStub);
    EXPECT_FALSE(groupStub->ActiveSelf());
    EXPECT_FALSE(engine->FindByPath(kItemStub)->ActiveSelf());
    std::vector<SceneObject*> panel = groupStub->Parent()->Children();
    // The hidden template stays child 0, so six copies make seven children and the copy for group
    // g sits at g + 1.
    ASSERT_EQ(panel.size(), 7u);
    for (size_t g = 0; g < 6; ++g) {
        SceneObject* b = d.btnItemGroups[g].Get();
        EXPECT_EQ(panel[g + 1], b);
        EXPECT_TRUE(b->ActiveSelf());
        EXPECT_EQ(SpriteOf(FirstChild(b)), "art/group_G" + std::to_string(g) + ".svg");
        EXPECT_EQ(SpriteOf(b),
                  g == 0 ? "art/btn_item_group_selected.svg" : "art/btn_item_group.svg");
    }
    EXPECT_EQ(SpriteOf(groupStub), "-") << "the template itself is never marked";

    auto* icon = FirstChild(d.btnItems[3].Get())->GetComponent<platform::UiImage>();
    EXPECT_EQ(icon->GetSprite()->Path(), "art/icon_I3.svg");
    // The colour comes from the item template (1, 0, 0, 0.5), so a match shows that the tint is
    // applied along with the sprite.
    EXPECT_EQ(icon->GetColor(), (platform::Color{1, 0, 0, 0.5f}));
    // Ten plain names without a "!": nothing is worn and nothing in this group is locked.
    EXPECT_EQ(ItemPanel(), V(10, "btn_item.svg"));
}

TEST_F(PanelsTest, GroupPressesReuseThePooledButtons) {
    SlotDecorator& d = Start(Standard());
    // Raw pointers are kept to compare identity: equal lists later mean the very same objects in
    // the same order, not merely as many of them.
    std::vector<SceneObject*> before;
    for (auto& b : d.btnItems) before.push_back(b.Get());

    Click(d.btnItemGroups[1].Get());
    EXPECT_EQ(d.selectedItemGroupIndex, 1);
    // The pool does not shrink. Seven of the ten buttons are only hidden, which the next line
    // tells apart by counting the active ones.
    ASSERT_EQ(d.btnItems.size(), 10u);
    EXPECT_EQ(Active(d.btnItems), 3);
    EXPECT_EQ(SpriteOf(d.btnItemGroups[0].Get()), "art/btn_item_group.svg");
    EXPECT_EQ(SpriteOf(d.btnItemGroups[1].Get()), "art/btn_item_group_selected.svg");
    // The icon of an item that offers none is cleared to no sprite in opaque white.
    auto* plain = FirstChild(d.btnItems[2].Get())->GetComponent<platform::UiImage>();
    // This button showed I2 in half red a moment ago, so an icon that was merely skipped would
    // leave I2's picture on Plain.
    EXPECT_EQ(plain->GetSprite(), nullptr);
    EXPECT_EQ(plain->GetColor(), (platform::Color{1, 1, 1, 1}));

    Click(d.btnItemGroups[0].Get());
    EXPECT_EQ(Active(d.btnItems), 10);
    std::vector<SceneObject*> after;
    for (auto& b : d.btnItems) after.push_back(b.Get());
    EXPECT_EQ(after, before) << "going back to the larger group makes no new button";

    Click(d.btnItemGroups[2].Get());
    EXPECT_EQ(d.selectedItemGroupIndex, 2);
    // The pool keeps its ten buttons here too, ready for the next group that has items.
    EXPECT_EQ(Active(d.btnItems), 0) << "a group without items hides every item button";
    EXPECT_EQ(d.btnItems.size(), 10u);
}

TEST_F(PanelsTest, ItemPressesEquipAndTheBackgroundsFollowTheOutfit) {
    SlotDecorator& d = Start(Standard());
    Click(d.btnItems[0].Get());
    // Entries read "slot=item", so this one line checks both what is worn and where.
    EXPECT_EQ(Held(), V{"Hat=I0"});
    EXPECT_EQ(Saves(), 1);
    EXPECT_EQ(ItemPanel()[0], "btn_item_equipped.svg");

    // I1 shares Hat with I0: I0 is displaced and its button goes back to the plain background.
    Click(d.btnItems[1].Get());
    EXPECT_EQ(Held(), V{"Hat=I1"});
    // The swap writes two saves where the plain equip above wrote one, taking the count from 1 to
    // 3.
    EXPECT_EQ(Saves(), 3);
    V panel = ItemPanel();
    EXPECT_EQ(panel[0], "btn_item.svg");
    EXPECT_EQ(panel[1], "btn_item_equipped.svg");

    // A second press on the worn item takes it off, which empties the outfit and returns all ten
    // backgrounds to plain.
    Click(d.btnItems[1].Get());
    EXPECT_EQ(Held(), V{});
    EXPECT_EQ(ItemPanel(), V(10, "btn_item.svg"));
}

TEST_F(PanelsTest, AnItemEquippedElsewhereShowsEquippedWhenItsGroupIsShown) {
    PanelsSetup setup = Standard();
    // Free belongs to group 1, so it is already worn while the panel still shows group 0 and has
    // no button for it.
    setup.defaults = {"Free"};
    SlotDecorator& d = Start(setup);
    Click(d.btnItemGroups[1].Get());
    // The fill itself has to read the outfit, as no item was pressed. The "!" belongs to Locked,
    // which has no unlock key yet.
    EXPECT_EQ(ItemPanel(), (V{"btn_item_equipped.svg", "btn_item.svg!", "btn_item.svg"}));
}

// Which items show the lock mark, and whether a list view asks for an interstitial, with ads
// on and with ads removed.
class LockMarks : public PanelsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LockMarks, FollowTheLockRule) {
    const bool adsRemoved = GetParam();
    PanelsSetup setup = Standard();
    // Despite its name this item starts locked (defaultLock is true); only the key written further
    // down frees it. It joins group 1 as the fourth button.
    setup.items.push_back({"Unlocked", {"Lips"}, true});
    setup.pages[0][1].items.push_back("Unlocked");
    setup.adsRemoved = adsRemoved;
    SlotDecorator& d = Start(setup);
    // Only the start-up view has happened at this point, so one request is expected with ads on
    // and none with ads removed.
    EXPECT_EQ(Count(kNoInterstitial), adsRemoved ? 0 : 1);
    EXPECT_EQ(Count("[AdManager] 광고 제거됨 - 전면 광고 스킵"), 0)
        << "with ads removed the panels do not even ask";

    Click(d.btnItemGroups[1].Get());
    // With ads removed no mark shows, although neither locked item has a key. With ads on the
    // marks fall on the second and fourth buttons.
    const V expected = adsRemoved
                           ? V{"btn_item.svg", "btn_item.svg", "btn_item.svg", "btn_item.svg"}
                           : V{"btn_item.svg", "btn_item.svg!", "btn_item.svg", "btn_item.svg!"};
    EXPECT_EQ(ItemPanel(), expected);

    // Unlock keys count by presence at the next refill; a free item ignores them.
    engine->Prefs().SetInt("unlock:Unlocked", 0);
    engine->Prefs().SetInt("unlock:Free", 1);
    // Pressing the group that is already selected still refills the panel, and that refill is what
    // picks up the new keys.
    Click(d.btnItemGroups[1].Get());
    // Only the fourth mark goes. Locked has no key and keeps its own, and the key for Free changes
    // nothing.
    const V unlocked{"btn_item.svg", "btn_item.svg!", "btn_item.svg", "btn_item.svg"};
    EXPECT_EQ(ItemPanel(), adsRemoved ? expected : unlocked);
}

// Bool() runs the suite with false and true; the lambda turns these into readable test names.
INSTANTIATE_TEST_SUITE_P(AdsOnAndRemoved, LockMarks, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AdsRemoved" : "AdsOn"; });

TEST_F(PanelsTest, ARefillPutsTheLockMarkBackButKeepsItsTurn) {
    SlotDecorator& d = Start(Standard());
    Click(d.btnItemGroups[1].Get());
    SceneObject* mark = LockMark(d.btnItems[1].Get());
    // Disturbs position, scale and rotation together, so the checks below can tell which of them a
    // refill restores.
    mark->SetLocalPosition({150, 3, 0});
    mark->SetLocalScale({2, 2, 1});
    mark->SetLocalRotation(90);
    Click(d.btnItemGroups[1].Get());
    // Position and scale return to the template's values, while the turn of 90 survives. A refill
    // that reset the whole transform would fail on the rotation line.
    EXPECT_EQ(mark->LocalPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(mark->LocalScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(mark->LocalRotation(), 90);
    EXPECT_TRUE(mark->ActiveSelf());
}

// Ads on: the press opens the unlock popup and changes nothing else; the reward, however late,
// unlocks the item that was pressed and animates the button that was pressed.
TEST_F(PanelsTest, ALockedItemIsUnlockedByARewardAndEquippedByALaterPress) {
    PanelsSetup setup = Standard();
    // A manager with ads on has to be in the scene, as the reward that unlocks the item comes from
    // its rewarded ad.
    setup.adsRemoved = false;
    setup.unlockPopup = true;
    SlotDecorator& d = Start(setup);
    while (engine->Time().time < 4) engine->Step();  // the simulated rewarded ad is loaded

    Click(d.btnItemGroups[1].Get());
    // Kept as a pointer because the button is watched after the panel has been refilled, when its
    // index stands for another item.
    SceneObject* pressed = d.btnItems[1].Get();
    Click(pressed);
    ASSERT_TRUE(d.cachePopupUnlock);
    EXPECT_EQ(d.cachePopupUnlock->Object().Parent(), engine->FindByPath("/Canvas"));
    // Opening the popup is all the press does: nothing is worn, nothing is saved and the mark
    // stays.
    EXPECT_EQ(Held(), V{});
    EXPECT_EQ(Saves(), 0);
    EXPECT_EQ(ItemPanel()[1], "btn_item.svg!") << "the mark stays until the item is unlocked";

    Click(Velmora::SceneObjectUtil::FindSceneObjectByName(&d.cachePopupUnlock->Object(),
                                                          "Button_yes", false));
    // By the time the reward comes, the pressed button shows another group's item.
    Click(d.btnItemGroups[0].Get());
    // Waits at most 100 frames, so a reward that never arrives ends in the failed assertion below
    // instead of an endless loop.
    for (int i = 0; i < 100 && d.cachePopupUnlock; ++i) engine->Step();
    ASSERT_FALSE(d.cachePopupUnlock) << "the popup closes with the reward";
    engine->Step();
    EXPECT_TRUE(d.IsUnlockedItem(T("Locked")));
    // The pressed button now shows I1, the second item of group 0. Code that asked the button for
    // its item when the reward came would unlock I1 instead of Locked.
    EXPECT_FALSE(d.IsUnlockedItem(T("I1")));
    for (int i = 0; i < 3; ++i) engine->Step();
    // The scale starts at 1, so a value above 1.5 after a few frames shows the animation running
    // on the button that was pressed.
    EXPECT_GT(LockMark(pressed)->LocalScale().x, 1.5f) << "the pressed button's mark flies off";
    // The reward unlocks but does not equip; that takes another press, made below.
    EXPECT_EQ(Held(), V{});

    Click(d.btnItemGroups[1].Get());
    EXPECT_EQ(ItemPanel()[1], "btn_item.svg");
    Click(d.btnItems[1].Get());
    EXPECT_EQ(Held(), V{"HandLeftZ_1=Locked"});
}

TEST_F(PanelsTest, WithAdsRemovedTheFirstPressUnlocksAndTheSecondEquips) {
    PanelsSetup setup = Standard();
    setup.adsRemoved = true;
    // The popup is configured although none is expected, so its absence below is the decorator's
    // choice and not the result of a missing template.
    setup.unlockPopup = true;
    SlotDecorator& d = Start(setup);
    Click(d.btnItemGroups[1].Get());
    Click(d.btnItems[1].Get());
    EXPECT_FALSE(d.cachePopupUnlock);
    EXPECT_TRUE(d.IsUnlockedItem(T("Locked"))) << "written by the end of the press's frame";
    // The first press is spent on the unlock. Saves stay at 0 as well, since the outfit has not
    // changed.
    EXPECT_EQ(Held(), V{});
    EXPECT_EQ(Saves(), 0);
    Click(d.btnItems[1].Get());
    EXPECT_EQ(Held(), V{"HandLeftZ_1=Locked"});
    EXPECT_EQ(Saves(), 1);
}

TEST_F(PanelsTest, SwitchingListsKeepsTheSelectionWhenTheNewListIsEmpty) {
    PanelsSetup setup = Standard();
    // Adds list 2 with a single group holding I5, so a switch away from the empty list 1 has
    // something to select.
    setup.pages.push_back({{{"I5"}}});
    setup.duration = 0;
    // Gives group 1 a view away from the default one; without it the camera check on the empty
    // list could not tell "left alone" from "reset".
    setup.pages[0][1].framing = Framing{{4, 4, -5}, 3};
    SlotDecorator& d = Start(setup);
    Click(d.btnItemGroups[1].Get());
    const Vec3 framed = CameraPos();

    ClickPath("/Canvas/Page1");
    EXPECT_EQ(d.viewedItemGroupListIndex, 1);
    EXPECT_TRUE(d.viewedItemGroups.empty());
    EXPECT_EQ(Active(d.btnItemGroups), 0);
    EXPECT_EQ(d.selectedItemGroupIndex, 1) << "selection, items and camera are left as they were";
    // The three buttons of group 1 are still up, although the group strip above them is now empty.
    EXPECT_EQ(Active(d.btnItems), 3);
    EXPECT_EQ(CameraPos(), framed);
    // One request from the start-up and one from this view, so an empty list asks as well.
    EXPECT_EQ(Count(kNoInterstitial), 2) << "every list view asks for an interstitial";

    ClickPath("/Canvas/Page2");
    EXPECT_EQ(Active(d.btnItemGroups), 1);
    // One active button out of a pool of six: the group buttons are reused across lists just as
    // item buttons are.
    EXPECT_EQ(d.btnItemGroups.size(), 6u);
    // A list with groups selects its first one again, so the index falls from 1 to 0 and the item
    // panel is refilled.
    EXPECT_EQ(d.selectedItemGroupIndex, 0);
    EXPECT_EQ(ItemPanel(), V{"btn_item.svg"});
    EXPECT_EQ(CameraPos(), (Vec3{1, 2, -10})) << "a group without a marker: the default view";

    ClickPath("/Canvas/Page0");
    EXPECT_EQ(Active(d.btnItemGroups), 6);
    EXPECT_EQ(SpriteOf(d.btnItemGroups[0].Get()), "art/btn_item_group_selected.svg");
    // The selected mark has to leave button 1, which carried it when this list was last on show.
    EXPECT_EQ(SpriteOf(d.btnItemGroups[1].Get()), "art/btn_item_group.svg");
}

TEST_F(PanelsTest, RequestsThePanelsCannotServeAreIgnoredOrLogged) {
    SlotDecorator& d = Start(Standard());
    Click(d.btnItemGroups[1].Get());
    // Drops the start-up lines, so that the check for an empty log covers the ignored presses
    // alone.
    log->Clear();
    SceneObject* groupStub = engine->FindByPath(kGroupStub);
    SceneObject* itemStub = engine->FindByPath(kItemStub);
    // Presses from objects that are not pooled buttons, or from a button beyond the count.
    EXPECT_TRUE(d.Invoke("OnItemGroupBtnPressed", groupStub));
    EXPECT_TRUE(d.Invoke("OnItemBtnPressed", itemStub));
    d.OnItemGroupBtnPressed(nullptr);
    // Group 1 shows three items, so button 7 is in the pool but stands for no item. Without a
    // check against the item count the press would read past the list.
    d.OnItemBtnPressed(d.btnItems[7].Get());
    // A group button handed to the item handler: it is a pooled button, but not one from the item
    // pool.
    d.OnItemBtnPressed(d.btnItemGroups[0].Get());
    EXPECT_EQ(d.selectedItemGroupIndex, 1);
    EXPECT_EQ(Held(), V{});
    EXPECT_TRUE(log->Messages().empty());

    // With two lists the valid indices are 0 and 1, so this tries the first value past the end and
    // the next line the one before the start.
    d.ViewItemGroupList(2);
    d.ViewItemGroupList(-1);
    // Called with an object, the operation looks for the list that object carries, and the item
    // template carries none.
    EXPECT_TRUE(d.Invoke("ViewItemGroupList", itemStub));
    EXPECT_EQ(
        PanelErrors(log->Entries()),
        (V{"[ViewItemGroupList] index 2 is outside itemGroupsLists (2 lists); nothing is shown",
           "[ViewItemGroupList] index -1 is outside itemGroupsLists (2 lists); nothing is shown",
           "[ViewItemGroupList] ItemStub (/Canvas/ItemsView/Content/ItemStub) carries none of "
           "the lists in itemGroupsLists; nothing is shown"}));
    // A refused view returns before the interstitial request, and the list on show stays as it
    // was.
    EXPECT_EQ(Count(kNoInterstitial), 0);
    EXPECT_EQ(d.viewedItemGroupListIndex, 0);
    EXPECT_EQ(Active(d.btnItemGroups), 6);
}

// --- the scroll buttons ---

struct ScrollCase {
    // Serves both as the name passed to Invoke and as the test's name suffix, so it has to be
    // unique within the suite.
    const char* operation;
    bool items;  // the item panel's view, else the group panel's
    // What a single press adds.
    Vec2 velocity;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScrollCase; without it failures print the raw bytes of the struct.
void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.operation;
}

class ScrollButtons : public PanelsTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollButtons, AddTheirVelocityPressAfterPress) {
    const ScrollCase& c = GetParam();
    SlotDecorator& d = Start(Standard());
    auto* view = engine->FindByPath(c.items ? "/Canvas/ItemsView" : "/Canvas/GroupsView")
                     ->GetComponent<platform::UiScrollView>();
    // The middle of both axes, out of reach of the correction at the ends that a later test
    // covers.
    view->SetNormalizedPosition({0.5f, 0.5f});
    const Vec2 at = view->NormalizedPosition();
    // Starts from a non-zero velocity to tell adding from overwriting: two presses of {0, -500}
    // have to give {7, -993}, where plain assignment would leave {0, -500}.
    view->SetVelocity({7, 7});
    ASSERT_TRUE(d.Invoke(c.operation));
    ASSERT_TRUE(d.Invoke(c.operation));
    EXPECT_EQ(view->Velocity(), (Vec2{7, 7}) + c.velocity * 2);
    EXPECT_EQ(view->NormalizedPosition(), at) << "away from the ends nothing is corrected";
}

// The velocity is that of the content, which moves against the named direction: "Up" is negative y
// and "Left" is positive x. Each panel has all four operations, even though it scrolls along one
// axis.
INSTANTIATE_TEST_SUITE_P(AllEight, ScrollButtons,
                         ::testing::Values(ScrollCase{"ScrollUpItemGroupsList", false, {0, -500}},
                                           ScrollCase{"ScrollDownItemGroupsList", false, {0, 500}},
                                           ScrollCase{"ScrollLeftItemGroupsList", false, {500, 0}},
                                           ScrollCase{
                                               "ScrollRightItemGroupsList", false, {-500, 0}},
                                           ScrollCase{"ScrollUpItemsList", true, {0, -500}},
                                           ScrollCase{"ScrollDownItemsList", true, {0, 500}},
                                           ScrollCase{"ScrollLeftItemsList", true, {500, 0}},
                                           ScrollCase{"ScrollRightItemsList", true, {-500, 0}}),
                         [](const auto& info) { return std::string(info.param.operation); });

TEST_F(PanelsTest, AScrollButtonFirstMovesItsViewOffTheEnd) {
    SlotDecorator& d = Start(Standard());
    auto* items = engine->FindByPath("/Canvas/ItemsView")->GetComponent<platform::UiScrollView>();
    auto* groups = engine->FindByPath("/Canvas/GroupsView")->GetComponent<platform::UiScrollView>();
    // Filling a panel shows the start of its list.
    EXPECT_FLOAT_EQ(items->VerticalNormalizedPosition(), 1);
    EXPECT_FLOAT_EQ(groups->HorizontalNormalizedPosition(), 0);

    d.ScrollUpItemsList();
    // The view sat exactly on its end at 1 and is moved 0.0001 inwards before the velocity counts.
    EXPECT_NEAR(items->VerticalNormalizedPosition(), 0.9999f, 1e-5f);
    EXPECT_EQ(items->Velocity(), (Vec2{0, -500}));
    // The group strip is wider than high: its horizontal position is the one corrected.
    d.ScrollRightItemGroupsList();
    // The same step from the other end: a horizontal list starts at 0, so it moves up to 0.0001.
    EXPECT_NEAR(groups->HorizontalNormalizedPosition(), 0.0001f, 1e-5f);

    // A square view counts as vertical.
    items->StopMovement();
    // Back on the end, since the correction applies only there and the earlier press has already
    // moved the view off it.
    items->SetVerticalNormalizedPosition(1);
    // Equal sides are the borderline of the width-against-height choice.
    engine->FindByPath("/Canvas/ItemsView")->GetComponent<platform::UiRect>()->SetSize({300, 300});
    const float horizontal = items->HorizontalNormalizedPosition();
    // A sideways press on purpose: the axis that is corrected depends on the view's shape, not on
    // the direction of the button.
    d.ScrollLeftItemsList();
    EXPECT_NEAR(items->VerticalNormalizedPosition(), 0.9999f, 1e-5f);
    EXPECT_EQ(items->HorizontalNormalizedPosition(), horizontal);
}

TEST_F(PanelsTest, AScrollButtonPressMovesTheListThroughTheEventSystem) {
    PanelsSetup setup = Standard();
    setup.tweak = [](json& doc) {
        // components[2] is the part of the button that holds the press bindings. The list starts
        // at its top, so a press has to scroll down for any movement to show.
        Node(doc, "Canvas/ItemsUp")["components"][2]["fields"]["onPress"][0]["method"] =
            "ScrollDownItemsList";
    };
    Start(setup);
    auto* items = engine->FindByPath("/Canvas/ItemsView")->GetComponent<platform::UiScrollView>();
    ClickPath("/Canvas/ItemsUp");
    // Click has already run two frames, so the velocity may have changed and only its sign is
    // checked.
    EXPECT_GT(items->Velocity().y, 0);
    for (int i = 0; i < 5; ++i) engine->Step();
    EXPECT_LT(items->VerticalNormalizedPosition(), 0.9f) << "entries further down come into view";
}

// --- a scene that lacks what the panels need ---

TEST_F(PanelsTest, TemplatesWithoutIconOrLockMarkAreReportedAndTheRestWorks) {
    PanelsSetup setup = Standard();
    setup.tweak = [](json& doc) {
        Node(doc, "Canvas/GroupsView/Content/GroupStub").erase("children");
        // Renamed rather than removed: the lookup goes by name, so an image under another name
        // counts as no lock mark.
        Node(doc, "Canvas/ItemsView/Content/ItemStub/Corner/UnlockIcon")["name"] = "Lock";
    };
    SlotDecorator& d = Start(setup);
    // One line per button made: six for the groups, then ten for the items of group 0. The group
    // panel is filled first, and that fixes the order.
    V expected(6,
               "[UpdateItemGroupBtnImage] group button GroupStub "
               "(/Canvas/GroupsView/Content/GroupStub) has no first child for its icon");
    expected.insert(
        expected.end(), 10,
        "[UpdateItemBtnImage] item button ItemStub (/Canvas/ItemsView/Content/ItemStub) "
        "has no object named \"UnlockIcon\" with an image (the lock mark)");
    EXPECT_EQ(PanelErrors(log->Entries()), expected);
    EXPECT_EQ(Active(d.btnItemGroups), 6);
    // The icons are still set, and presses still equip.
    EXPECT_EQ(SpriteOf(FirstChild(d.btnItems[0].Get())), "art/icon_I0.svg");
    // The background sits on the button itself, so the missing lock mark does not get in the way
    // of the equipped look.
    Click(d.btnItems[2].Get());
    EXPECT_EQ(Held(), V{"Hair=I2"});
    EXPECT_EQ(ItemPanel()[2], "btn_item_equipped.svg");
}

TEST_F(PanelsTest, WithoutTemplatesOrScrollViewsThePanelsStayEmptyAndSayWhy) {
    PanelsSetup setup = Standard();
    // Frames group 0, the one selected at start-up, so the camera move can be seen without a
    // button to press.
    setup.pages[0][0].framing = Framing{{5, 5, -10}, 2};
    setup.tweak = [](json& doc) {
        // Takes away a different piece on each side, the template for groups and the panel for
        // items, and both scroll views.
        json& fields = Node(doc, "Main Camera")["components"][2]["fields"];
        for (const char* f :
             {"btnStubItemGroup", "panelItems", "scrollRectItemGroups", "scrollRectItems"})
            fields.erase(f);
    };
    SlotDecorator& d = Start(setup);
    // One line per cause even though six groups and ten items wanted buttons: making them stops at
    // the first failure.
    EXPECT_EQ(PanelErrors(log->Entries()),
              (V{"[ResetItemGroupsScrollRect] scrollRectItemGroups is not set",
                 "[CreateNewItemGroupButton] btnStubItemGroup is not set; no button is made",
                 "[ResetItemsScrollRect] scrollRectItems is not set",
                 "[CreateNewItemButton] panelItems is not set; no button is made"}));
    EXPECT_TRUE(d.btnItemGroups.empty());
    EXPECT_TRUE(d.btnItems.empty());
    // The selection and the framing still happen, and the equip engine still redraws safely.
    EXPECT_EQ(d.selectedItemGroupIndex, 0);
    EXPECT_EQ(CameraPos(), (Vec3{5, 5, -10}));
    log->Clear();
    // Called directly, as there is no button to press; the redraw that follows has to cope with an
    // empty pool.
    d.ToggleItemEquippedState(T("I0"));
    d.ScrollUpItemsList();
    EXPECT_EQ(Held(), V{"Hat=I0"});
    EXPECT_EQ(PanelErrors(log->Entries()), V{"[ScrollUpItemsList] scrollRectItems is not set"});
}

// --- what --check reports ---

class PanelsCheck : public PanelsTest {
  protected:
    // Replaces the fixture's engine and leaves `input` unset, so the mouse helpers must not be
    // used after it.
    V Check(const PanelsSetup& setup) {
        WriteArt(setup);
        const std::string path = (root / "content/check.json").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // LoadScene reads it.
        std::ofstream(path) << PanelsScene(setup);
        platform::EngineConfig config;
        config.contentDir = (root / "content").string();
        engine = std::make_unique<Engine>(config);
        // Without the creation step the checks look at the scene as written, before the decorator
        // could add buttons to it.
        auto r = engine->LoadScene(path, /*runCreation=*/false);
        EXPECT_TRUE(r.ok()) << (r.errors().empty() ? "" : r.errors().front());
        return CheckPanels(*engine).errors();
    }
};

TEST_F(PanelsCheck, ACompleteSceneHasNothingToReport) {
    // The baseline for the next test: as the untouched scene gives no errors, each line reported
    // there comes from the tweak.
    EXPECT_EQ(Check(Standard()), V{});
}

TEST_F(PanelsCheck, ReportsEachMissingPieceByName) {
    PanelsSetup setup = Standard();
    setup.tweak = [](json& doc) {
        Node(doc, "Canvas/GroupsView/Content/GroupStub").erase("children");
        Node(doc, "Canvas/ItemsView/Content/ItemStub/Corner/UnlockIcon")["name"] = "Lock";
        // Index 1 is the image here and on the button below, so the child Icon stays in place but
        // has nothing to draw with.
        Node(doc, "Canvas/ItemsView/Content/ItemStub/Icon")["components"].erase(1);
        json& stub = Node(doc, "Canvas/ItemsView/Content/ItemStub")["components"];
        // Has to come before the erase that follows, which moves the press bindings from index 2
        // to index 1.
        stub[2]["fields"]["onPress"][0]["argument"] = nullptr;
        stub.erase(1);
        json& camera = Node(doc, "Main Camera");
        camera["components"].erase(0);
        // Index 1 instead of the usual 2, because the Camera in front has just been erased.
        json& fields = camera["components"][1]["fields"];
        // The path leads to a real object, so this is reported as lying outside a Canvas and not
        // as unset.
        fields["panelItemGroups"] = "/Pages";
        for (const char* f : {"scrollRectItems", "btn_item_group_selected"}) fields.erase(f);
        // The event system is the second object that PanelsScene writes; a change of order there
        // would remove something else here.
        doc["objects"].erase(1);  // the event system
    };
    // The middle part that the template and panel messages share. The list is compared in order,
    // so it also fixes the sequence in which CheckPanels reports.
    const std::string at = " of SlotDecorator on object Main Camera ";
    EXPECT_EQ(
        Check(setup),
        (V{"SlotDecorator on object Main Camera has no Camera on its own object: the group "
           "framing has no view to move",
           "panelItemGroups /Pages" + at + "is not under a Canvas, so its buttons are never shown",
           "btnStubItemGroup /Canvas/GroupsView/Content/GroupStub" + at +
               "has no first child (its icon image)",
           "btnStubItem /Canvas/ItemsView/Content/ItemStub" + at +
               "has no image on its own object (its background)",
           "btnStubItem /Canvas/ItemsView/Content/ItemStub" + at +
               "has no image on its first child Icon (its icon)",
           "btnStubItem /Canvas/ItemsView/Content/ItemStub" + at +
               "has no object named \"UnlockIcon\" with an image (the lock mark)",
           "btnStubItem /Canvas/ItemsView/Content/ItemStub" + at +
               "has no press binding that calls SlotDecorator.OnItemBtnPressed with the button "
               "itself",
           "scrollRectItems is not set in SlotDecorator on object Main Camera: the item panel "
           "cannot scroll",
           "btn_item_group_selected is not set in SlotDecorator on object Main Camera: the "
           "selected group button shows no background sprite",
           "the scene has no event system (UiEvents): no panel button can be pressed"}));
}

}  // namespace
}  // namespace panels_test
