// Colours chosen per item over the shipped main scene: kept in colours.json across a restart
// and drawn on the worn layers, a damaged file kept aside, an item put on later in its colour,
// and the colour strip offering the selected worn item's palette.
#include "game/looks_screen/item_colours.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/app.h"
#include "app/registry.h"
#include "game/decorator/slot_decorator.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/paths.h"
#include "platform/ui/visual.h"
#include "support/bound_engine.h"
#include "support/main_scene.h"
#include "vendor_sim/ads/ad_simulator.h"

namespace {

namespace fs = std::filesystem;
using platform::SceneObject;
using platform::SpritePtr;
using platform::SpriteRenderer;
using Quarn::SlotDecorator::Item;
using Quarn::SlotDecorator::ItemColours;
using Quarn::SlotDecorator::SlotDecorator;

// A swatch's index is appended to this prefix, so Swatch(1) looks up ".../Swatches/ColourSwatch1".
const std::string kSwatches = "/Canvas/SafeArea/ColourStrip/Swatches/ColourSwatch";

// Drops the leading "#" and reads the rest as base 16: "#f4a6c6" gives 0xf4a6c6. The top byte
// stays zero, so the result compares directly with a pixel masked by 0xffffff.
uint32_t Rgb(const std::string& hex) {
    return static_cast<uint32_t>(std::stoul(hex.substr(1), nullptr, 16));
}

// The first pixel (whole raster at nominal size, x, y) that `sprite` paints exactly in `rgb`.
std::optional<std::pair<int, int>> FindPixel(const SpritePtr& sprite, uint32_t rgb) {
    // A sprite with no raster, or an empty one, counts as not painting the colour.
    auto r = sprite->Source().RasterFor(1);
    if (!r || r->Empty()) return std::nullopt;
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x) {
            // The pitch is a row's length in bytes and may include padding, so pitch / 4, not the
            // width, is the step from one row of 32-bit pixels to the next.
            uint32_t p =
                static_cast<const uint32_t*>(r->pixels->pixels)[y * (r->pixels->pitch / 4) + x];
            // Only fully opaque pixels count, which leaves out soft edges. Adding the trim offsets
            // turns a place in the trimmed raster into one in the whole sprite: with trimX 40,
            // raster column 3 is reported as 43.
            if ((p >> 24) == 0xff && (p & 0xffffff) == rgb)
                return std::make_pair(x + r->trimX, y + r->trimY);
        }
    return std::nullopt;
}

// Undoes FindPixel's trim offset, so a place found in one sprite can be read in a recoloured one
// even if that is trimmed differently. The alpha is dropped, and a place outside the raster gives
// 0, the same as black, so the expected colour should not be black.
uint32_t PixelAt(const SpritePtr& sprite, std::pair<int, int> at) {
    auto r = sprite->Source().RasterFor(1);
    if (!r || r->Empty()) return 0;
    int x = at.first - r->trimX, y = at.second - r->trimY;
    if (x < 0 || y < 0 || x >= r->width || y >= r->height) return 0;
    return static_cast<const uint32_t*>(r->pixels->pixels)[y * (r->pixels->pitch / 4) + x] &
           0xffffff;
}

