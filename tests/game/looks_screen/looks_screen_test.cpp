// The looks through the real decorator over the shipped main scene, headless: random looks,
// undo and redo with the save file following every step, saved looks across a restart, looks
// naming gone or locked items, the questions before a look is replaced or deleted, the clear
// view and the shared picture.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/registry.h"
#include "game/decorator/slot_decorator.h"
#include "game/looks/look.h"
#include "game/looks/look_files.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/render/renderer.h"
#include "platform/storage/paths.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/visual.h"
#include "support/bound_engine.h"
#include "support/main_scene.h"
#include "vendor_sim/ads/ad_simulator.h"
#include "vendor_sim/save/save_package.h"

namespace {

namespace fs = std::filesystem;
using platform::SceneObject;
using platform::Vec2;
using Quarn::Looks::Look;
using Quarn::SlotDecorator::SavedProperties;
using Quarn::SlotDecorator::SlotDecorator;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Names(const Look& look) {
    std::string out;
    for (const std::string& item : look.items) out += item + " ";
    return out;
}

class LooksScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/looks_screen_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        data = pattern;
        Start();
    }
    void TearDown() override {
        engine.reset();
        fs::remove_all(data);
    }
    // The program's start over the same data folder: a restart.
    void Start() {
        engine.reset();
        auto started = game_test::StartMainScene(data);
        ASSERT_TRUE(started) << started.error();
        engine = std::move(started).value();
        Steps(3);
        decorator = engine->FindByPath("/Main Camera")->GetComponent<SlotDecorator>();
        ASSERT_NE(decorator, nullptr);
    }
    void Steps(int n = 1) {
        for (int i = 0; i < n; ++i) engine->Step();
    }
    Look Current() { return decorator->GetLooks().Current(); }
    SceneObject* Find(const std::string& path) {
        SceneObject* o = engine->FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // Presses a button as a replay's click_object does.
    void Press(const std::string& path) { Press(Find(path)); }
    void Press(SceneObject* o) {
        ASSERT_NE(o, nullptr);
        auto* b = o->GetComponent<platform::UiButton>();
        ASSERT_NE(b, nullptr) << o->Path();
        b->Press();
        Steps();
    }
    bool IsDefault(const std::string& item) {
        for (const std::string& d : decorator->GetLooks().Catalogue().defaultItems)
            if (d == item) return true;
        return false;
    }
    bool Interactable(const std::string& path) {
        SceneObject* o = Find(path);
        return o && o->GetComponent<platform::UiButton>()->Interactable();
    }
    std::string Message() {
        return Find("/Canvas/PopupLooks/Panel/Message")
            ->GetComponent<platform::UiText>()
            ->GetText();
    }
    // The save file is the outfit on screen as presses keep it: the record as it stands, each
    // entry the item the screen shows in that slot, and every slot it leaves out held by the
    // default item the next start puts there (presses never save those refills).
    void ExpectSaveFileIsTheScreen(const std::string& when) {
        const std::string text = ReadFile(decorator->SaveFilePath());
        ASSERT_FALSE(text.empty()) << when;
        // The file is the record as it stands...
        const fs::path again = data / "record_again";
        platform::save::Save(decorator->savedProperties, again.string(), nullptr, false);
        EXPECT_EQ(text, ReadFile(again)) << when;
        // ...and the record holds exactly what the screen shows, slot by slot.
        std::map<std::string, std::string> saved, shown;
        for (const auto& e : decorator->savedProperties.equippedItems) {
            ASSERT_TRUE(e.slotName && e.itemName) << when;
            EXPECT_TRUE(saved.emplace(*e.slotName, *e.itemName).second)
                << when << ": slot " << *e.slotName << " is saved twice";
        }
        for (const auto& [slot, item] : decorator->GetAllEquippedItems())
            shown.emplace(std::string(Quarn::SlotDecorator::SlotName(slot)), item);
        for (const auto& [slot, item] : saved) {
            auto on = shown.find(slot);
            EXPECT_TRUE(on != shown.end() && on->second == item)
                << when << ": the file has " << item << " in " << slot << ", the screen "
                << (on == shown.end() ? std::string("nothing") : on->second);
        }
        for (const auto& [slot, item] : shown)
            if (!saved.count(slot)) {
                EXPECT_TRUE(IsDefault(item))
                    << when << ": " << item << " in " << slot << " is not in the file";
            }
    }

    fs::path data;
    platform::ScopedLogCapture log;
    game_test::BoundEngine engine;
    SlotDecorator* decorator = nullptr;
};

