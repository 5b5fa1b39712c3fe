#pragma once
// Catalogues for the looks tests: the shipped one, read from its manifest, and small random
// ones built from a seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/looks/look_catalogue.h"
#include "game/looks/look_rng.h"

namespace looks_test {

using namespace Quarn::Looks;

inline const LookCatalogue& Shipped() {
    static const LookCatalogue catalogue = [] {
        auto r =
            LoadLookCatalogue(std::string(DRESSUP_SOURCE_DIR) + "/content/catalogue/manifest.json");
        EXPECT_TRUE(r) << r.Message();
        return r ? *r : LookCatalogue{};
    }();
    return catalogue;
}

// A catalogue of 3 to 8 groups over the slots "E0".."E3" (essential), "T0", "T1" (tops),
// "B0", "B1" (bottoms) and "X0".."X7", with random items, locks and palettes. Each essential
// slot has an unlocked default item needing that slot alone, and there is an unlocked dress
// (T0 and B0), or an unlocked top (T1) and bottom (B1), or both, so a dressed look can always
// be had; everything else is left to chance, clashes and locks included.
inline LookCatalogue Generated(uint64_t seed) {
    LookRng rng(seed);
    LookCatalogue c;
    c.topSlots = {"T0", "T1"};
    c.bottomSlots = {"B0", "B1"};
    c.dressChance = rng.Unit();
    int essentials = 1 + int(rng.Below(4));
    for (int e = 0; e < essentials; ++e) c.essentialSlots.push_back("E" + std::to_string(e));
    std::vector<std::string> pool = {"T0", "T1", "B0", "B1"};
    for (int e = 0; e < 4; ++e) pool.push_back("E" + std::to_string(e));
    for (int x = 0; x < 8; ++x) pool.push_back("X" + std::to_string(x));

    auto needing = [](std::vector<std::string> slots) {
        LookItem item;
        item.neededSlots = std::move(slots);
        return item;
    };
    auto add = [&](LookItem item, size_t group) {
        item.name = "I" + std::to_string(c.items.size());
        item.group = c.groups[group].name;
        c.groups[group].items.push_back(c.items.size());
        c.items.push_back(std::move(item));
        return c.items.back().name;
    };
    int groups = 3 + int(rng.Below(6));
    for (int g = 0; g < groups; ++g)
        c.groups.push_back({"G" + std::to_string(g), 0, {}, rng.Chance(0.3) ? 1.0 : rng.Unit()});
    for (const std::string& e : c.essentialSlots) {
        c.defaultItems.push_back(add(needing({e}), rng.Below(groups)));
    }
    int path = int(rng.Below(3));  // 0: a dress, 1: separates, 2: both
    if (path != 1) add(needing({"T0", "B0"}), rng.Below(groups));
    if (path != 0) {
        add(needing({"T1"}), rng.Below(groups));
        add(needing({"B1"}), rng.Below(groups));
    }
    int items = 5 + int(rng.Below(30));
    for (int i = 0; i < items; ++i) {
        LookItem item;
        int slots = 1 + int(rng.Below(3));
        for (int s = 0; s < slots; ++s) {
            const std::string& slot = pool[rng.Below(pool.size())];
            if (std::find(item.neededSlots.begin(), item.neededSlots.end(), slot) ==
                item.neededSlots.end())
                item.neededSlots.push_back(slot);
        }
        item.defaultLock = rng.Chance(0.3);
        int colours = int(rng.Below(4));
        for (int k = 0; k < colours; ++k)
            item.palette.push_back({"C" + std::to_string(k), "#102030"});
        add(std::move(item), rng.Below(groups));
    }
    return c;
}

}  // namespace looks_test
