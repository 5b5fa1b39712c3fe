// The screen's parts without the decorator: a plain component (beside a camera) hosts them, the
// outfit keeps its record in memory, and every object is made in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/dressup/outfit.h"
#include "game/register.h"
#include "game/screen/camera_framing.h"
#include "game/screen/item_unlocking.h"
#include "game/screen/panels.h"
#include "game/screen/screenshots.h"
#include "game/screen/tap_to_unequip.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/visual.h"
#include "support/bound_engine.h"
#include "support/test_components.h"

namespace {

using namespace Quarn::SlotDecorator;
using platform::LogLevel;
using platform::SceneObject;
using V = std::vector<std::string>;

// Flattens the record to one "slot=item" string per entry, in the record's own order, so a test
// can compare it with a plain list. A name that is not set shows as "-" instead of throwing:
// {Skin, unset} gives "Skin=-".
V Entries(const SavedProperties& record) {
    V out;
    for (const EquippedSlotData& e : record.equippedItems)
        out.push_back(e.slotName.value_or("-") + "=" + e.itemName.value_or("-"));
    return out;
}

// Stands in for the saved record. Record() hands out a reference, so what the outfit changes is
// seen here directly, and SaveGameStatus() writes nothing but counts, which lets a test tell how
// many saves an action caused.
struct MemoryStore final : RecordStore {
    SavedProperties record;
    int writes = 0;
    SavedProperties& Record() override { return record; }
    void SaveGameStatus() override { ++writes; }
};

// Counts before the first wait, so the counter is already 1 when StartRoutine returns and grows by
// one per frame after that. The routine has no end of its own and keeps a reference, so the
// counter must outlive it.
platform::Routine CountFrames(int& frames) {
    for (;;) {
        ++frames;
        co_await platform::NextFrame();
    }
}

// Builds the parts by hand around one host component on the "Closet" object. Tests act on the
// parts through their public fields and calls, and read the results from the objects, the log and
// the in-memory store.
class ScreenPartsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game::RegisterGameComponents();
        platform::RegisterComponent<testing_support::Probe>();
        platform::EngineConfig config;
        // One Step() is 0.1 s of game time, so the number of steps a test makes can be worked out
        // from a duration: a glide of 0.5 s needs about five.
        config.fixedDeltaTime = 0.1;
        engine = std::make_unique<platform::Engine>(config);
        SceneObject* closet = engine->CreateObject("Closet");
        // This position and the orthographic size of 6 are the framing that the glide test records
        // as the default and expects to come back to.
        closet->SetWorldPosition({1, 2, -10});
        camera = closet->AddComponent<platform::Camera>();
        camera->SetOrthographicSize(6);
        host = closet->AddComponent<testing_support::Probe>();
        outfit = std::make_unique<Outfit>(*host, store);
        framing = std::make_unique<CameraFraming>(*host, camera);
        // The canvas reference is still empty here. Tests rely on that for the "canvas is not set"
        // messages.
        unlocking = std::make_unique<ItemUnlocking>(*host, canvas);
        panels = std::make_unique<Panels>(*host, *outfit, *unlocking, *framing);
        // Closes the loop from a press to the buttons: the panels pass the press to the outfit,
        // the outfit reports the change, and this callback makes the panels repaint their item
        // buttons. It uses `panels` without a check, so the outfit must not change once the panels
        // are gone.
        outfit->onEquipStateChanged = [this] { panels->RefreshEquipStateOfItemsPanel(); };
    }
    void TearDown() override {
        // The panels were built on the outfit, the unlocking and the framing, so they go first.
        // Those three stay until the fixture itself is destroyed, which is after the engine is
        // reset.
        panels.reset();
        engine.reset();
    }

    Item* Template(const std::string& name, std::vector<Slot> slots) {
        Item* item = engine->CreateTemplate(name)->AddComponent<Item>();
        item->neededSlots = std::move(slots);
        return item;
    }
    // A catalogue page of one group holding `items`; the group's framing marker, if any, is a
    // camera on a child.
    ItemGroup* Page(const std::vector<Item*>& items) {
        // A call appends a new list to the outfit, so the first page a test makes is the one that
        // ViewItemGroupList(0) shows, and its single group gets index 0.
        SceneObject* page = engine->CreateObject("Page");
        SceneObject* groupObject = engine->CreateObject("Tops", page);
        auto* group = groupObject->AddComponent<ItemGroup>();
        for (Item* item : items) group->items.emplace_back(item);
        auto* list = page->AddComponent<ItemGroupList>();
        list->groups.emplace_back(group);
        outfit->itemGroupsLists.emplace_back(list);
        return group;
    }
    // Keeps the order in which the lines were logged and takes exactly this level. Tests compare
    // the whole list, so an extra line fails them as surely as a missing one.
    V Lines(LogLevel level) {
        V out;
        for (auto& e : log->Entries())
            if (e.level == level) out.push_back(e.message);
        return out;
    }

    // Declared before the engine, so it is destroyed after it and still captures what is logged
    // while the engine goes down.
    platform::ScopedLogCapture log;
    game_test::BoundEngine engine;
    platform::Ref<platform::Camera> camera;
    platform::Ref<SceneObject> canvas;
    testing_support::Probe* host = nullptr;
    MemoryStore store;
    std::unique_ptr<Outfit> outfit;
    std::unique_ptr<CameraFraming> framing;
    std::unique_ptr<ItemUnlocking> unlocking;
    std::unique_ptr<Panels> panels;
};