constexpr const char* kTools = "/Canvas/SafeArea/LookTools/";
constexpr const char* kPanel = "/Canvas/PopupLooks/Panel/";

// Random looks, then as many undos, then as many redos: every step lands on the look it
// should, the save file follows each one, and a restart shows the last look again.
TEST_F(LooksScreenTest, UndoOfRandomStepsThenRedoEndsWhereItStartedWithTheSaveFileInStep) {
    decorator->GetLooks().Seed(18);
    const auto& cat = decorator->GetLooks().Catalogue();
    std::vector<Look> looks{Current()};
    constexpr int kSteps = 12;
    for (int i = 0; i < kSteps; ++i) {
        Press(std::string(kTools) + "RandomLookButton");
        looks.push_back(Current());
        EXPECT_NE(looks[i], looks[i + 1]) << "random look " << i + 1 << " changed nothing";
        platform::Result<> wearable =
            Quarn::Looks::CheckLook(cat, decorator->GetLooks().Locks(), looks.back());
        EXPECT_TRUE(wearable) << "random look " << i + 1 << ": " << wearable.error();
        ExpectSaveFileIsTheScreen("random look " + std::to_string(i + 1));
    }
    EXPECT_FALSE(Interactable(std::string(kTools) + "RedoButton"));
    for (int i = kSteps; i > 0; --i) {
        ASSERT_TRUE(Interactable(std::string(kTools) + "UndoButton")) << i;
        Press(std::string(kTools) + "UndoButton");
        EXPECT_EQ(Current(), looks[i - 1]) << "undo to " << i - 1 << ": " << Names(Current());
        ExpectSaveFileIsTheScreen("undo to " + std::to_string(i - 1));
    }
    EXPECT_FALSE(Interactable(std::string(kTools) + "UndoButton"));
    for (int i = 1; i <= kSteps; ++i) {
        Press(std::string(kTools) + "RedoButton");
        EXPECT_EQ(Current(), looks[i]) << "redo to " << i;
        ExpectSaveFileIsTheScreen("redo to " + std::to_string(i));
    }
    EXPECT_FALSE(Interactable(std::string(kTools) + "RedoButton"));

    // The next start wears the last look; the start-up adds default items in slots it left
    // empty, as it does after presses.
    Start();
    const Look restarted = Current();
    for (const std::string& item : looks.back().items)
        EXPECT_TRUE(restarted.items.count(item)) << item << " is off after the restart";
    for (const std::string& item : restarted.items)
        if (!looks.back().items.count(item)) {
            EXPECT_TRUE(IsDefault(item)) << item;
        }
    EXPECT_FALSE(decorator->GetLooks().CanUndo()) << "the history starts empty at each start";
}

// An item press and the reset button are steps too; undo walks back across the reset.
TEST_F(LooksScreenTest, PressesAndTheResetAreStepsAndUndoGoesBackAcrossTheReset) {
    const Look start = Current();
    EXPECT_FALSE(Interactable(std::string(kTools) + "UndoButton")) << "nothing to undo yet";
    // An unworn, unlocked item of the first group with one.
    Look pressed;
    for (size_t g = 0; g < decorator->btnItemGroups.size() && pressed.items.empty(); ++g) {
        decorator->OnItemGroupBtnPressed(decorator->btnItemGroups[g].Get());
        Steps();
        for (size_t k = 0; k < decorator->itemsInSelectedGroup.size(); ++k) {
            const auto* item = decorator->itemsInSelectedGroup[k].Get();
            if (item->defaultLock || decorator->HasItemTemplateEquipped(item)) continue;
            Press(decorator->btnItems[k].Get());
            pressed = Current();
            break;
        }
    }
    ASSERT_NE(pressed, start);
    EXPECT_TRUE(Interactable(std::string(kTools) + "UndoButton"));
    Press("/Canvas/SafeArea/TopBar/ResetButton");
    EXPECT_EQ(Current().items, start.items) << "the reset puts the default outfit on";
    Press(std::string(kTools) + "UndoButton");
    EXPECT_EQ(Current(), pressed) << Names(Current());
    ExpectSaveFileIsTheScreen("undo of the reset");
    Press(std::string(kTools) + "UndoButton");
    EXPECT_EQ(Current(), start);
    EXPECT_TRUE(Interactable(std::string(kTools) + "RedoButton"));
}

