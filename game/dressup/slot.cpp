/*
 * Converts slots to member names and back through one table expanded from QUARN_SLOT_LIST, which
 * the reflection lookup at the end shares.
 */
#include "game/dressup/slot.h"

#include <unordered_map>

namespace Quarn::SlotDecorator {

namespace {

// Every member in value order, NUM_OF last.
const std::vector<std::pair<std::string_view, Slot>>& AllSlots() {
    static const std::vector<std::pair<std::string_view, Slot>> entries = {
#define QUARN_SLOT_ENTRY(name) {#name, Slot::name},
        QUARN_SLOT_LIST(QUARN_SLOT_ENTRY)
#undef QUARN_SLOT_ENTRY
    };
    return entries;
}

}  // namespace

std::string_view SlotName(Slot slot) {
    const auto& all = AllSlots();
    auto value = static_cast<int32_t>(slot);
    // The upper bound is inclusive because NUM_OF has its own entry at index 222; -1 and 223 give
    // an empty view.
    if (value < 0 || value > kSlotCount) return {};
    return all[static_cast<size_t>(value)].first;
}

bool ParseSlot(std::string_view name, Slot& out) {
    // Built once: the restore of a full outfit parses 222 names.
    static const std::unordered_map<std::string_view, Slot> byName = [] {
        std::unordered_map<std::string_view, Slot> m;
        // The keys view string literals made by the macro, so they outlive the map.
        for (auto& [n, v] : AllSlots()) m.emplace(n, v);
        return m;
    }();
    auto it = byName.find(name);
    // A failed lookup leaves `out` untouched, so callers must test the result before reading it.
    if (it == byName.end()) return false;
    out = it->second;
    return true;
}

}  // namespace Quarn::SlotDecorator

const std::vector<std::pair<std::string_view, Quarn::SlotDecorator::Slot>>&
platform::EnumNames<Quarn::SlotDecorator::Slot>::Entries() {
    return Quarn::SlotDecorator::AllSlots();
}
