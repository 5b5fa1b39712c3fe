// The difference between two looks as equip operations: the model of the engine's rules, and
// plans that end exactly at the target look.
#include "game/looks/look_changes.h"

#include <gtest/gtest.h>

#include "game/looks/random_look.h"
#include "looks_fixtures.h"

namespace {

using namespace Quarn::Looks;
using Kind = LookChange::Kind;
using looks_test::Generated;
using looks_test::Shipped;

// Hat+Hair, Hair+Hat_1, and a face that is essential with its default.
LookCatalogue Small() {
    LookCatalogue c;
    c.essentialSlots = {"Skin"};
    c.items = {{"A", "G", 0, {"Hat", "Hair"}, false, {}},
               {"B", "G", 0, {"Hair", "Hat_1"}, false, {}},
               {"SkinDefault", "F", 0, {"Skin", "Skin_1"}, false, {}},
               {"SkinTan", "F", 0, {"Skin"}, false, {{"Warm", "#c98e68"}}},
               {"Scarf", "G", 0, {"Scarf"}, false, {}}};
    c.defaultItems = {"SkinDefault"};
    return c;
}

TEST(OutfitModel, FollowsTheEquipEngineRules) {
    LookCatalogue c = Small();
    OutfitModel m(c, Look{{"A", "SkinDefault"}, {}});

    // An equip takes off every holder of its slots whole: A leaves Hat too.
    m.Apply({Kind::Equip, "B", {}});
    EXPECT_EQ(
        m.Slots(),
        (std::map<std::string, std::string>{
            {"Hair", "B"}, {"Hat_1", "B"}, {"Skin", "SkinDefault"}, {"Skin_1", "SkinDefault"}}));
    // Equipping what is worn, or taking off what is not, changes nothing.
    auto before = m.Slots();
    m.Apply({Kind::Equip, "B", {}});
    m.Apply({Kind::Unequip, "A", {}});
    m.Apply({Kind::Equip, "NoSuchItem", {}});
    EXPECT_EQ(m.Slots(), before);

    // Taking an item off an essential slot brings the default back into its empty slots: the
    // tan skin displaced the default whole, so the default returns to both.
    m.Apply({Kind::Equip, "SkinTan", {}});
    EXPECT_EQ(m.Slots().count("Skin_1"), 0u);
    m.Apply({Kind::Unequip, "SkinTan", {}});
    EXPECT_EQ(m.Slots().at("Skin"), "SkinDefault");
    EXPECT_EQ(m.Slots().at("Skin_1"), "SkinDefault");

    m.Apply({Kind::SetColour, "SkinTan", "Warm"});
    EXPECT_EQ(m.Current().colours.at("SkinTan"), "Warm");
    m.Apply({Kind::SetColour, "SkinTan", ""});
    EXPECT_TRUE(m.Current().colours.empty());
}

TEST(PlanChanges, SaysOnlyWhatChanges) {
    LookCatalogue c = Small();
    Look from{{"A", "SkinDefault", "Scarf"}, {{"SkinTan", "Warm"}}};
    Look to{{"B", "SkinDefault"}, {}};
    // A is taken off by B's equip; the scarf needs its own unequip; the colour is cleared.
    EXPECT_EQ(PlanChanges(c, from, to),
              (std::vector<LookChange>{{Kind::Equip, "B", {}},
                                       {Kind::Unequip, "Scarf", {}},
                                       {Kind::SetColour, "SkinTan", ""}}));
    EXPECT_TRUE(PlanChanges(c, to, to).empty());
}

// Any wearable look to any other, through the model, ends exactly at the target: the same
// items holding the same slots, and the same colours.
TEST(PlanChanges, RoundTripsBetweenRandomLooks) {
    struct Case {
        std::string name;
        LookCatalogue catalogue;
    };
    std::vector<Case> cases = {{"shipped", Shipped()}};
    for (uint64_t seed = 1; seed <= 10; ++seed)
        cases.push_back({"generated " + std::to_string(seed), Generated(seed)});
    LockState open;
    open.allUnlocked = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookRng rng(31);
        RandomLooks looks(c.catalogue, open);
        Look from = looks.Draw(rng);
        for (int i = 0; i < 300; ++i) {
            Look to = looks.Draw(rng, &from);
            OutfitModel m(c.catalogue, from);
            m.Apply(PlanChanges(c.catalogue, from, to));
            ASSERT_EQ(m.Slots(), SlotTable(c.catalogue, to)) << "step " << i;
            ASSERT_EQ(m.Current(), to) << "step " << i;
            // And straight back, as an undo does.
            OutfitModel back(c.catalogue, to);
            back.Apply(PlanChanges(c.catalogue, to, from));
            ASSERT_EQ(back.Current(), from) << "step " << i;
            from = to;
        }
    }
}

}  // namespace