// A colour chosen on the strip is a step of its own: undo takes the colour back (and the colours
// file follows), then the press before it; redo does both again. A random look colours what it
// puts on from each palette.
TEST_F(LooksScreenTest, AColourChosenOnTheStripIsOneStepAndRandomLooksWearPaletteColours) {
    const auto& lists = decorator->GetOutfit().itemGroupsLists;
    SceneObject* tee = nullptr;
    for (size_t l = 0; l < lists.size() && !tee; ++l)
        for (size_t g = 0; g < lists[l]->groups.size() && !tee; ++g)
            if (lists[l]->groups[g]->Object().Name() == "Tops") {
                decorator->ViewItemGroupList(static_cast<int32_t>(l));
                decorator->OnItemGroupBtnPressed(decorator->btnItemGroups[g].Get());
                Steps();
                for (size_t k = 0; k < decorator->itemsInSelectedGroup.size(); ++k)
                    if (decorator->itemsInSelectedGroup[k]->Object().Name() == "TeeStripes")
                        tee = decorator->btnItems[k].Get();
            }
    ASSERT_NE(tee, nullptr);
    const Look start = Current();
    Press(tee);
    const Look worn = Current();
    ASSERT_TRUE(worn.items.count("TeeStripes"));
    Press("/Canvas/SafeArea/ColourStrip/Swatches/ColourSwatch1");
    const Look coloured = Current();
    ASSERT_EQ(coloured.colours.count("TeeStripes"), 1u) << "the strip offers the tee's colours";
    EXPECT_EQ(decorator->GetLooks().History().Steps(), 2u);

    Press(std::string(kTools) + "UndoButton");
    EXPECT_EQ(Current(), worn);
    EXPECT_EQ(ReadFile(data / "colours.json"), R"({"version":1,"colours":{}})");
    Press(std::string(kTools) + "UndoButton");
    EXPECT_EQ(Current(), start);
    Press(std::string(kTools) + "RedoButton");
    Press(std::string(kTools) + "RedoButton");
    EXPECT_EQ(Current(), coloured);

    decorator->GetLooks().Seed(11);
    const auto& cat = decorator->GetLooks().Catalogue();
    int colouredItems = 0;
    for (int i = 0; i < 5; ++i) {
        Press(std::string(kTools) + "RandomLookButton");
        const Look look = Current();
        for (const std::string& item : look.items) {
            const auto* entry = cat.Find(item);
            ASSERT_NE(entry, nullptr) << item;
            auto chosen = look.colours.find(item);
            if (entry->palette.empty()) continue;
            ASSERT_NE(chosen, look.colours.end()) << item << " has a palette but no colour";
            EXPECT_NE(entry->FindColour(chosen->second), nullptr) << item << ": " << chosen->second;
            ++colouredItems;
        }
    }
    EXPECT_GT(colouredItems, 0);
}

// A look saved into a slot is a file with its picture; after a restart it loads as one step.
TEST_F(LooksScreenTest, ASavedLookSurvivesARestartAndLoadsAsOneUndoStep) {
    decorator->GetLooks().Seed(3);
    Press(std::string(kTools) + "RandomLookButton");
    const Look saved = Current();
    Press(std::string(kTools) + "LooksButton");
    EXPECT_TRUE(Find("/Canvas/PopupLooks")->ActiveSelf());
    Press(std::string(kPanel) + "Slot3");
    Press(std::string(kPanel) + "Button_save");
    EXPECT_EQ(Message(), "Saved in slot 3");
    SDL_Surface* thumb = IMG_Load((data / "looks" / "look_3.png").c_str());
    ASSERT_NE(thumb, nullptr) << "the look's picture";
    EXPECT_EQ(thumb->w, 180);
    EXPECT_EQ(thumb->h, 320);
    SDL_FreeSurface(thumb);
    EXPECT_TRUE(Find(std::string(kPanel) + "Slot3/Thumbnail")->ActiveSelf());
    Press(std::string(kPanel) + "Button_close");
    Press("/Canvas/SafeArea/TopBar/ResetButton");
    const Look reset = Current();
    ASSERT_NE(reset.items, saved.items);

    Start();
    Press(std::string(kTools) + "LooksButton");
    EXPECT_TRUE(Find(std::string(kPanel) + "Slot3/Thumbnail")->ActiveSelf());
    EXPECT_FALSE(Find(std::string(kPanel) + "Slot2/Thumbnail")->ActiveSelf());
    Press(std::string(kPanel) + "Slot3");
    Press(std::string(kPanel) + "Button_load");
    EXPECT_EQ(Current().items, saved.items) << Names(Current());
    EXPECT_FALSE(Find("/Canvas/PopupLooks")->ActiveSelf()) << "a look worn whole closes the panel";
    ExpectSaveFileIsTheScreen("the loaded look");
    EXPECT_EQ(decorator->GetLooks().History().Steps(), 1u);
    Press(std::string(kTools) + "UndoButton");
    EXPECT_EQ(Current().items, reset.items);
    ExpectSaveFileIsTheScreen("the undo of the loaded look");
}