// Each test gets a data folder of its own, and the folder outlives the engine: calling Start twice
// in one test is therefore a restart over the files the first run wrote.
class ItemColoursTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Done here rather than in Start because the palette error test loads a scene in an engine
        // it makes itself, without calling Start.
        app::RegisterAllComponents();
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array,
        // and `data` can take it only after the call.
        char pattern[] = "/tmp/item_colours_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        data = pattern;
    }
    void TearDown() override {
        // The engine goes before the folder, so no running game still has its files there.
        engine.reset();
        fs::remove_all(data);
    }
    // Starts the game over the data folder (again: a restart).
    void Start() {
        // The old engine is gone before the new one reads the folder. Objects, sprites and hooks
        // taken from the earlier run must be fetched or set again afterwards; plain values such as
        // a palette or a pixel position carry over.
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
    ItemColours& Colours() { return decorator->GetItemColours(); }
    // Finds the item as the catalogue holds it, not the copy the figure wears, by searching each
    // group of each list. An unlisted name gives null.
    Item* Template(const std::string& name) {
        for (const auto& list : decorator->GetOutfit().itemGroupsLists)
            for (const auto& group : list->groups)
                for (const auto& item : group->items)
                    if (item->Object().Name() == name) return item.Get();
        return nullptr;
    }
    // Selects the group that lists `item`, as the page and group buttons do.
    void SelectGroupOf(const std::string& item) {
        const auto& lists = decorator->GetOutfit().itemGroupsLists;
        for (size_t l = 0; l < lists.size(); ++l)
            for (size_t g = 0; g < lists[l]->groups.size(); ++g)
                for (const auto& i : lists[l]->groups[g]->items)
                    if (i->Object().Name() == item) {
                        // The list has to be in view before its group button is pressed, since
                        // btnItemGroups is indexed by a group's place within the viewed list.
                        decorator->ViewItemGroupList(static_cast<int32_t>(l));
                        decorator->OnItemGroupBtnPressed(decorator->btnItemGroups[g].Get());
                        Steps();
                        return;
                    }
        ADD_FAILURE() << "no group lists " << item;
    }
    // itemsInSelectedGroup and btnItems run in parallel, so the index of an item is the index of
    // its button. Only the selected group is searched: call SelectGroupOf first, or the answer is
    // null.
    SceneObject* ButtonOf(const std::string& item) {
        for (size_t k = 0; k < decorator->itemsInSelectedGroup.size(); ++k)
            if (decorator->itemsInSelectedGroup[k]->Object().Name() == item)
                return decorator->btnItems[k].Get();
        return nullptr;
    }
    // Puts the item on by its button, so the strip offers its colours.
    void PressItem(const std::string& item) {
        SelectGroupOf(item);
        SceneObject* button = ButtonOf(item);
        ASSERT_NE(button, nullptr) << item;
        // The button is a toggle: pressing it for a worn top takes the top off, as the strip test
        // does at its end. Use this helper for items that are not on yet.
        decorator->OnItemBtnPressed(button);
        Steps();
    }
    SceneObject* Swatch(int k) { return engine->FindByPath(kSwatches + std::to_string(k)); }
    // The first layer of the item's displayed instance, and of its template.
    SpriteRenderer* ShownLayer(const std::string& item) {
        // Gives null while the item is not worn, so tests check that before they read the sprite.
        auto* e = decorator->displayedItemsForTemplates.Find(Template(item));
        if (!e || !e->displayed) return nullptr;
        return e->displayed->Object().GetComponentInTree<SpriteRenderer>(true);
    }
    // Read from the template, which recolouring leaves alone, so this is the reference for the
    // art's own colours even while the worn copy shows another.
    SpritePtr OwnLayer(const std::string& item) {
        return Template(item)->Object().GetComponentInTree<SpriteRenderer>(true)->GetSprite();
    }
    std::vector<Quarn::Looks::PaletteColour> Palette(const std::string& item) {
        return ItemColours::PaletteOf(Template(item));
    }
    // A missing file reads as an empty string.
    std::string FileText(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    fs::path data;
    // Capturing starts with the fixture, before any engine does, so lines logged during the
    // start-up are in it too.
    platform::ScopedLogCapture log;
    game_test::BoundEngine engine;
    SlotDecorator* decorator = nullptr;
};

TEST_F(ItemColoursTest, AColourChosenOnTheStripSurvivesARestartOnTheWornLayers) {
    Start();
    PressItem("TeeStripes");
    ASSERT_TRUE(decorator->HasItemTemplateEquipped(Template("TeeStripes")));
    const auto palette = Palette("TeeStripes");
    // Swatch 1 is pressed below, so the palette needs a second colour besides the one the art is
    // painted in.
    ASSERT_GE(palette.size(), 2u);
    // Where the art paints its own colour: the region the colour replaces.
    auto tinted = FindPixel(OwnLayer("TeeStripes"), Rgb(palette[0].colour));
    ASSERT_TRUE(tinted) << "the art paints " << palette[0].colour << " somewhere";

    int calls = 0;
    ItemColours::ColourMap seenBefore, seenAfter;
    // The hook gets the whole map from before and after the change, not just the item that
    // changed. An item without a choice has no entry, hence the empty map before the first press.
    Colours().onChanged = [&](const auto& before, const auto& after) {
        ++calls;
        seenBefore = before;
        seenAfter = after;
    };
    decorator->OnColourSwatchPressed(Swatch(1));
    Steps();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seenBefore.empty());
    EXPECT_EQ(seenAfter, (ItemColours::ColourMap{{"TeeStripes", palette[1].name}}));
    // The file stores the colour's name, not its hex value. The comparison is on the exact text,
    // so key order and spacing matter too.
    EXPECT_EQ(FileText(data / "colours.json"),
              "{\"version\":1,\"colours\":{\"TeeStripes\":\"" + palette[1].name + "\"}}");
    // The place where the template shows palette[0] must now show palette[1] on the worn copy.
    EXPECT_EQ(PixelAt(ShownLayer("TeeStripes")->GetSprite(), *tinted), Rgb(palette[1].colour));
    // The same colour again is no change.
    decorator->OnColourSwatchPressed(Swatch(1));
    EXPECT_EQ(calls, 1);

    Start();
    EXPECT_EQ(Colours().Colours(), (ItemColours::ColourMap{{"TeeStripes", palette[1].name}}));
    ASSERT_NE(ShownLayer("TeeStripes"), nullptr) << "the save file put the top on again";
    EXPECT_EQ(PixelAt(ShownLayer("TeeStripes")->GetSprite(), *tinted), Rgb(palette[1].colour));
    // The template still has its own colour: the choice was applied to the worn copy's sprite, not
    // painted into the shared art.
    EXPECT_EQ(PixelAt(OwnLayer("TeeStripes"), *tinted), Rgb(palette[0].colour));
}

