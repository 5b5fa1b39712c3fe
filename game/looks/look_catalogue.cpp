/*
 * Reads the JSON manifest of wearable items into a catalogue and answers lookups by name and by
 * slot. LoadLookCatalogue reads the file and hands its text to ReadLookCatalogue, which walks
 * lists, groups and items in manifest order and passes one list of problems through the small
 * readers. Unusable values are reported and reading goes on, so one run shows many mistakes, but a
 * single problem refuses the whole catalogue. Groups and lookups refer to items by their index in
 * one flat vector.
 */
#include "game/looks/look_catalogue.h"

#include <algorithm>
#include <map>

#include "platform/core/json_doc.h"
#include "platform/storage/paths.h"

namespace Quarn::Looks {

using platform::Fail;
using platform::JsonValue;
using platform::Result;

// The pointer leads into `palette`, so it holds only while this item stays in place and its
// palette is unchanged.
const PaletteColour* LookItem::FindColour(std::string_view colourName) const {
    for (const PaletteColour& c : palette)
        if (c.name == colourName) return &c;
    return nullptr;
}

const LookItem* LookCatalogue::Find(std::string_view name) const {
    size_t i = IndexOf(name);
    return i < items.size() ? &items[i] : nullptr;
}

// An unknown name gives items.size(), one past the last index, which Find turns into null; callers
// must test for it before indexing.
size_t LookCatalogue::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return i;
    return items.size();
}

bool LookCatalogue::IsEssential(std::string_view slot) const {
    return std::find(essentialSlots.begin(), essentialSlots.end(), slot) != essentialSlots.end();
}

// Defaults are tried in the order of `defaultItems`, so when two of them need the slot, the
// earlier one is returned.
const LookItem* LookCatalogue::DefaultFor(std::string_view slot) const {
    for (const std::string& name : defaultItems) {
        const LookItem* item = Find(name);
        if (item && std::find(item->neededSlots.begin(), item->neededSlots.end(), slot) !=
                        item->neededSlots.end())
            return item;
    }
    return nullptr;
}