// A look naming an item the catalogue lost and a locked one wears the rest and says which.
TEST_F(LooksScreenTest, ALookWithGoneAndLockedItemsLoadsTheRestAndNamesThem) {
    const auto& cat = decorator->GetLooks().Catalogue();
    const auto locks = decorator->GetLooks().Locks();
    std::string locked, top;
    for (const auto& item : cat.items) {
        if (locked.empty() && locks.IsLocked(item)) locked = item.name;
        if (top.empty() && !locks.IsLocked(item) &&
            item.neededSlots == std::vector<std::string>{"Hat"})
            top = item.name;
    }
    ASSERT_FALSE(locked.empty());
    ASSERT_FALSE(top.empty()) << "an unlocked hat";
    fs::create_directories(data / "looks");
    std::ofstream(data / "looks" / "look_2.json")
        << R"({"version":1,"items":["NoSuchThing",")" << locked << R"(",")" << top
        << R"("],"colours":{},"thumbnail":"look_2.png"})";
    Start();  // the first thing the new start does with the looks is this load
    Press(std::string(kTools) + "LooksButton");
    Press(std::string(kPanel) + "Slot2");
    Press(std::string(kPanel) + "Button_load");
    const Look now = Current();
    EXPECT_TRUE(now.items.count(top)) << Names(now);
    EXPECT_FALSE(now.items.count(locked)) << "a locked item stays off";
    EXPECT_NE(Message().find("NoSuchThing"), std::string::npos) << Message();
    EXPECT_NE(Message().find(locked), std::string::npos) << Message();
    EXPECT_TRUE(Find("/Canvas/PopupLooks")->ActiveSelf()) << "the notice stays in view";
    ExpectSaveFileIsTheScreen("a look with gone items");
}

// Replacing a kept look or deleting it asks first; no keeps it as it was.
TEST_F(LooksScreenTest, ReplacingOrDeletingALookAsksFirst) {
    const std::string question = "/Canvas/PopupLooks/PopupLookQuestion";
    const fs::path file = data / "looks" / "look_1.json";
    Press(std::string(kTools) + "LooksButton");
    Press(std::string(kPanel) + "Slot1");
    Press(std::string(kPanel) + "Button_save");
    EXPECT_FALSE(Find(question)->ActiveSelf()) << "an empty slot takes the look at once";
    const std::string first = ReadFile(file);
    ASSERT_FALSE(first.empty());
    Press(std::string(kPanel) + "Button_close");
    decorator->GetLooks().Seed(5);
    Press(std::string(kTools) + "RandomLookButton");
    Press(std::string(kTools) + "LooksButton");
    Press(std::string(kPanel) + "Slot1");

    struct Case {
        const char* action;
        const char* answer;
        bool changes;
    };
    for (const Case& c :
         {Case{"Button_save", "Button_no", false}, Case{"Button_save", "Button_yes", true},
          Case{"Button_delete", "Button_no", false}, Case{"Button_delete", "Button_yes", true}}) {
        const std::string before = fs::exists(file) ? ReadFile(file) : "";
        Press(std::string(kPanel) + c.action);
        ASSERT_TRUE(Find(question)->ActiveSelf()) << c.action;
        EXPECT_EQ(ReadFile(file), before) << c.action << ": nothing before the answer";
        Press(question + "/Panel/" + c.answer);
        EXPECT_FALSE(Find(question)->ActiveSelf());
        const std::string after = fs::exists(file) ? ReadFile(file) : "";
        EXPECT_EQ(after != before, c.changes) << c.action << " then " << c.answer;
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(data / "looks" / "look_1.png"));
}

