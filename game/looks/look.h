#pragma once
// An outfit as plain data: which items are worn, and the colour chosen for each item.
#include <map>
#include <set>
#include <string>

#include "game/looks/look_catalogue.h"
#include "platform/core/result.h"

namespace Quarn::Looks {

struct Look {
    std::set<std::string> items;
    // Item name to colour name (one of the item's palette). An item without an entry is worn in
    // its art's own colours. Entries may name items that are not worn: a colour stays chosen
    // while its item is off.
    std::map<std::string, std::string> colours;

    bool operator==(const Look&) const = default;
};

// Slot to item name for every item of the look, each holding all its slots; items in the
// look that the catalogue lacks are left out.
std::map<std::string, std::string> SlotTable(const LookCatalogue& catalogue, const Look& look);

// Every rule of a wearable look that `look` breaks, one message each: items the catalogue lacks,
// locked items, two items needing one slot, an empty essential slot, no top and bottom nor dress
// (when the catalogue has that rule), a colour not in its item's palette.
platform::Result<> CheckLook(const LookCatalogue& catalogue, const LockState& locks,
                             const Look& look);

// `look` with the colours `current` has for items that `look` leaves off: a random or loaded
// look changes the colours of what it wears and keeps the player's other choices.
Look KeepOtherColours(Look look, const Look& current);

// Whether the worn items hold a top slot and a bottom slot.
bool IsDressed(const LookCatalogue& catalogue, const Look& look);

}  // namespace Quarn::Looks
