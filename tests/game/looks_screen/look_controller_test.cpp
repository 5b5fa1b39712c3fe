// The controller over small scenes of its own: a look applied over an outfit the start-up left
// with an item holding only some of its slots, colour steps, and locked items with ads removed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/decorator/decorator_checks.h"
#include "game/dressup/decorator_scene.h"
#include "game/input/scene_pieces.h"
#include "game/looks/look.h"
#include "game/looks/look_files.h"

namespace dressup_test {
namespace {

using LookControllerTest = DecoratorTest;

// The saved tee takes the shirt slot from the default suit, which the start-up then gives only
// the pants slot. A look of another tee alone must not leave the suit on: it needs the shirt
// slot the new tee takes, yet it holds only the pants.
TEST_F(LookControllerTest, AnItemHoldingOnlySomeOfItsSlotsGoesWhenTheLookLeavesItOff) {
    WriteOutfit({{"Shirt", "Tee"}});
    Start(CatalogueScene({{"Suit", {"Shirt", "Pants"}}, {"Tee", {"Shirt"}}, {"Tee2", {"Shirt"}}},
                         {"Suit"}, {}, {{{"Suit", "Tee", "Tee2"}}}));
    ASSERT_EQ(Held(), (std::vector<std::string>{"Shirt=Tee", "Pants=Suit"}));
    Quarn::Looks::Look target;
    target.items = {"Tee2"};
    EXPECT_TRUE(D().GetLooks().Apply(target));
    EXPECT_EQ(Held(), (std::vector<std::string>{"Shirt=Tee2"}));
    EXPECT_EQ(Record(), (std::vector<std::string>{"Shirt=Tee2"}));
}

// A colour chosen elsewhere is a step: undo and redo set it back and forth through the hook,
// and an outfit change between keeps its own step.
TEST_F(LookControllerTest, AColourStepIsUndoneAndRedoneThroughTheHook) {
    Start(CatalogueScene({{"Tee", {"Shirt"}}, {"Tee2", {"Shirt"}}}, {"Tee"}, {},
                         {{{"Tee", "Tee2"}}}));
    std::map<std::string, std::string> colours;
    auto& looks = D().GetLooks();
    looks.currentColours = [&] { return colours; };
    looks.setColour = [&](const std::string& item, const std::string& colour) {
        if (colour.empty())
            colours.erase(item);
        else
            colours[item] = colour;
    };
    colours["Tee"] = "Sky";
    looks.RecordColourStep({}, colours);
    looks.Record([] {});  // nothing changed: no step
    looks.Record([&] { D().EquipItemTemplate(T("Tee2")); });
    ASSERT_EQ(looks.History().Steps(), 2u);

    looks.Undo();
    EXPECT_EQ(Held(), (std::vector<std::string>{"Shirt=Tee"}));
    EXPECT_EQ(colours, (std::map<std::string, std::string>{{"Tee", "Sky"}}));
    looks.Undo();
    EXPECT_TRUE(colours.empty()) << "the colour went back to the art's own";
    EXPECT_EQ(Held(), (std::vector<std::string>{"Shirt=Tee"}));
    looks.Redo();
    EXPECT_EQ(colours, (std::map<std::string, std::string>{{"Tee", "Sky"}}));
    looks.Redo();
    EXPECT_EQ(Held(), (std::vector<std::string>{"Shirt=Tee2"}));
    EXPECT_EQ(colours, (std::map<std::string, std::string>{{"Tee", "Sky"}}));
}

// A locked item is what the item buttons show as locked: with ads removed none is, and a look
// wears it.
class LockedWithAds : public LookControllerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LockedWithAds, ALockedItemIsLockedUnlessAdsAreRemoved) {
    const bool removeAds = GetParam();
    auto scene = nlohmann::json::parse(CatalogueScene({{"Tee", {"Shirt"}}, {"Gown", {"Shirt"}}},
                                                      {"Tee"}, {}, {{{"Tee", "Gown"}}}));
    for (auto& t : scene["templates"])
        if (t["name"] == "Gown") t["components"][0]["fields"]["defaultLock"] = true;
    scene["objects"].push_back(scene_pieces::AdManagerObject(removeAds));
    Start(scene.dump());
    auto& looks = D().GetLooks();
    const auto* gown = looks.Catalogue().Find("Gown");
    ASSERT_NE(gown, nullptr);
    EXPECT_EQ(looks.Locks().IsLocked(*gown), !removeAds);

    Quarn::Looks::LookStore store(DataDir());
    Quarn::Looks::Look look;
    look.items = {"Gown"};
    ASSERT_TRUE(store.Save(1, look));
    auto loaded = store.Load(1, looks.Catalogue(), looks.Locks());
    ASSERT_TRUE(loaded && *loaded);
    looks.ApplyAsStep((*loaded)->look);
    EXPECT_EQ(D().HasItemTemplateEquipped(T("Gown")), removeAds);
}

INSTANTIATE_TEST_SUITE_P(AdsOnAndRemoved, LockedWithAds, ::testing::Bool());

// --check names a looks panel whose slots are not eight buttons.
TEST_F(LookControllerTest, TheCheckNamesSlotsThatAreNotEightButtons) {
    auto scene =
        nlohmann::json::parse(CatalogueScene({{"Tee", {"Shirt"}}}, {"Tee"}, {}, {{{"Tee"}}}));
    auto& fields = scene["objects"][0]["components"][2]["fields"];
    fields["popupLooks"] = "/Pages";
    fields["lookSlots"] = {"/Pages/P0", nullptr};
    const std::string path = (root / "content/check.json").string();
    std::ofstream(path) << scene.dump();
    platform::EngineConfig config;
    config.contentDir = (root / "content").string();
    engine = std::make_unique<Engine>(config);
    ASSERT_TRUE(engine->LoadScene(path, /*runCreation=*/false).ok());
    // The small scene lacks the panels too; the looks' lines are those naming lookSlots.
    std::vector<std::string> lines;
    const platform::Result<> checked = CheckPanels(*engine);
    for (const std::string& line : checked.errors())
        if (line.find("lookSlots") != std::string::npos) lines.push_back(line);
    const std::string where = "SlotDecorator on object Main Camera";
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "lookSlots of " + where + " holds 2 objects; the saved looks panel has 8 slots",
            "lookSlots[0] of " + where + " (/Pages/P0) has no UiButton: that slot cannot be chosen",
            "lookSlots[1] of " + where + " is not set: that slot cannot be chosen"}));
}

}  // namespace
}  // namespace dressup_test