// The panel's and its question's controls take a thumb's press, apart from each other.
TEST_F(LooksScreenTest, ThePanelsControlsAreThumbSizedAndApart) {
    Press(std::string(kTools) + "LooksButton");
    Press(std::string(kPanel) + "Slot1");
    Press(std::string(kPanel) + "Button_save");
    Press(std::string(kPanel) + "Button_save");  // the slot holds a look now: the question
    auto* canvas = Find("/Canvas")->GetComponent<platform::Canvas>();
    for (const std::string root :
         {"/Canvas/PopupLooks/Panel/", "/Canvas/PopupLooks/PopupLookQuestion/"}) {
        std::vector<std::pair<std::string, platform::Rect>> areas;
        for (const platform::UiNode& n : canvas->Nodes()) {
            if (!n.object->GetComponent<platform::UiButton>() || !n.object->ActiveInHierarchy() ||
                n.object->Path().rfind(root, 0) != 0)
                continue;
            const platform::Rect b = platform::UiBounds(n.toCanvas, n.local);
            const Vec2 least = n.object->GetComponent<platform::UiVisual>()->MinHitSize();
            const float w = std::max(b.w, least.x), h = std::max(b.h, least.y);
            areas.emplace_back(n.object->Path(),
                               platform::Rect{b.x + b.w / 2 - w / 2, b.y + b.h / 2 - h / 2, w, h});
            EXPECT_GE(w, 96 - 0.01f) << n.object->Path();
            EXPECT_GE(h, 96 - 0.01f) << n.object->Path();
        }
        EXPECT_GE(areas.size(), root.find("Question") != std::string::npos ? 2u : 12u) << root;
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j) {
                const platform::Rect o = platform::UiIntersect(areas[i].second, areas[j].second);
                EXPECT_FALSE(o.w > 0.01f && o.h > 0.01f)
                    << areas[i].first << " and " << areas[j].first << " overlap";
            }
    }
}

// The clear view hides the UI; a tap anywhere, here on the figure, brings it back and asks
// nothing about the item under it.
TEST_F(LooksScreenTest, TheClearViewHidesTheUiUntilATapThatTakesNothingOff) {
    SceneObject* canvas = Find("/Canvas");
    Press(std::string(kTools) + "ClearViewButton");
    EXPECT_FALSE(canvas->ActiveSelf());
    Steps(3);
    EXPECT_FALSE(canvas->ActiveSelf()) << "it stays until a tap";
    const Look before = Current();
    // The middle of the screen, on the top the figure wears.
    for (auto kind : {platform::ReplayKind::MouseDown, platform::ReplayKind::MouseUp}) {
        platform::ReplayEvent e;
        e.kind = kind;
        e.x = 360;
        e.y = 500;
        engine->GetModule<platform::Input>()->Push(e);
        Steps();
    }
    Steps(2);
    EXPECT_TRUE(canvas->ActiveSelf());
    EXPECT_FALSE(Find("/Canvas/PopupUnequip")->ActiveSelf());
    EXPECT_EQ(Current(), before);
}

// The shared picture: twice the screen's size, in the pictures folder and the gallery, with
// the screenshot's message; the UI is not in it.
TEST_F(LooksScreenTest, TheSharedPictureIsTheSceneAtTwiceTheSizeWithoutTheUi) {
    Press(std::string(kTools) + "SharePictureButton");
    Steps(2);
    const std::string path = decorator->GetPictureView().LastPicture();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), data / "pictures");
    EXPECT_EQ(fs::path(path).extension(), ".png");
    SDL_Surface* picture = IMG_Load(path.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 1440);
    EXPECT_EQ(picture->h, 2560);
    // The reset button's middle, at twice the size: the picture shows the room there.
    auto* renderer = engine->GetModule<platform::Renderer>();
    platform::SurfacePtr screen = renderer->Capture(1, true);
    ASSERT_NE(screen, nullptr);
    auto pixel = [](SDL_Surface* s, int x, int y) {
        Uint32 v = 0;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        v = static_cast<Uint32*>(argb->pixels)[y * argb->pitch / 4 + x];
        SDL_FreeSurface(argb);
        return v & 0xffffff;
    };
    // The reset icon's ink, 52 px from the top left on the reference screen.
    EXPECT_NE(pixel(picture, 2 * 52, 2 * 52), pixel(screen.get(), 52, 52));
    SDL_FreeSurface(picture);
    SceneObject* popup = Find("/Canvas/PopupScreenshot");
    EXPECT_TRUE(popup->ActiveSelf());
    EXPECT_EQ(Find("/Canvas/PopupScreenshot/Panel/Message")
                  ->GetComponent<platform::UiText>()
                  ->GetText()
                  .rfind("Screenshot was successfully saved in album '", 0),
              0u);
}

}  // namespace
