/*
 * Turns the difference between two looks into an ordered list of equip, unequip and colour
 * operations, and replays such operations on a plain slot-to-item map. The planner relies on
 * equips running first, because each one takes clashing items off whole, and it leaves out the
 * unequips this makes needless. The model applies the same displacement and default-refill rules
 * one change at a time, so a plan's outcome can be read back as a look.
 */
#include "game/looks/look_changes.h"

#include <algorithm>

namespace Quarn::Looks {

std::vector<LookChange> PlanChanges(const LookCatalogue& catalogue, const Look& from,
                                    const Look& to) {
    std::vector<LookChange> out;
    // Catalogue order, so a plan reads (and replays) the same on every run.
    for (const LookItem& item : catalogue.items)
        if (to.items.count(item.name) && !from.items.count(item.name))
            out.push_back({LookChange::Kind::Equip, item.name, {}});
    // What an equip above took off needs no unequip.
    auto table = SlotTable(catalogue, to);
    for (const LookItem& item : catalogue.items) {
        if (!from.items.count(item.name) || to.items.count(item.name)) continue;
        // With a dress on two slots and a target shirt on one of them, the shirt's equip already
        // removed the dress from both.
        bool displaced = std::any_of(item.neededSlots.begin(), item.neededSlots.end(),
                                     [&](auto& s) { return table.count(s) != 0; });
        if (!displaced) out.push_back({LookChange::Kind::Unequip, item.name, {}});
    }
    for (const auto& [item, colour] : to.colours) {
        auto was = from.colours.find(item);
        if (was == from.colours.end() || was->second != colour)
            out.push_back({LookChange::Kind::SetColour, item, colour});
    }
    // A colour found only in the old look is cleared by sending an empty name.
    for (const auto& [item, colour] : from.colours)
        if (!to.colours.count(item)) out.push_back({LookChange::Kind::SetColour, item, {}});
    return out;
}

// Keeps a reference to the catalogue, which must outlive the model.
OutfitModel::OutfitModel(const LookCatalogue& catalogue, const Look& start)
    : catalogue_(catalogue), slots_(SlotTable(catalogue, start)), colours_(start.colours) {}

bool OutfitModel::Holds(const std::string& item) const {
    return std::any_of(slots_.begin(), slots_.end(), [&](auto& e) { return e.second == item; });
}

// Erases by slot without checking the holder, so callers test Holds first.
void OutfitModel::Clear(const LookItem& item) {
    for (const std::string& s : item.neededSlots) slots_.erase(s);
}

void OutfitModel::Apply(const LookChange& change) {
    if (change.kind == LookChange::Kind::SetColour) {
        if (change.colour.empty())
            colours_.erase(change.item);
        else
            colours_[change.item] = change.colour;
        return;
    }
    const LookItem* item = catalogue_.Find(change.item);
    if (!item) return;
    if (change.kind == LookChange::Kind::Equip) {
        if (Holds(item->name)) return;
        for (const std::string& s : item->neededSlots) {
            // Looked up afresh for each slot, since clearing one holder may already have emptied
            // the next.
            auto it = slots_.find(s);
            if (it == slots_.end()) continue;
            if (const LookItem* holder = catalogue_.Find(it->second)) Clear(*holder);
        }
        for (const std::string& s : item->neededSlots) slots_[s] = item->name;
        return;
    }
    if (!Holds(item->name)) return;
    Clear(*item);
    bool essential = std::any_of(item->neededSlots.begin(), item->neededSlots.end(),
                                 [&](auto& s) { return catalogue_.IsEssential(s); });
    if (!essential) return;
    for (const std::string& name : catalogue_.defaultItems) {
        const LookItem* def = catalogue_.Find(name);
        if (!def) continue;
        bool serves = std::any_of(def->neededSlots.begin(), def->neededSlots.end(),
                                  [&](auto& s) { return catalogue_.IsEssential(s); });
        if (!serves) continue;
        // emplace leaves occupied slots alone, so earlier defaults win and a later one may get
        // only part of its slots.
        for (const std::string& s : def->neededSlots) slots_.emplace(s, def->name);
    }
}

Look OutfitModel::Current() const {
    Look look;
    for (const auto& [slot, item] : slots_) look.items.insert(item);
    // Colours of items not worn are carried along too.
    look.colours = colours_;
    return look;
}

}  // namespace Quarn::Looks
