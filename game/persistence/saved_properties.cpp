/*
 * Converts the saved record to JSON text and back. Writing streams the fields in a fixed order and
 * stops at a float that is not finite. Reading goes through small typed getters that share one
 * convention: an absent key is no error, and a value of the wrong kind fails with the key in the
 * message. The result is built in a local record and handed over only at the end, so a failed read
 * leaves the caller's record untouched.
 */
#include "game/persistence/saved_properties.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace Quarn::SlotDecorator {

using platform::Fail;
using platform::JsonType;
using platform::JsonValue;
using platform::Ok;
using platform::Result;

namespace {

// A value's kind as messages about the save file have always named it.
const char* KindName(const JsonValue& v) {
    // The three numeric types share one name, since a message need not tell 1 from 1.5.
    switch (v.Type()) {
        case JsonType::Null:
            return "null";
        case JsonType::Bool:
            return "boolean";
        case JsonType::Integer:
        case JsonType::Unsigned:
        case JsonType::Float:
            return "number";
        case JsonType::String:
            return "string";
        case JsonType::Array:
            return "array";
        case JsonType::Object:
            return "object";
    }
    return "null";
}

// An absent key leaves out as it was, so the default set by the caller survives.
Result<> GetFloat(const JsonValue& in, const char* key, float& out) {
    JsonValue it = in.FindLast(key);
    if (!it) return Ok();
    if (!it.IsNumber()) return Fail(std::string(key) + ": expected a number, got " + it.Dump());
    // Beyond the float range the value saturates, so the record stays writable.
    double v = it.AsDouble();
    // The clamp must come before the cast, because converting a double outside the float range is
    // undefined. 1e300 becomes FLT_MAX, which ToSaveJson can write again.
    out = static_cast<float>(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, v)));
    return Ok();
}

// Accepts whole numbers however they are spelled: 3 and 3.0 both give 3, while 2.5 fails as not
// whole and 3e9 fails as out of range. Comparing in double is exact here, as a double holds both
// int32 limits exactly.
Result<> GetInt(const JsonValue& in, const char* key, int32_t& out) {
    JsonValue it = in.FindLast(key);
    if (!it) return Ok();
    constexpr double lo = std::numeric_limits<int32_t>::min(),
                     hi = std::numeric_limits<int32_t>::max();
    double v = 0;
    // The real value is not needed: hi + 1 is 2147483648, just enough to fail the range test
    // below.
    if (it.IsUnsigned())
        v = hi + 1;  // above INT64_MAX
    else if (it.IsInteger())
        v = static_cast<double>(it.AsInt64());
    else if (it.IsFloat() && std::trunc(it.AsDouble()) == it.AsDouble())
        v = it.AsDouble();
    else
        return Fail(std::string(key) + ": expected a whole number, got " + it.Dump());
    if (v < lo || v > hi) return Fail(std::string(key) + ": " + it.Dump() + " is out of range");
    out = static_cast<int32_t>(v);
    return Ok();
}

// Unlike the number getters, this clears out when the key is absent, and a null counts as absent
// too.
Result<> GetText(const JsonValue& in, const char* key, std::optional<std::string>& out) {
    JsonValue it = in.FindLast(key);
    if (!it || it.IsNull()) return out.reset(), Ok();
    if (!it.IsString()) return Fail(std::string(key) + ": expected a text, got " + it.Dump());
    out = std::string(it.AsString());
    return Ok();
}

}  // namespace

// On failure the object is still open, so out holds incomplete text that must not be used.
Result<> ToSaveJson(const SavedProperties& record, platform::save::JsonWriter& out) {
    auto number = [&](const char* key, float value) {
        out.Key(key);
        return out.Float(value);
    };
    // Sized by the slot count to spare regrowth: ten slots reserve 128 + 480 = 608.
    out.Reserve(128 + 48 * record.equippedItems.size());
    out.BeginObject();
    if (!number("musicVolume", record.musicVolume))
        return Fail("musicVolume is not a finite number");
    if (!number("fxVolume", record.fxVolume)) return Fail("fxVolume is not a finite number");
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
        // The comma keeps key and value under one condition, so a key is never written without its
        // value.
        if (entry.slotName) out.Key("slotName"), out.String(*entry.slotName);
        if (entry.itemName) out.Key("itemName"), out.String(*entry.itemName);
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
    return Ok();
}

Result<> FromSaveJson(const JsonValue& in, SavedProperties& record) {
    if (!in.IsObject()) return Fail("expected a JSON object, got " + std::string(KindName(in)));
    SavedProperties r;
    // Each step runs only if the one before succeeded, so the first error is the one returned.
    Result<> read = GetFloat(in, "musicVolume", r.musicVolume);
    if (read) read = GetFloat(in, "fxVolume", r.fxVolume);
    if (read) read = GetInt(in, "highScore", r.highScore);
    if (read) read = GetInt(in, "lives", r.lives);
    if (!read) return read;
    if (JsonValue it = in.FindLast("isRemoveAdsPurchased")) {
        if (!it.IsBool())
            return Fail("isRemoveAdsPurchased: expected true or false, got " + it.Dump());
        r.isRemoveAdsPurchased = it.AsBool();
    }
    if (JsonValue it = in.FindLast("equippedItems"); it && !it.IsNull()) {
        if (!it.IsArray()) return Fail("equippedItems: expected a list, got " + it.Dump());
        r.equippedItems.reserve(it.Size());
        size_t i = 0;
        for (JsonValue e : it) {
            EquippedSlotData entry;
            // The index counts from zero, so an error in the second entry begins
            // "equippedItems[1]".
            const std::string where = "equippedItems[" + std::to_string(i++) + "]";
            // A null entry is still added, with both texts missing, so the list keeps its length
            // and order.
            if (!e.IsNull()) {
                if (!e.IsObject()) return Fail(where + ": expected an object, got " + e.Dump());
                Result<> slot = GetText(e, "slotName", entry.slotName);
                Result<> item = slot ? GetText(e, "itemName", entry.itemName) : Ok();
                // If slotName failed, itemName was not read and item is Ok; the inner choice
                // therefore picks the result that holds the error, as in
                // "equippedItems[1].slotName: expected a text, got 5".
                if (!slot || !item) return Fail(where + "." + (slot ? item : slot).error());
            }
            r.equippedItems.push_back(std::move(entry));
        }
    }
    record = std::move(r);
    return Ok();
}

}  // namespace Quarn::SlotDecorator
