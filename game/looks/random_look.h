#pragma once
// A random outfit that the equip engine could hold: only unlocked items, no two items needing
// one slot, every essential slot filled, a top and a bottom or a dress, and a random colour from
// each worn item's palette.
#include <memory>

#include "game/looks/look.h"
#include "game/looks/look_catalogue.h"
#include "game/looks/look_rng.h"

namespace Quarn::Looks {

// How a look is drawn:
// 1. every essential slot gets an unlocked item that needs it (the slot's default item when no
//    unlocked item fits);
// 2. unless that already dressed the figure: a dress (an item needing a top slot and a bottom
//    slot) with the catalogue's dressChance, otherwise a top (top slots only) and a bottom; when
//    one way cannot be had, the other;
// 3. every other group, in a random order, wears one of its items with the group's
//    randomChance; items of top or bottom slots come from step 2 only, so a dress never lands
//    over a top and a bottom.
// Each group gives at most one item. When `current` is given, a few draws are made to find a
// look different from it.
Look RandomLook(const LookCatalogue& catalogue, const LockState& locks, LookRng& rng,
                const Look* current = nullptr);

// The same for many looks over one catalogue and lock state: the catalogue is indexed once.
// Holds a reference to the catalogue, which must outlive it.
class RandomLooks {
  public:
    RandomLooks(const LookCatalogue& catalogue, const LockState& locks);
    ~RandomLooks();
    Look Draw(LookRng& rng, const Look* current = nullptr) const;

    struct Index;  // defined where it is used

  private:
    const LookCatalogue& catalogue_;
    std::unique_ptr<Index> index_;
};

}  // namespace Quarn::Looks
