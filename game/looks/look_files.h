#pragma once
// The files beside the save file in the data folder: the colour chosen per item ("colours.json")
// and the saved looks ("looks/look_1.json" to "looks/look_8.json", each with its thumbnail
// "looks/look_N.png"). Versioned JSON, each written whole through a temporary file and a rename,
// so a write cut short leaves the old file or the new one. A damaged file is moved aside (kept,
// never overwritten) and reported by name.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/looks/look.h"
#include "game/looks/look_catalogue.h"
#include "platform/core/result.h"

namespace Quarn::Looks {

inline constexpr int kLooksFileVersion = 1;
inline constexpr int kLookSlots = 8;

// Moves a damaged file aside and says so. When it cannot be moved, the file's path is added to
// `blocked` so that no save replaces it.
std::string KeepDamagedFile(const std::string& path, const std::string& problem,
                            std::set<std::string>& blocked);

class ColourFile {
  public:
    explicit ColourFile(const std::string& dataDir) : path_(dataDir + "/colours.json") {}
    const std::string& Path() const { return path_; }

    // Item name to colour name. No file: none chosen yet. A damaged file is moved aside and the
    // failure names it and where it went; the caller starts with no colours.
    platform::Result<std::map<std::string, std::string>> Load();
    platform::Result<> Save(const std::map<std::string, std::string>& colours);

  private:
    std::string path_;
    std::set<std::string> blocked_;
};

// Drops the colours of items the catalogue no longer has and names no longer in an item's
// palette; `dropped` gets one "item: colour" per entry dropped.
std::map<std::string, std::string> KnownColours(const LookCatalogue& catalogue,
                                                const std::map<std::string, std::string>& colours,
                                                std::vector<std::string>* dropped = nullptr);

// A saved look as it can be worn now.
struct LoadedLook {
    Look look;                               // the wearable rest, essential slots filled
    std::string thumbnail;                   // the picture's full path; "" when the file names none
    std::vector<std::string> goneItems;      // named in the file, no longer in the catalogue
    std::vector<std::string> lockedItems;    // locked now, so left off
    std::vector<std::string> clashingItems;  // needing a slot an earlier item of the file holds
    std::vector<std::string> goneColours;    // "item: colour" no longer in the item's palette

    // One line saying what could not be worn, naming the file; "" when everything could.
    std::string Notice(const std::string& file) const;
};

// The readers of the two formats, for text from anywhere (the stores, fuzzing). A failure says
// what is wrong with the text; a look's thumbnail is its bare file name here.
platform::Result<std::map<std::string, std::string>> ReadColoursText(std::string text);
platform::Result<LoadedLook> ReadLookText(std::string text, const LookCatalogue& catalogue,
                                          const LockState& locks);

class LookStore {
  public:
    explicit LookStore(const std::string& dataDir) : dir_(dataDir + "/looks") {}

    // Slots are numbered 1 to kLookSlots.
    std::string FilePath(int slot) const;
    std::string ThumbnailPath(int slot) const;
    bool Has(int slot) const;

    // Nothing for an empty slot. A damaged file is moved aside and the failure names it.
    platform::Result<std::optional<LoadedLook>> Load(int slot, const LookCatalogue& catalogue,
                                                     const LockState& locks);
    // Writes the worn items and their colours; the thumbnail is the caller's to write at
    // ThumbnailPath(slot).
    platform::Result<> Save(int slot, const Look& look);
    // Removes the look and its thumbnail.
    platform::Result<> Delete(int slot);

  private:
    std::string dir_;
    std::set<std::string> blocked_;
};

}  // namespace Quarn::Looks
