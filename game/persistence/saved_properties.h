#pragma once
// The saved record: what survives a restart. The decorator holds one; the equip engine keeps its
// slot list in step with the outfit, and the save package writes it to the save file with its
// keys in field order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vendor_sim/save/save_package.h"

namespace Quarn::SlotDecorator {

using SaveResult = platform::save::SaveResult;

// One held slot: a slot's member name and the object name of the template holding it. A text
// the file does not give stays missing (and is written back missing).
struct EquippedSlotData {
    std::optional<std::string> slotName;
    std::optional<std::string> itemName;

    EquippedSlotData() = default;
    EquippedSlotData(std::string slotName_, std::string itemName_)
        : slotName(std::move(slotName_)), itemName(std::move(itemName_)) {}
    bool operator==(const EquippedSlotData&) const = default;
};

struct SavedProperties {
    // Carried from load to save unchanged; nothing reads them.
    float musicVolume = 1.0f;
    float fxVolume = 1.0f;
    int32_t highScore = 0;
    int32_t lives = 0;
    bool isRemoveAdsPurchased = false;
    // The outfit: one entry per held slot.
    std::vector<EquippedSlotData> equippedItems;

    bool operator==(const SavedProperties&) const = default;
};

// The save package's conversions (found by argument lookup).
platform::Result<> ToSaveJson(const SavedProperties& record, platform::save::JsonWriter& out);
// Keys are matched by name (the last of a repeated one counts); absent keys keep their defaults,
// unknown keys are ignored, an absent or null equippedItems is an empty list. A value of the
// wrong kind makes the record invalid.
platform::Result<> FromSaveJson(const platform::JsonValue& in, SavedProperties& record);

}  // namespace Quarn::SlotDecorator