namespace {

// The length test comes first, so an empty text is never indexed. "#1a2B3c" passes; the short form
// "#fff" has four characters and fails.
bool IsHexColour(std::string_view s) {
    if (s.size() != 7 || s[0] != '#') return false;
    return std::all_of(s.begin() + 1, s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// A list of texts; every element that is not one is reported.
std::vector<std::string> Texts(JsonValue v, const std::string& where, Result<>& problems) {
    std::vector<std::string> out;
    // An absent list is no problem here and gives an empty one; a caller that needs entries checks
    // for that itself, as is done for an item's slots.
    if (!v) return out;
    if (!v.IsArray()) {
        problems.Add(where + " is not a list");
        return out;
    }
    for (JsonValue e : v) {
        if (e.IsString() && !e.AsString().empty())
            out.emplace_back(e.AsString());
        else
            problems.Add(where + " holds " + e.Dump() + ", not a name");
    }
    return out;
}

// A number from 0 to 1, or `fallback` when absent.
double Chance(JsonValue v, double fallback, const std::string& where, Result<>& problems) {
    if (!v) return fallback;
    // Both ends are allowed, so 0 and 1 pass while 1.01 is reported. The fallback returned then
    // only lets reading go on, since the recorded problem already fails the catalogue.
    if (!v.IsNumber() || v.AsDouble() < 0 || v.AsDouble() > 1) {
        problems.Add(where + " is " + v.Dump() + ", not a number from 0 to 1");
        return fallback;
    }
    return v.AsDouble();
}

std::vector<PaletteColour> Palette(JsonValue v, const std::string& where, Result<>& problems) {
    std::vector<PaletteColour> out;
    if (!v) return out;
    if (!v.IsArray()) {
        problems.Add(where + " is not a list");
        return out;
    }
    for (JsonValue e : v) {
        JsonValue name = e.Find("name"), colour = e.Find("colour");
        if (!name.IsString() || name.AsString().empty()) {
            problems.Add(where + ": " + e.Dump() + " has no \"name\"");
            continue;
        }
        PaletteColour c{std::string(name.AsString()), std::string(colour.AsString())};
        if (!IsHexColour(c.colour)) {
            problems.Add(where + ": colour \"" + c.name + "\" is " +
                         (colour ? colour.Dump() : std::string("missing")) + ", not \"#rrggbb\"");
            continue;
        }
        // FindColour stops at the first match, so a second colour of the same name could never be
        // reached. Only accepted colours are compared: a name whose first entry had a bad colour
        // value is not called a duplicate.
        if (std::any_of(out.begin(), out.end(), [&](auto& o) { return o.name == c.name; })) {
            problems.Add(where + ": colour \"" + c.name + "\" is named twice");
            continue;
        }
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace

Result<LookCatalogue> ReadLookCatalogue(std::string text, const std::string& source) {
    platform::JsonDoc doc;
    if (Result<> parsed = doc.Parse(std::move(text)); !parsed)
        return Fail(source + ": not valid JSON (" + parsed.error() + ")");
    JsonValue root = doc.Root();
    if (!root.IsObject()) return Fail(source + ": not a JSON object");

    // From here on problems are collected instead of returned at once, except for an unusable
    // "lists", without which there is nothing to walk.
    Result<> problems;
    LookCatalogue cat;
    cat.essentialSlots =
        Texts(root.Find("slotsThatCantBeEmpty"), source + ": \"slotsThatCantBeEmpty\"", problems);
    if (JsonValue rules = root.Find("looks")) {
        std::string where = source + ": \"looks\"";
        if (!rules.IsObject()) problems.Add(where + " is not an object");
        cat.topSlots = Texts(rules.Find("topSlots"), where + " \"topSlots\"", problems);
        cat.bottomSlots = Texts(rules.Find("bottomSlots"), where + " \"bottomSlots\"", problems);
        // The value `cat` starts with is passed as the fallback, so a manifest without
        // "dressChance" keeps the catalogue's own default.
        cat.dressChance = Chance(rules.Find("dressChance"), cat.dressChance,
                                 where + " \"dressChance\"", problems);
    }

    JsonValue lists = root.Find("lists");
    if (!lists.IsArray()) return Fail(source + ": \"lists\" is missing or not a list");
    // Declared outside the loops so that names are unique across the whole manifest, not just
    // within one group or list.
    std::map<std::string, size_t, std::less<>> byName;
    int page = 0;
    for (JsonValue list : lists) {
        std::string listWhere = source + ": list " + std::to_string(page);
        if (!list.Find("groups").IsArray()) problems.Add(listWhere + " has no \"groups\" list");
        for (JsonValue group : list.Find("groups")) {
            LookGroup g;
            g.name = std::string(group.Find("name").AsString());
            g.page = page;
            std::string where = listWhere + " group \"" + g.name + "\"";
            if (g.name.empty()) problems.Add(where + " has no \"name\"");
            bool holdsDefault = false;
            if (JsonValue items = group.Find("items"); items && !items.IsArray())
                problems.Add(where + " \"items\" is not a list");
            for (JsonValue entry : group.Find("items")) {
                LookItem item;
                item.name = std::string(entry.Find("name").AsString());
                std::string itemWhere = "item \"" + item.name + "\" (" + where + ")";
                if (item.name.empty()) {
                    problems.Add(where + " has an item without a \"name\"");
                    continue;
                }
                // This runs before anything is added, so a repeated item leaves no trace in the
                // defaults, the group or the item vector.
                if (byName.count(item.name)) {
                    problems.Add(source + ": two items are named \"" + item.name + "\"");
                    continue;
                }
                item.group = g.name;
                item.page = page;
                item.neededSlots =
                    Texts(entry.Find("neededSlots"), itemWhere + " \"neededSlots\"", problems);
                // Also reached when every entry was rejected by Texts, in which case this message
                // comes on top of those.
                if (item.neededSlots.empty())
                    problems.Add(source + ": " + itemWhere + " needs no slot");
                JsonValue lock = entry.Find("defaultLock"), isDefault = entry.Find("default");
                if (lock && !lock.IsBool())
                    problems.Add(source + ": " + itemWhere +
                                 " \"defaultLock\" is not true or false");
                item.defaultLock = lock.AsBool();
                item.palette = Palette(entry.Find("palette"),
                                       source + ": " + itemWhere + " \"palette\"", problems);
                if (isDefault.AsBool()) {
                    cat.defaultItems.push_back(item.name);
                    holdsDefault = true;
                }
                // The size before the push is the index the item is about to get: with two items
                // stored, the third is recorded as 2 here and in its group. Both lines must come
                // before the push, which also moves the name away. Indices stay right when the
                // vector grows, where pointers would not.
                byName.emplace(item.name, cat.items.size());
                g.items.push_back(cat.items.size());
                cat.items.push_back(std::move(item));
            }
            // A group that supplies part of the default outfit (skin, hair, shoes, backdrop) is
            // always worn unless the manifest says otherwise.
            g.randomChance = Chance(group.Find("randomChance"), holdsDefault ? 1.0 : 0.5,
                                    where + " \"randomChance\"", problems);
            // The group is stored only after its items are read, because its default chance
            // depends on whether one of them is a default.
            cat.groups.push_back(std::move(g));
        }
        // Counted for each list, even one without groups, so a page number is the list's position
        // in the manifest, from 0.
        ++page;
    }
    if (!problems) return std::move(problems).TakeFailure();
    return cat;
}

// The path doubles as the source name that opens the parse messages; a failed read is passed on as
// it came.
Result<LookCatalogue> LoadLookCatalogue(const std::string& path) {
    Result<std::string> text = platform::ReadWholeFile(path);
    if (!text) return std::move(text).TakeFailure();
    return ReadLookCatalogue(std::move(text).value(), path);
}

}  // namespace Quarn::Looks