TEST_F(ItemColoursTest, ADamagedColoursFileIsKeptAsideAndTheGameStartsInTheArtsColours) {
    // The text stops right after a key's colon, so it cannot be parsed. The temporary stream
    // closes at the end of this statement, which puts the text on disk before Start reads it.
    std::ofstream(data / "colours.json") << "{\"version\":1,\"colours\":{\"TeeStripes\":";
    Start();
    EXPECT_TRUE(Colours().Colours().empty());
    int kept = 0;
    // The name continues after "damaged-", so the file is matched by its prefix, and its content
    // must equal the broken text exactly.
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().starts_with("colours.json.damaged-")) {
            ++kept;
            EXPECT_EQ(FileText(e.path()), "{\"version\":1,\"colours\":{\"TeeStripes\":");
        }
    EXPECT_EQ(kept, 1);
    EXPECT_FALSE(fs::exists(data / "colours.json"));
    bool said = false;
    for (const auto& m : log->Messages()) said |= m.find("colours.json") != std::string::npos;
    EXPECT_TRUE(said) << "a log line names the file";
    PressItem("TeeStripes");
    // This compares the sprites themselves, not pixels: with no colour chosen, the worn layer uses
    // the template's very sprite.
    EXPECT_EQ(ShownLayer("TeeStripes")->GetSprite(), OwnLayer("TeeStripes"));
}