TEST_F(ScreenPartsTest, AGlideIsARoutineOfTheHostAndEndsItsOtherRoutines) {
    framing->RecordDefaultFraming();
    int frames = 0;
    host->StartRoutine(CountFrames(frames));
    engine->Step();
    ASSERT_EQ(frames, 2);  // started at once, then once a frame

    // A marker somewhere else: the glide takes 0.5 s of game time and lands exactly there.
    SceneObject* group = engine->CreateObject("Group");
    SceneObject* marker = engine->CreateObject("Marker", group);
    // Differs from the host's start in x and y, and the marker camera's size differs from 6, so
    // both the move and the zoom can be seen.
    marker->SetWorldPosition({5, 6, -10});
    marker->AddComponent<platform::Camera>()->SetOrthographicSize(3);
    framing->cameraTransitionDurationSec = 0.5f;
    framing->FrameItemGroup(group->AddComponent<ItemGroup>());
    // Eight steps are 0.8 s, more than the 0.5 s the glide takes, so it has ended with some frames
    // to spare.
    for (int i = 0; i < 8; ++i) engine->Step();
    // The counter stands where it was before the glide although eight frames have passed: framing
    // a group stopped the counting routine, which ran on the same host.
    EXPECT_EQ(frames, 2);
    // Compared without a tolerance. The last step of a glide has to set the marker's own values,
    // as an interpolated position could miss them by a rounding error.
    EXPECT_EQ(host->Object().WorldPosition(), (platform::Vec3{5, 6, -10}));
    EXPECT_EQ(camera->OrthographicSize(), 3);

    // No group: back to the framing the host started with, at once without a duration.
    framing->cameraTransitionDurationSec = 0;
    framing->FrameItemGroup(nullptr);
    // There is no Step() between the call and this check, so with a duration of 0 the framing has
    // to be applied inside the call itself.
    EXPECT_EQ(host->Object().WorldPosition(), (platform::Vec3{1, 2, -10}));
    EXPECT_EQ(camera->OrthographicSize(), 6);
}

TEST_F(ScreenPartsTest, BothPanelsNameTheirOwnFieldsWhenTheyCannotBeFilled) {
    Item* shirt = Template("Shirt", {Slot::Shirt});
    Page({shirt});
    log->Clear();  // the catalogue's own validation lines
    panels->ViewItemGroupList(0);
    // The selection is made even with nowhere to show it.
    EXPECT_EQ(panels->selectedItemGroupIndex, 0);
    ASSERT_EQ(panels->itemsInSelectedGroup.size(), 1u);
    EXPECT_EQ(panels->itemsInSelectedGroup[0].Get(), shirt);
    // The groups panel reports first, then the items panel. There is one "no button is made" line
    // per panel because the page has one group holding one item.
    EXPECT_EQ(Lines(LogLevel::Error),
              (V{"[ResetItemGroupsScrollRect] scrollRectItemGroups is not set",
                 "[CreateNewItemGroupButton] btnStubItemGroup is not set; no button is made",
                 "[ResetItemsScrollRect] scrollRectItems is not set",
                 "[CreateNewItemButton] btnStubItem is not set; no button is made"}));

    log->Clear();
    // With the stub set, making a button gets one check further and names panelItems instead. Only
    // the items panel is filled again, so no line about the groups panel is expected.
    panels->btnStubItem = engine->CreateObject("Stub");
    panels->PopulateItemsButtons();
    EXPECT_EQ(Lines(LogLevel::Error),
              (V{"[ResetItemsScrollRect] scrollRectItems is not set",
                 "[CreateNewItemButton] panelItems is not set; no button is made"}));
    EXPECT_TRUE(panels->btnItems.empty());
}

