/*
 * Resolves the item names of an outfit through the catalogue into slots and judges the outfit by
 * which slots are held. IsDressed works on SlotTable, where a contested slot goes to the later
 * name; CheckLook builds its own table, where the first name stays, so it can name both sides of a
 * clash. No state is kept between calls.
 */
#include "game/looks/look.h"

#include <algorithm>

namespace Quarn::Looks {

std::map<std::string, std::string> SlotTable(const LookCatalogue& catalogue, const Look& look) {
    std::map<std::string, std::string> table;
    // The set is walked in name order, so if "a" and "b" both need one slot, the table ends with
    // "b".
    for (const std::string& name : look.items)
        if (const LookItem* item = catalogue.Find(name))
            for (const std::string& slot : item->neededSlots) table[slot] = name;
    return table;
}

namespace {

bool HoldsAny(const std::map<std::string, std::string>& table,
              const std::vector<std::string>& slots) {
    return std::any_of(slots.begin(), slots.end(), [&](auto& s) { return table.count(s) != 0; });
}

}  // namespace

Look KeepOtherColours(Look look, const Look& current) {
    // emplace never overwrites, so a colour `look` already has for an item it leaves off wins over
    // the current one.
    for (const auto& [item, colour] : current.colours)
        if (!look.items.count(item)) look.colours.emplace(item, colour);
    return look;
}

bool IsDressed(const LookCatalogue& catalogue, const Look& look) {
    auto table = SlotTable(catalogue, look);
    return HoldsAny(table, catalogue.topSlots) && HoldsAny(table, catalogue.bottomSlots);
}

platform::Result<> CheckLook(const LookCatalogue& catalogue, const LockState& locks,
                             const Look& look) {
    platform::Result<> problems;
    std::map<std::string, std::string> holder;
    for (const std::string& name : look.items) {
        const LookItem* item = catalogue.Find(name);
        if (!item) {
            problems.Add("\"" + name + "\" is not in the catalogue");
            continue;
        }
        if (locks.IsLocked(*item)) problems.Add("\"" + name + "\" is locked");
        for (const std::string& slot : item->neededSlots) {
            // The first holder stays: with "a", "b" and "c" on one slot, a-b and a-c are reported,
            // b-c is not. An item listing a slot twice does not clash with itself.
            auto [it, fresh] = holder.emplace(slot, name);
            if (!fresh && it->second != name)
                problems.Add("\"" + it->second + "\" and \"" + name + "\" both need " + slot);
        }
    }
    for (const std::string& slot : catalogue.essentialSlots)
        if (!holder.count(slot)) problems.Add("essential slot " + slot + " is empty");
    // With either list empty the rule is off here, whereas IsDressed is then false for every look.
    if (!catalogue.topSlots.empty() && !catalogue.bottomSlots.empty()) {
        if (!HoldsAny(holder, catalogue.topSlots) || !HoldsAny(holder, catalogue.bottomSlots))
            problems.Add("neither a top and a bottom nor a dress");
    }
    for (const auto& [name, colour] : look.colours) {
        const LookItem* item = catalogue.Find(name);
        if (item && !item->FindColour(colour))
            problems.Add("\"" + name + "\" has no colour \"" + colour + "\"");
    }
    return problems;
}

}  // namespace Quarn::Looks
