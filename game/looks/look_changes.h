#pragma once
// The difference between two looks as the operations a player's presses are made of, so a
// random look, an undo or a loaded look goes through the equip engine like any press (and the
// save file and log lines are the presses' own).
#include <map>
#include <string>
#include <vector>

#include "game/looks/look.h"
#include "game/looks/look_catalogue.h"

namespace Quarn::Looks {

struct LookChange {
    enum class Kind { Equip, Unequip, SetColour };
    Kind kind = Kind::Equip;
    std::string item;
    std::string colour;  // SetColour only; empty: back to the art's own colours

    bool operator==(const LookChange&) const = default;
};

// The changes that take the equip engine from `from` to `to`: first an equip for every item of
// `to` not worn (each takes off whatever holds its slots), then an unequip for every item of
// `from` still worn, then the colours that differ. Both looks must be wearable (no two items
// needing one slot; every essential slot filled); `to` then holds every essential slot after
// the equips, so no unequip ever brings a default item back. Each item of `from` is taken to
// hold all its slots: an item the start-up left holding only some of them (a default item
// sharing slots with a restored one) may need its own unequip before the plan is exact.
std::vector<LookChange> PlanChanges(const LookCatalogue& catalogue, const Look& from,
                                    const Look& to);

// The equip engine's rules over a slot table, for checking plans without the engine:
// - equip: nothing if the item holds any slot; otherwise every holder of one of its slots is
//   taken off whole (all its slots), then the item takes all its slots;
// - unequip (the item buttons' and tap-to-unequip's path): nothing if the item holds no slot;
//   otherwise every slot it needs is emptied, and when one of them is essential every default
//   item that needs an essential slot takes its slots that are now empty;
// - set colour: the item's colour is set (or cleared).
// Items the catalogue lacks are ignored.
class OutfitModel {
  public:
    // Starts with every item of `start` holding all its slots.
    OutfitModel(const LookCatalogue& catalogue, const Look& start);

    void Apply(const LookChange& change);
    void Apply(const std::vector<LookChange>& changes) {
        for (const LookChange& c : changes) Apply(c);
    }

    // Slot to holding item.
    const std::map<std::string, std::string>& Slots() const { return slots_; }
    // The items holding at least one slot, and the colours.
    Look Current() const;

  private:
    bool Holds(const std::string& item) const;
    void Clear(const LookItem& item);

    const LookCatalogue& catalogue_;
    std::map<std::string, std::string> slots_;
    std::map<std::string, std::string> colours_;
};

}  // namespace Quarn::Looks