TEST_F(ItemColoursTest, AnItemPutOnLaterIsInItsColourAndItsIconToo) {
    Start();
    const auto palette = Palette("SkirtPleated");
    ASSERT_GE(palette.size(), 3u);
    int calls = 0;
    Colours().onChanged = [&](const auto&, const auto&) { ++calls; };
    // Setting a colour directly stores it without calling onChanged, unlike a press on a swatch,
    // and works for an item that is not worn.
    Colours().SetColour("SkirtPleated", palette[2].name);
    EXPECT_EQ(calls, 0) << "only the strip's choices are the player's steps";
    EXPECT_FALSE(decorator->HasItemTemplateEquipped(Template("SkirtPleated")));
    auto tinted = FindPixel(OwnLayer("SkirtPleated"), Rgb(palette[0].colour));
    ASSERT_TRUE(tinted);

    PressItem("SkirtPleated");
    ASSERT_NE(ShownLayer("SkirtPleated"), nullptr);
    EXPECT_EQ(PixelAt(ShownLayer("SkirtPleated")->GetSprite(), *tinted), Rgb(palette[2].colour));
    // The icon is the image on the button's first child.
    auto* icon = ButtonOf("SkirtPleated")->Children().front()->GetComponent<platform::UiImage>();
    SpritePtr ownIcon = Template("SkirtPleated")->iconSprite;
    auto iconPixel = FindPixel(ownIcon, Rgb(palette[0].colour));
    ASSERT_TRUE(iconPixel);
    EXPECT_EQ(PixelAt(icon->GetSprite(), *iconPixel), Rgb(palette[2].colour));

    // A tap on the worn skirt: the question pictures it in its colour too. The hem's lowest
    // tinted pixel lies under nothing else; canvas pixels map onto world units as the scene
    // places its layers.
    auto hem = [&]() -> std::optional<std::pair<int, int>> {
        auto r = OwnLayer("SkirtPleated")->Source().RasterFor(1);
        // Rows are scanned from the bottom up, so the first match is on the lowest tinted row. The
        // result is then moved 6 pixels up, off the very edge and into the skirt.
        for (int y = r->height - 1; y >= 0; --y)
            for (int x = 0; x < r->width; ++x) {
                uint32_t p =
                    static_cast<const uint32_t*>(r->pixels->pixels)[y * (r->pixels->pitch / 4) + x];
                if ((p & 0xffffff) == Rgb(palette[0].colour) && (p >> 24) == 0xff)
                    return std::make_pair(x + r->trimX, y + r->trimY - 6);
            }
        return std::nullopt;
    }();
    ASSERT_TRUE(hem);
    auto* camera = engine->FindByPath("/Main Camera")->GetComponent<platform::Camera>();
    // 100 canvas pixels make one world unit, with the origin at pixel (360, 640) and y turned
    // over, as pixel rows grow downwards. Pixel (360, 900) becomes (0, -2.6).
    decorator->HandleOnTouchDownEvent(
        camera->WorldToScreen({hem->first / 100.f - 3.6f, 6.4f - hem->second / 100.f, 0}));
    Steps();
    platform::UiImage* question = decorator->GetTapToUnequip().imgItemToUnequip.Get();
    ASSERT_NE(question, nullptr);
    // Makes sure the tap hit the worn skirt and not another layer; the picture comparison below
    // would mean little otherwise.
    EXPECT_EQ(
        decorator->displayedItemToUnequip.Get(),
        decorator->displayedItemsForTemplates.Find(Template("SkirtPleated"))->displayed.Get());
    EXPECT_EQ(question->GetSprite(), icon->GetSprite());
    // Answering false leaves the skirt on, which the ShownLayer check below relies on.
    decorator->OnUnequipItemA(false);

    // Back to the art's own colours.
    Colours().SetColour("SkirtPleated", "");
    // An empty colour name removes the choice, and both the layer and the icon return to the
    // original sprites, not to recoloured copies that look the same.
    EXPECT_EQ(ShownLayer("SkirtPleated")->GetSprite(), OwnLayer("SkirtPleated"));
    EXPECT_EQ(icon->GetSprite(), ownIcon);
    // Clearing the last choice leaves a file with an empty map rather than deleting it.
    EXPECT_EQ(FileText(data / "colours.json"), "{\"version\":1,\"colours\":{}}");
}

TEST_F(ItemColoursTest, UnknownItemsAndColoursAreRefusedNamingBoth) {
    Start();
    struct Case {
        const char *item, *colour;
    };
    // Three ways to be refused: an item that does not exist, a colour missing from an item's
    // palette, and an item that has no palette.
    for (Case c :
         {Case{"NoSuchItem", "Rose"}, Case{"SkirtPleated", "Tartan"}, Case{"TeeHeart", "Rose"}}) {
        Colours().SetColour(c.item, c.colour);
        bool named = false;
        // One message must hold both names. The log keeps the lines of earlier cases, but each
        // case has a different item, so an old line cannot satisfy a later one.
        for (const auto& m : log->Messages())
            named |= m.find(c.item) != std::string::npos && m.find(c.colour) != std::string::npos;
        EXPECT_TRUE(named) << c.item << " / " << c.colour;
    }
    EXPECT_TRUE(Colours().Colours().empty());
    EXPECT_FALSE(fs::exists(data / "colours.json"));
}

