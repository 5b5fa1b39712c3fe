/*
 * Answers questions about a component kind by walking from its TypeInfo along the base pointers,
 * and turns scene-file JSON and text into plain values. Kinds are compared by address, so one
 * TypeInfo object must stand for a kind throughout and outlive the registry, which keeps bare
 * pointers. A kind has to go through Add before Find can see it. The Load functions report bad
 * input through Result.
 */
#include "platform/reflect/type_info.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "platform/reflect/field_table.h"

namespace platform {

const char* ValueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Int32:
            return "int32";
        case ValueKind::Float:
            return "float";
        case ValueKind::Double:
            return "double";
        case ValueKind::String:
            return "string";
        case ValueKind::Array:
            return "array";
        case ValueKind::Other:
            return "other";
    }
    return "other";
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

std::vector<std::vector<const TypeInfo*>> TypeInfo::AllRequirements() const {
    std::vector<std::vector<const TypeInfo*>> out;
    for (const TypeInfo* t = this; t; t = t->base)
        out.insert(out.end(), t->requirements.begin(), t->requirements.end());
    return out;
}

// The walk stops at the first hit, so a derived kind's method hides a base method of the same
// name. The pointer leads into the methods map and holds until that entry is removed.
const BoundMethod* TypeInfo::FindMethod(const std::string& method) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (auto it = t->methods.find(method); it != t->methods.end()) return &it->second;
    return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

// A base field that shares its name with a derived one is listed too, whereas FindField gives only
// the derived one. The pointers lead into the fields vectors, so adding a field later can
// invalidate them.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields) out.push_back(&f);
    return out;
}

namespace {
// Built on the first call, so kinds can be added during the static initialisation of other source
// files.
std::vector<const TypeInfo*>& Registered() {
    static std::vector<const TypeInfo*> types;
    return types;
}
// Short and full names to kinds; on a clash the kind registered first keeps the name.
std::unordered_map<std::string, const TypeInfo*>& ByName() {
    static std::unordered_map<std::string, const TypeInfo*> names;
    return names;
}
}  // namespace

void TypeRegistry::Add(const TypeInfo& type) {
    auto& v = Registered();
    if (std::find(v.begin(), v.end(), &type) != v.end()) return;
    v.push_back(&type);
    ByName().emplace(type.name, &type);
    ByName().emplace(type.fullName, &type);
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto it = ByName().find(name);
    return it == ByName().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    return Registered();
}

std::string JsonShort(const JsonValue& j) {
    std::string s = j.Dump();
    // 57 bytes plus the three dots make exactly 60.
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

// `out` must have room for n floats. Components left out keep their old value: with n = 3, [4, 5]
// writes out[0] and out[1] and leaves out[2] alone.
Result<> LoadFloats(float* out, int n, const JsonValue& j) {
    // Vectors may leave out trailing components (a 2D position needs no z).
    if (!j.IsArray() || j.Size() < 2 || static_cast<int>(j.Size()) > n)
        return Fail("expected a list of " + std::string(n == 2 ? "2" : "2 or 3") +
                    " numbers, got " + JsonShort(j));
    int i = 0;
    for (JsonValue v : j) {
        if (!v.IsNumber()) return Fail("expected numbers, got " + JsonShort(j));
        out[i++] = static_cast<float>(v.AsDouble());
    }
    return Ok();
}

// Runs of separators count as one, so "1,2 3,4" and "1, 2,,3 4" both give (1, 2) and (3, 4). Empty
// text succeeds with no points.
Result<> LoadPointText(std::vector<Vec2>& out, std::string_view text) {
    std::vector<float> numbers;
    numbers.reserve(text.size() / 5);  // "1.23," is about the shortest a coordinate takes
    size_t i = 0;
    auto separator = [](char c) {
        return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
    };
    while (i < text.size()) {
        if (separator(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !separator(text[end])) ++end;
        double v = 0;
        std::string_view token = text.substr(i, end - i);
        bool ok = ReadJsonNumber(token, v);
        float f = static_cast<float>(v);
        // The check is on the float: 1e39 is a finite double but too large for a float.
        if (!ok || !std::isfinite(f))
            return Fail("point text: \"" + std::string(token) + "\" is not a number");
        numbers.push_back(f);
        i = end;
    }
    if (numbers.size() % 2 != 0)
        return Fail("point text: " + std::to_string(numbers.size()) +
                    " numbers do not make x, y pairs");
    // `out` is first touched here, after the last check, so a failure leaves the old points in
    // place.
    out.resize(numbers.size() / 2);
    for (size_t k = 0; k < out.size(); ++k) out[k] = {numbers[2 * k], numbers[2 * k + 1]};
    return Ok();
}

Result<> LoadColor(Color& out, const JsonValue& j) {
    if (j.IsString()) {
        std::string s(j.AsString());
        unsigned r, g, b, a = 255;
        bool ok = s.size() == 7 || s.size() == 9;
        // The digits are checked first because %x would also take a sign or leading blanks. The
        // cast matters: isxdigit is undefined for negative char values.
        ok = ok && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char c) {
                 return std::isxdigit(static_cast<unsigned char>(c));
             });
        if (ok) {
            std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b);
            // Offset 7 skips '#' and six colour digits. Without this pair alpha stays 255, so
            // "#ff0000" loads as (1, 0, 0, 1).
            if (s.size() == 9) std::sscanf(s.c_str() + 7, "%2x", &a);
            out = {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
            return Ok();
        }
    } else if (j.IsArray() && (j.Size() == 3 || j.Size() == 4)) {
        // The fourth entry stays 1 when the list has only three numbers, which makes the colour
        // opaque.
        float v[4] = {1, 1, 1, 1};
        bool ok = true;
        int i = 0;
        for (JsonValue c : j) {
            ok = ok && c.IsNumber();
            if (ok) v[i] = static_cast<float>(c.AsDouble());
            ok = ok && v[i] >= 0 && v[i] <= 1;
            ++i;
        }
        if (ok) {
            out = {v[0], v[1], v[2], v[3]};
            return Ok();
        }
    }
    return Fail("expected a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] from 0 to 1), got " +
                JsonShort(j));
}

}  // namespace platform
