#pragma once
// What the looks layer knows of the catalogue: plain data an adapter fills from the live
// catalogue, or that the manifest reader builds from content/catalogue/manifest.json. Items are
// keyed by name, as in the save file; slots are their member names.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace Quarn::Looks {

// One colour an item can be worn in: its name (kept in looks and the colours file) and its
// value as "#rrggbb".
struct PaletteColour {
    std::string name;
    std::string colour;
    bool operator==(const PaletteColour&) const = default;
};

struct LookItem {
    std::string name;
    std::string group;  // the name of the first group that lists it
    int page = 0;       // the index of that group's list page
    std::vector<std::string> neededSlots;
    bool defaultLock = false;
    std::vector<PaletteColour> palette;  // empty: the item is worn in its art's own colours

    const PaletteColour* FindColour(std::string_view colourName) const;
};

// One group button's worth of items, as indices into LookCatalogue::items.
struct LookGroup {
    std::string name;
    int page = 0;
    std::vector<size_t> items;
    // How often a random look wears something from this group (0 to 1).
    double randomChance = 0.5;
};

struct LookCatalogue {
    std::vector<LookItem> items;  // each name once, in catalogue order
    std::vector<LookGroup> groups;
    std::vector<std::string> essentialSlots;
    std::vector<std::string> defaultItems;  // the default outfit, in priority order
    // What makes a look dressed: an item in a top slot and one in a bottom slot (a dress holds
    // both). Empty lists: no such rule.
    std::vector<std::string> topSlots;
    std::vector<std::string> bottomSlots;
    // A random look wears a dress rather than a top and a bottom this often (0 to 1).
    double dressChance = 0.3;

    const LookItem* Find(std::string_view name) const;
    // The index of the item, or items.size().
    size_t IndexOf(std::string_view name) const;
    bool IsEssential(std::string_view slot) const;
    // The first default item that needs `slot`, or nullptr.
    const LookItem* DefaultFor(std::string_view slot) const;
};

// Which items are locked now: an item marked defaultLock stays locked until it is unlocked
// (its "unlock:" preference key) or ads are removed.
struct LockState {
    std::set<std::string> unlocked;
    bool allUnlocked = false;

    bool IsLocked(const LookItem& item) const {
        return item.defaultLock && !allUnlocked && unlocked.count(item.name) == 0;
    }
};

// Builds the catalogue from the manifest's text; `source` names the file in messages. Every
// problem found is reported, each naming the list, group or item at fault.
platform::Result<LookCatalogue> ReadLookCatalogue(std::string text, const std::string& source);
// The same from a file.
platform::Result<LookCatalogue> LoadLookCatalogue(const std::string& path);

}  // namespace Quarn::Looks
