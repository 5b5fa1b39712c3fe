#include "game/persistence/saved_properties.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace Quarn::SlotDecorator {

using platform::save::Json;

namespace {

bool GetFloat(const Json& in, const char* key, float& out, std::string& error) {
    auto it = in.find(key);
    if (it == in.end()) return true;
    if (!it->is_number())
        return error = std::string(key) + ": expected a number, got " + it->dump(), false;
    // Beyond the float range the value saturates, so the record stays writable.
    double v = it->get<double>();
    out = static_cast<float>(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, v)));
    return true;
}

bool GetInt(const Json& in, const char* key, int32_t& out, std::string& error) {
    auto it = in.find(key);
    if (it == in.end()) return true;
    constexpr double lo = std::numeric_limits<int32_t>::min(),
                     hi = std::numeric_limits<int32_t>::max();
    double v = 0;
    if (it->is_number_unsigned())
        v = it->get<uint64_t>() > static_cast<uint64_t>(hi)
                ? hi + 1
                : static_cast<double>(it->get<uint64_t>());
    else if (it->is_number_integer())
        v = static_cast<double>(it->get<int64_t>());
    else if (it->is_number_float() && std::trunc(it->get<double>()) == it->get<double>())
        v = it->get<double>();
    else
        return error = std::string(key) + ": expected a whole number, got " + it->dump(), false;
    if (v < lo || v > hi)
        return error = std::string(key) + ": " + it->dump() + " is out of range", false;
    out = static_cast<int32_t>(v);
    return true;
}

bool GetText(const Json& in, const char* key, std::optional<std::string>& out, std::string& error) {
    auto it = in.find(key);
    if (it == in.end() || it->is_null()) return out.reset(), true;
    if (!it->is_string())
        return error = std::string(key) + ": expected a text, got " + it->dump(), false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

bool ToSaveJson(const SavedProperties& record, platform::save::JsonWriter& out,
                std::string& error) {
    auto number = [&](const char* key, float value) {
        out.Key(key);
        return out.Float(value) || (error = std::string(key) + " is not a finite number", false);
    };
    out.Reserve(128 + 48 * record.equippedItems.size());
    out.BeginObject();
    if (!number("musicVolume", record.musicVolume) || !number("fxVolume", record.fxVolume))
        return false;
    out.Key("highScore");
    out.Int(record.highScore);
    out.Key("lives");
    out.Int(record.lives);
    out.Key("isRemoveAdsPurchased");
    out.Bool(record.isRemoveAdsPurchased);
    out.Key("equippedItems");
    out.BeginArray();
    for (const EquippedSlotData& entry : record.equippedItems) {
        // A text the file did not give stays out of it, so it reads back missing.
        out.BeginObject();
        if (entry.slotName) out.Key("slotName"), out.String(*entry.slotName);
        if (entry.itemName) out.Key("itemName"), out.String(*entry.itemName);
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
    return true;
}

bool FromSaveJson(const Json& in, SavedProperties& record, std::string& error) {
    if (!in.is_object())
        return error = "expected a JSON object, got " + std::string(in.type_name()), false;
    SavedProperties r;
    if (!GetFloat(in, "musicVolume", r.musicVolume, error) ||
        !GetFloat(in, "fxVolume", r.fxVolume, error) ||
        !GetInt(in, "highScore", r.highScore, error) || !GetInt(in, "lives", r.lives, error))
        return false;
    if (auto it = in.find("isRemoveAdsPurchased"); it != in.end()) {
        if (!it->is_boolean())
            return error = "isRemoveAdsPurchased: expected true or false, got " + it->dump(), false;
        r.isRemoveAdsPurchased = it->get<bool>();
    }
    if (auto it = in.find("equippedItems"); it != in.end() && !it->is_null()) {
        if (!it->is_array())
            return error = "equippedItems: expected a list, got " + it->dump(), false;
        r.equippedItems.reserve(it->size());
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& e = (*it)[i];
            EquippedSlotData entry;
            if (!e.is_null()) {
                if (!e.is_object())
                    return error = "equippedItems[" + std::to_string(i) +
                                   "]: expected an object, got " + e.dump(),
                           false;
                if (!GetText(e, "slotName", entry.slotName, error) ||
                    !GetText(e, "itemName", entry.itemName, error))
                    return error = "equippedItems[" + std::to_string(i) + "]." + error, false;
            }
            r.equippedItems.push_back(std::move(entry));
        }
    }
    record = std::move(r);
    return true;
}

}  // namespace Quarn::SlotDecorator
