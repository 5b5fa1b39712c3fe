// Random looks keep every rule of the equip engine, over the shipped catalogue and over
// generated ones, and are the same for a seed on every platform.
#include "game/looks/random_look.h"

#include <gtest/gtest.h>

#include <map>

#include "game/looks/look.h"
#include "looks_fixtures.h"

namespace {

using namespace Quarn::Looks;
using looks_test::Generated;
using looks_test::Shipped;

// The generator's numbers are pinned: the same seed must give the same look everywhere.
TEST(LookRng, IsTheSameSequenceEverywhere) {
    LookRng rng(0);
    EXPECT_EQ(rng.Next(), 0xe220a8397b1dcdafull);
    EXPECT_EQ(rng.Next(), 0x6e789e6aa1b965f4ull);
    EXPECT_EQ(rng.Next(), 0x06c45d188009454full);
    LookRng small(7);
    std::map<uint64_t, int> seen;
    for (int i = 0; i < 3000; ++i) ++seen[small.Below(3)];
    ASSERT_EQ(seen.size(), 3u);  // 0, 1 and 2 only, each about a third
    for (auto& [v, n] : seen) EXPECT_NEAR(n, 1000, 150) << v;
    EXPECT_EQ(small.Below(0), 0u);
}

struct LockCase {
    const char* name;
    LockState locks;
};

TEST(RandomLook, ShippedCatalogueKeepsEveryRule) {
    const LookCatalogue& cat = Shipped();
    ASSERT_FALSE(cat.items.empty());
    LockState someUnlocked;
    someUnlocked.unlocked = {"EyesCat", "PrincessGown", "Tiara", "Jumpsuit"};
    LockState all;
    all.allUnlocked = true;
    for (const LockCase& c : {LockCase{"as shipped", {}}, LockCase{"some unlocked", someUnlocked},
                              LockCase{"ads removed", all}}) {
        SCOPED_TRACE(c.name);
        LookRng rng(2026);
        RandomLooks looks(cat, c.locks);
        int dresses = 0;
        std::set<std::string> worn;
        for (int i = 0; i < 1000; ++i) {
            Look look = looks.Draw(rng);
            auto ok = CheckLook(cat, c.locks, look);
            ASSERT_TRUE(ok) << "look " << i << ": " << ok.Message();
            for (const std::string& item : look.items) {
                worn.insert(item);
                if (cat.Find(item)->palette.empty()) continue;
                EXPECT_TRUE(look.colours.count(item)) << item << " has a palette but no colour";
            }
            dresses += look.items.count("SundressDaisy") + look.items.count("PartyDress") +
                       look.items.count("SailorDress") + look.items.count("Overalls");
        }
        // Both ways of dressing come up, and the draw reaches well into the catalogue.
        EXPECT_GT(dresses, 100);
        EXPECT_LT(dresses, 600);
        EXPECT_GT(worn.size(), cat.items.size() / 2);
        if (c.locks.allUnlocked) {
            EXPECT_TRUE(worn.count("PrincessGown") && worn.count("Jumpsuit"));
        }
    }
}

TEST(RandomLook, GeneratedCataloguesKeepEveryRule) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("catalogue seed " + std::to_string(seed));
        LookCatalogue cat = Generated(seed);
        LockState locks;
        LookRng rng(seed * 977);
        RandomLooks looks(cat, locks);
        for (int i = 0; i < 1000; ++i) {
            Look look = looks.Draw(rng);
            auto ok = CheckLook(cat, locks, look);
            ASSERT_TRUE(ok) << "look " << i << ": " << ok.Message();
        }
    }
}

TEST(RandomLook, SameSeedSameLookAndDiffersFromTheCurrentOne) {
    const LookCatalogue& cat = Shipped();
    LookRng a(99), b(99);
    Look first = RandomLook(cat, {}, a);
    EXPECT_EQ(first, RandomLook(cat, {}, b));

    // A catalogue with one look only: asking for another still gives a wearable one.
    LookCatalogue one;
    one.essentialSlots = {"Skin"};
    one.items = {{"SkinA", "G", 0, {"Skin"}, false, {}}};
    one.groups = {{"G", 0, {0}, 1.0}};
    one.defaultItems = {"SkinA"};
    Look only = RandomLook(one, {}, a);
    EXPECT_EQ(RandomLook(one, {}, a, &only), only);

    // With a current look, a new one is drawn unless it comes out the same; the player's
    // colours for items the new look leaves off are kept.
    Look current = first;
    current.colours["Beanie"] = "Sky";
    std::string beanie = "Sky";
    int kept = 0;
    for (int i = 0; i < 50; ++i) {
        Look next = RandomLook(cat, {}, a, &current);
        EXPECT_NE(next, current);
        if (next.items.count("Beanie")) {
            beanie = next.colours.at("Beanie");
        } else {
            EXPECT_EQ(next.colours.at("Beanie"), beanie);
            ++kept;
        }
        current = next;
    }
    EXPECT_GT(kept, 0);
}

// An essential slot whose only unlocked items cannot fit falls back to its default item, as
// the engine's refill would; a catalogue that cannot dress the figure still gets the slots.
TEST(RandomLook, FallsBackToDefaultsWhenNothingElseFits) {
    LookCatalogue c;
    c.essentialSlots = {"Skin"};
    c.topSlots = {"Top"};
    c.bottomSlots = {"Bottom"};
    c.items = {{"SkinDefault", "G", 0, {"Skin"}, false, {}},
               {"SkinLocked", "G", 0, {"Skin"}, true, {}},
               {"Dress", "H", 0, {"Top", "Bottom"}, true, {}}};
    c.groups = {{"G", 0, {0, 1}, 1.0}, {"H", 0, {2}, 1.0}};
    c.defaultItems = {"SkinDefault"};
    LookRng rng(5);
    for (int i = 0; i < 50; ++i) {
        Look look = RandomLook(c, {}, rng);
        EXPECT_EQ(look.items, std::set<std::string>{"SkinDefault"});
    }
    LockState open;
    open.allUnlocked = true;
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(RandomLook(c, open, rng).items.count("Dress"));
}

}  // namespace