TEST_F(ScreenPartsTest, AnItemPressGoesToTheOutfitAndTheButtonShowsIt) {
    Item* shirt = Template("Shirt", {Slot::Shirt});
    // Shares the Shirt slot with the shirt, so the two cannot be worn together, and wearing one
    // has to push the other off.
    Item* coat = Template("Coat", {Slot::Shirt, Slot::Coat});
    Page({shirt, coat});
    // A template button: a background image, an icon on its first child and a lock mark.
    SceneObject* stub = engine->CreateObject("Stub");
    stub->AddComponent<platform::UiImage>();
    engine->CreateObject("Icon", stub)->AddComponent<platform::UiImage>();
    engine->CreateObject("UnlockIcon", stub)->AddComponent<platform::UiImage>();
    panels->btnStubItem = stub;
    panels->panelItems = engine->CreateObject("Items");
    // The two sprites hold no picture. They are told apart by which object a button points to, so
    // they must be two separate instances.
    panels->btn_item =
        std::make_shared<platform::Sprite>(nullptr, 100.0f, platform::Vec2{0.5f, 0.5f});
    panels->btn_item_equipped =
        std::make_shared<platform::Sprite>(nullptr, 100.0f, platform::Vec2{0.5f, 0.5f});
    panels->ViewItemGroupList(0);
    ASSERT_EQ(panels->btnItems.size(), 2u);
    auto background = [&](size_t k) {
        return panels->btnItems[k]->GetComponent<platform::UiImage>()->GetSprite();
    };
    EXPECT_EQ(background(1), panels->btn_item);

    panels->OnItemBtnPressed(panels->btnItems[1].Get());
    EXPECT_TRUE(outfit->HasItemTemplateEquipped(coat));
    EXPECT_EQ(background(1), panels->btn_item_equipped);
    panels->OnItemBtnPressed(panels->btnItems[0].Get());  // takes the coat off
    EXPECT_FALSE(outfit->HasItemTemplateEquipped(coat));
    EXPECT_EQ(background(0), panels->btn_item_equipped);
    EXPECT_EQ(background(1), panels->btn_item);
    // Two presses leave three saves in the counter. A change in how often the outfit saves while
    // it swaps items shows up here.
    EXPECT_EQ(store.writes, 3);

    // The template itself is no pooled button: pressing it does nothing.
    panels->OnItemBtnPressed(stub);
    EXPECT_TRUE(outfit->HasItemTemplateEquipped(shirt));
}

TEST_F(ScreenPartsTest, ATemplateButtonMustCallItsOwnHostsKind) {
    SceneObject* stub = engine->CreateObject("Stub");
    stub->AddComponent<platform::UiImage>();
    engine->CreateObject("Icon", stub)->AddComponent<platform::UiImage>();
    auto* button = stub->AddComponent<platform::UiButton>();
    panels->btnStubItemGroup = stub;
    const std::string missing =
        "btnStubItemGroup /Stub of host has no press binding that calls "
        "SlotDecorator.OnItemGroupBtnPressed with the button itself";
    // Looks for this one message among the errors, because Check also reports other fields that
    // this test leaves unset.
    auto reported = [&] {
        const V lines = panels->Check("host").errors();
        return std::find(lines.begin(), lines.end(), missing) != lines.end();
    };
    // The right method and argument on a component of another kind is not enough.
    button->AddBinding(
        {platform::Ref<platform::Component>(camera.Get()), "OnItemGroupBtnPressed", stub});
    // The camera sits on the same object as the host, and the method name and argument are right,
    // so the kind of the target component is all that can make this binding fail.
    EXPECT_TRUE(reported());
    // The wrong binding stays on the button beside this one. A single binding that fits is enough
    // to silence the message.
    button->AddBinding({platform::Ref<platform::Component>(host), "OnItemGroupBtnPressed", stub});
    EXPECT_FALSE(reported());
}

