// The looks layer's view of the catalogue, read from the manifest format.
#include "game/looks/look_catalogue.h"

#include <gtest/gtest.h>

#include "looks_fixtures.h"

namespace {

using namespace Quarn::Looks;
using looks_test::Shipped;

// Checks the catalogue reader from both sides: the first test pins facts of the catalogue the
// shared fixture provides, the second feeds ReadLookCatalogue small broken manifests and looks for
// the expected messages. The first is tied to the shipped data, so a changed item count or default
// skin must be matched here. The second carries its own text and does not depend on that data.
TEST(LookCatalogue, ReadsTheShippedManifest) {
    const LookCatalogue& cat = Shipped();
    EXPECT_EQ(cat.items.size(), 138u);
    EXPECT_EQ(cat.groups.size(), 21u);
    EXPECT_EQ(cat.essentialSlots, (std::vector<std::string>{"Skin", "Eyes", "Irises", "Eyebrows",
                                                            "Lips", "Underwear"}));
    EXPECT_EQ(cat.topSlots, (std::vector<std::string>{"TShirt", "Shirt"}));
    EXPECT_EQ(cat.bottomSlots, (std::vector<std::string>{"Pants", "Skirt"}));
    for (const std::string& slot : cat.essentialSlots)
        EXPECT_NE(cat.DefaultFor(slot), nullptr) << slot;
    EXPECT_EQ(cat.DefaultFor("Skin")->name, "SkinLight");

    const LookItem* dress = cat.Find("SundressDaisy");
    // ASSERT ends the test here if the dress is missing, before the lines below dereference the
    // pointer.
    ASSERT_NE(dress, nullptr);
    EXPECT_EQ(dress->group, "Dresses");
    EXPECT_EQ(dress->page, 1);
    EXPECT_EQ(dress->neededSlots, (std::vector<std::string>{"Shirt", "Skirt"}));
    ASSERT_NE(dress->FindColour("Rose"), nullptr);
    EXPECT_EQ(dress->FindColour("Rose")->colour, "#f4a6c6");
    EXPECT_TRUE(cat.Find("PrincessGown")->defaultLock);
    // A group that holds part of the default outfit is always worn by a random look; the
    // others half the time.
    auto group = [&](const char* name) {
        for (const LookGroup& g : cat.groups)
            if (g.name == name) return g.randomChance;
        // No chance from 0 to 1 equals -1, so a missing group fails the comparisons below.
        return -1.0;
    };
    EXPECT_EQ(group("Hair"), 1.0);
    EXPECT_EQ(group("Hats"), 0.5);
}

TEST(LookCatalogue, ReportsEveryProblemByName) {
    const char* item = R"({"lists": [{"groups": [{"name": "Tops", "items": [%s]}]}]})";
    auto withItems = [&](const char* items) {
        // A longer text would be cut at 1023 characters and fail as broken JSON instead of for its
        // own problem, so a bigger case needs a bigger buffer.
        char buf[1024];
        std::snprintf(buf, sizeof buf, item, items);
        return std::string(buf);
    };
    // Each pair holds a manifest and one message fragment per expected error. The palette case has
    // four colours but three errors: "pink", the nameless one and the second Sky; the first Sky is
    // fine.
    std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"{", {"m.json: not valid JSON (line 1"}},
        {"[]", {"m.json: not a JSON object"}},
        {"{}", {"m.json: \"lists\" is missing or not a list"}},
        {R"({"lists": [{"name": "Clothes"}, {"groups": [{"name": "Tops", "items": {}}]}]})",
         {"m.json: list 0 has no \"groups\" list",
          "m.json: list 1 group \"Tops\" \"items\" is not a list"}},
        {withItems(R"({"name": "Tee", "neededSlots": []})"),
         {"item \"Tee\" (m.json: list 0 group \"Tops\") needs no slot"}},
        {withItems(
             R"({"name": "Tee", "neededSlots": ["TShirt"]}, {"name": "Tee", "neededSlots": ["Shirt"]})"),
         {"two items are named \"Tee\""}},
        {withItems(R"({"name": "Tee", "neededSlots": ["TShirt", 3], "defaultLock": 1})"),
         {"\"neededSlots\" holds 3, not a name", "\"defaultLock\" is not true or false"}},
        {withItems(
             R"({"name": "Tee", "neededSlots": ["TShirt"], "palette": [{"name": "Rose", "colour": "pink"}, {"colour": "#ffffff"}, {"name": "Sky", "colour": "#9ad7f0"}, {"name": "Sky", "colour": "#9ad7f1"}]})"),
         {"colour \"Rose\" is \"pink\", not \"#rrggbb\"", "has no \"name\"",
          "colour \"Sky\" is named twice"}},
        {R"({"lists": [], "looks": {"topSlots": "TShirt", "dressChance": 2}})",
         {"\"looks\" \"topSlots\" is not a list",
          "\"dressChance\" is 2, not a number from 0 to 1"}},
    };
    for (auto& [text, messages] : cases) {
        SCOPED_TRACE(text);
        auto r = ReadLookCatalogue(text, "m.json");
        ASSERT_FALSE(r);
        // The count catches surplus errors, which the fragment search below would let through. It
        // also shows that reading goes on after a problem: the slot 3 and the defaultLock 1 must
        // both be reported.
        EXPECT_EQ(r.errors().size(), messages.size()) << r.Message();
        for (const std::string& m : messages)
            EXPECT_NE(r.Message().find(m), std::string::npos) << m << "\nin: " << r.Message();
    }
}

}  // namespace