TEST_F(ItemColoursTest, TheStripOffersThePaletteOfTheSelectedWornItem) {
    Start();
    SceneObject* strip = engine->FindByPath("/Canvas/SafeArea/ColourStrip");
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->ActiveSelf()) << "the first group's worn item has no palette";

    // Tops: the worn heart tee has no palette.
    SelectGroupOf("TeeStripes");
    // The group lists TeeStripes, which has a palette, yet the strip stays hidden: it follows the
    // item worn, not what the group could offer.
    EXPECT_FALSE(strip->ActiveSelf());

    PressItem("TankMint");
    ASSERT_TRUE(strip->ActiveSelf());
    const auto palette = Palette("TankMint");
    // Swatch k stands for palette entry k, and its first child is the mark shown on the chosen
    // colour.
    for (size_t k = 0; k < palette.size(); ++k) {
        SceneObject* s = Swatch(static_cast<int>(k));
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->ActiveSelf());
        SpritePtr shown = s->GetComponent<platform::UiImage>()->GetSprite();
        EXPECT_TRUE(FindPixel(shown, Rgb(palette[k].colour))) << "swatch " << k;
        EXPECT_FALSE(s->Children().front()->ActiveSelf()) << "nothing chosen yet";
    }
    decorator->OnColourSwatchPressed(Swatch(2));
    Steps();
    for (size_t k = 0; k < palette.size(); ++k)
        EXPECT_EQ(Swatch(static_cast<int>(k))->Children().front()->ActiveSelf(), k == 2);

    // Another group: its worn item is offered, or nothing.
    PressItem("SkirtPleated");
    EXPECT_TRUE(strip->ActiveSelf());
    EXPECT_EQ(Colours().SelectedItem(), Template("SkirtPleated"));
    // Only the group is selected here and no item is pressed. The tank is still worn under the
    // skirt's selection, so it becomes the selected item again and its mark returns to swatch 2.
    SelectGroupOf("TankMint");
    EXPECT_EQ(Colours().SelectedItem(), Template("TankMint")) << "the group's worn item";
    EXPECT_TRUE(Swatch(2)->Children().front()->ActiveSelf());
    // Taken off (no top is essential): nothing of the group is worn, no strip.
    decorator->OnItemBtnPressed(ButtonOf("TankMint"));
    Steps();
    EXPECT_EQ(Colours().SelectedItem(), nullptr);
    EXPECT_FALSE(strip->ActiveSelf());
}

TEST_F(ItemColoursTest, APaletteFieldThatIsWrongIsALoadErrorNamingIt) {
    // A bare engine is enough, since only loading is tested; `decorator` stays null in this test.
    platform::EngineConfig c;
    c.contentDir = data.string();
    engine = std::make_unique<platform::Engine>(c);
    struct Case {
        const char *colours, *error;
    };
    // The cases are, in order: five hex digits instead of six, a word for a colour, no name, a
    // misspelt key, and an entry that is not an object.
    for (Case k :
         {Case{R"([{"name": "Rose", "colour": "#f4a6c"}])", R"("colour" must be "#rrggbb")"},
          Case{R"([{"name": "Rose", "colour": "pink"}])", "got \"pink\""},
          Case{R"([{"colour": "#f4a6c6"}])", R"(needs a "name")"},
          Case{R"([{"name": "Rose", "color": "#f4a6c6"}])", R"(unknown key "color")"},
          Case{R"(["Rose"])", "expected a colour"}}) {
        // Each case overwrites the same scene file, and the temporary stream below closes it
        // before LoadScene reads it.
        fs::path scene = data / "palette.json";
        std::ofstream(scene) << R"({"objects": [{"name": "Hat", "components": [{"component": )"
                                R"("ItemPalette", "fields": {"colours": )"
                             << k.colours << "}}]}]}";
        platform::Result<> r = engine->LoadScene(scene.string());
        // Stops the test if a wrong palette loads, as there would be no first error to read below.
        ASSERT_FALSE(r.ok()) << k.colours;
        EXPECT_NE(r.errors()[0].find("field \"colours\""), std::string::npos) << r.errors()[0];
        EXPECT_NE(r.errors()[0].find(k.error), std::string::npos) << r.errors()[0];
    }
}

}  // namespace