TEST_F(ScreenPartsTest, TheAnswerTakesOffOnlyWhatMayStillBeTakenOff) {
    Item* hat = Template("Hat", {Slot::Hat});
    Item* skin = Template("Skin", {Slot::Skin});
    outfit->slotsThatCantBeEmpty = {Slot::Skin};
    TapToUnequip tap(*host, camera, *outfit, *panels);
    tap.popupUnequipQ = engine->CreateObject("Question");
    outfit->EquipItemTemplate(hat, true);
    outfit->EquipItemTemplate(skin, true);
    // Gives the copy on screen that belongs to a template. The result of Find is used unchecked,
    // so the template has to be worn at the time of the call.
    auto shown = [&](Item* t) {
        return outfit->displayedItemsForTemplates.Find(t)->displayed.Get();
    };

    struct Case {
        const char* name;
        Item* target;
        bool yes;
        bool hatStaysOn;
    };
    // The question may have been asked about the copy on screen; an essential item never goes.
    for (const Case& c :
         {Case{"no", shown(hat), false, true}, Case{"yes, essential", shown(skin), true, true},
          Case{"yes", shown(hat), true, false}}) {
        SCOPED_TRACE(c.name);
        tap.popupUnequipQ->SetActive(true);
        // The target is the displayed copy, while the checks below ask about the template, so the
        // answer has to find its way from the one to the other.
        tap.displayedItemToUnequip = c.target;
        tap.OnUnequipItemA(c.yes);
        // Whatever the answer and whether or not the item came off, the question closes and its
        // target is forgotten, so a later answer cannot act on an old item.
        EXPECT_FALSE(tap.popupUnequipQ->ActiveSelf());
        EXPECT_FALSE(tap.displayedItemToUnequip);
        EXPECT_EQ(outfit->HasItemTemplateEquipped(hat), c.hatStaysOn);
        EXPECT_TRUE(outfit->HasItemTemplateEquipped(skin));
    }
    // The hat left the saved record as well as the screen; the essential skin is what remains.
    EXPECT_EQ(Entries(store.record), V{"Skin=Skin"});
}

TEST_F(ScreenPartsTest, UnlockingKeepsItsKeyByNameAndSaysWhyNoPopupOpens) {
    Item* hat = Template("Hat", {Slot::Hat});
    hat->defaultLock = true;
    EXPECT_FALSE(unlocking->IsUnlockedItem(hat));
    unlocking->UnlockItem(hat);
    engine->Step();  // the write is deferred to the end of the frame
    EXPECT_TRUE(unlocking->IsUnlockedItem(hat));
    EXPECT_TRUE(engine->Prefs().HasKey("unlock:Hat"));

    bool ran = false;
    // Template and canvas are both unset at this point, yet one line is expected for this call:
    // the template is looked at first and ends the attempt.
    unlocking->ShowUnlockPopup([&] { ran = true; });
    unlocking->popupUnlockTemplate =
        engine->CreateTemplate("Popup")->AddComponent<Velmora::UnlockPopupUI>();
    unlocking->ShowUnlockPopup([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_FALSE(unlocking->cachePopupUnlock);
    EXPECT_EQ(Lines(LogLevel::Error),
              (V{"[ShowUnlockPopup] popupUnlockTemplate is not set on /Closet; no unlock popup "
                 "opens",
                 "[ShowUnlockPopup] canvas is not set on /Closet; no unlock popup opens"}));
}

TEST_F(ScreenPartsTest, TheScreenshotPartSharesTheCanvasItIsGiven) {
    Screenshots shots(*host, canvas);
    // The text given to Check is put in front of each line, so a caller can say where the part
    // sits.
    EXPECT_EQ(shots.Check("at: ").errors(),
              (V{"at: popupScreenshot is not set; the screenshot status popup cannot open",
                 "at: canvas is not set; the gallery screenshot cannot hide the UI and is not "
                 "taken"}));
    // Set after `shots` was made. Hiding works on this new object only because the part kept a
    // reference to the fixture's field and not a copy of its empty value.
    canvas = engine->CreateObject("Canvas");
    shots.HideCanvas();
    EXPECT_FALSE(canvas->ActiveSelf());
    shots.ShowCanvas();
    EXPECT_TRUE(canvas->ActiveSelf());
    EXPECT_EQ(unlocking->Check("at: ").errors(),
              V{"at: popupUnlockTemplate is not set; no unlock popup can open, so locked items "
                "stay locked"});
}

}  // namespace
