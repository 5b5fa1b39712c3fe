/*
 * Reads and writes the colours and the saved looks as versioned JSON. A load goes through
 * ReadIfThere, then a text reader that opens the document with OpenVersioned and checks its shape;
 * a missing file is a plain empty result, and a failure to read or parse goes to KeepDamagedFile.
 * Each store owns a set of blocked paths that ties loading to saving: a damaged file that could
 * not be moved aside is entered there, and Write refuses that path before it touches the disk. The
 * text readers use no files, and ReadLookText also fits the items to the current catalogue and
 * locks.
 */
#include "game/looks/look_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/core/json_doc.h"
#include "platform/storage/paths.h"
#include "platform/web/web.h"

namespace Quarn::Looks {

using platform::Fail;
using platform::JsonValue;
using platform::Result;

std::string KeepDamagedFile(const std::string& path, const std::string& problem,
                            std::set<std::string>& blocked) {
    std::string aside;
    Result<> moved = platform::MoveFileAside(path, aside);
    if (moved) {
        // The name is free again, so an earlier block on it is lifted and the next save can write
        // a new file.
        blocked.erase(path);
        return path + " is damaged (" + problem + "); kept it as " + aside;
    }
    blocked.insert(path);
    return path + " is damaged (" + problem + ") and cannot be kept aside: " + moved.error() +
           "; it is left as it is and not written over";
}

namespace {

// The file's text, or nothing when there is no file. Something that is not a regular file
// under the name is damage (the failure says what), as is a file that cannot be read.
Result<std::optional<std::string>> ReadIfThere(const std::string& path) {
    if (std::string odd = platform::NotRegularFile(path); !odd.empty()) return Fail(odd);
    // Only ENOENT counts as no file; after another error the read below is still tried, and a
    // failure there is reported as damage, so an unreadable file is not taken for an empty slot.
    if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return std::optional<std::string>();
    Result<std::string> text = platform::ReadWholeFile(path);
    if (!text) return std::move(text).TakeFailure();
    return std::optional<std::string>(std::move(text).value());
}

// The root object of a versioned file, or a message saying what is wrong with it.
std::string OpenVersioned(std::string text, platform::JsonDoc& doc) {
    if (Result<> parsed = doc.Parse(std::move(text)); !parsed)
        return "not valid JSON: " + parsed.error();
    JsonValue root = doc.Root();
    if (!root.IsObject()) return "not a JSON object";
    JsonValue version = root.Find("version");
    if (!version.IsInteger()) return "no \"version\"";
    // An exact match, so a file with version 2 fails here just as one with version 0 does, and the
    // loaders then treat it as damaged.
    if (version.AsInt64() != kLooksFileVersion)
        return "version " + version.Dump() + ", this game reads version " +
               std::to_string(kLooksFileVersion);
    return {};
}

// A JSON object of texts, into `out`; a message when it is something else.
std::string ReadColours(JsonValue v, std::map<std::string, std::string>& out) {
    // A missing "colours" is allowed and means that nothing was chosen; only a present value of
    // the wrong type is an error.
    if (!v) return {};
    if (!v.IsObject()) return "\"colours\" is not an object";
    for (JsonValue e : v) {
        if (!e.IsString()) return "the colour of \"" + std::string(e.Key()) + "\" is not a name";
        // On a later bad entry the ones already read stay in `out`, so both callers drop the map
        // when a message comes back.
        out[std::string(e.Key())] = std::string(e.AsString());
    }
    return {};
}

Result<> Write(const std::string& path, const nlohmann::ordered_json& json,
               const std::set<std::string>& blocked) {
    if (blocked.count(path))
        return Fail(path + " is damaged and could not be kept aside; not written over");
    // The folder is what stands before the last slash: "data/looks/look_3.json" gives
    // "data/looks", which is made if a save finds it missing.
    std::string dir = path.substr(0, path.rfind('/'));
    if (Result<> made = platform::MakeDirs(dir); !made) return made;
    // ASCII only, as the save file: names outside it are escaped; bytes that are no UTF-8 (only a
    // caller's own texts can hold them) are written as U+FFFD rather than thrown at.
    const std::string text =
        json.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
    return platform::WriteFileAtomically(path, text);
}

}  // namespace

Result<std::map<std::string, std::string>> ReadColoursText(std::string text) {
    platform::JsonDoc doc;
    std::map<std::string, std::string> colours;
    std::string problem = OpenVersioned(std::move(text), doc);
    if (problem.empty()) problem = ReadColours(doc.Root().Find("colours"), colours);
    if (!problem.empty()) return Fail(problem);
    return colours;
}

Result<std::map<std::string, std::string>> ColourFile::Load() {
    Result<std::optional<std::string>> text = ReadIfThere(path_);
    if (text && !*text) return std::map<std::string, std::string>{};
    std::string problem = text.error();
    if (text) {
        auto colours = ReadColoursText(std::move(**text));
        if (colours) return colours;
        problem = colours.error();
    }
    return Fail(KeepDamagedFile(path_, problem, blocked_));
}

Result<> ColourFile::Save(const std::map<std::string, std::string>& colours) {
    nlohmann::ordered_json json;
    json["version"] = kLooksFileVersion;
    json["colours"] = nlohmann::ordered_json::object();
    for (const auto& [item, colour] : colours) json["colours"][item] = colour;
    return Write(path_, json, blocked_);
}

std::map<std::string, std::string> KnownColours(const LookCatalogue& catalogue,
                                                const std::map<std::string, std::string>& colours,
                                                std::vector<std::string>* dropped) {
    std::map<std::string, std::string> out;
    for (const auto& [name, colour] : colours) {
        const LookItem* item = catalogue.Find(name);
        if (item && item->FindColour(colour))
            out.emplace(name, colour);
        else if (dropped)
            dropped->push_back(name + ": " + colour);
    }
    return out;
}

namespace {

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace

std::string LoadedLook::Notice(const std::string& file) const {
    std::string out;
    // Adds one part per list that has names. With one gone item A and two locked items B and C the
    // line reads "file: no longer in the catalogue: A; locked, left off: B, C", where file is the
    // name passed in.
    auto add = [&](const std::vector<std::string>& names, const char* what) {
        if (names.empty()) return;
        out += (out.empty() ? "" : "; ") + std::string(what) + ": " + Join(names);
    };
    add(goneItems, "no longer in the catalogue");
    add(lockedItems, "locked, left off");
    add(clashingItems, "needing a slot another item holds, left off");
    add(goneColours, "colours no longer offered");
    return out.empty() ? out : file + ": " + out;
}

std::string LookStore::FilePath(int slot) const {
    return dir_ + "/look_" + std::to_string(slot) + ".json";
}

std::string LookStore::ThumbnailPath(int slot) const {
    return dir_ + "/look_" + std::to_string(slot) + ".png";
}

bool LookStore::Has(int slot) const {
    // The range is tested first, so a number outside 1 to 8 is answered without asking the disk.
    // The file is not opened, so a damaged look also counts as present.
    return slot >= 1 && slot <= kLookSlots && ::access(FilePath(slot).c_str(), F_OK) == 0;
}

// Works in two stages. First the text is checked as a whole, and a fault in its shape fails it.
// Then the names are fitted to the catalogue and locks, where an item that cannot be worn is left
// off and listed while the rest goes on.
Result<LoadedLook> ReadLookText(std::string text, const LookCatalogue& catalogue,
                                const LockState& locks) {
    std::vector<std::string> names;
    std::map<std::string, std::string> colours;
    LoadedLook out;
    platform::JsonDoc doc;
    std::string problem = OpenVersioned(std::move(text), doc);
    if (problem.empty()) {
        JsonValue items = doc.Root().Find("items"), thumb = doc.Root().Find("thumbnail");
        if (!items.IsArray()) problem = "\"items\" is missing or not a list";
        for (JsonValue e : items) {
            if (!e.IsString() || e.AsString().empty()) {
                problem = "\"items\" holds " + e.Dump() + ", not an item name";
                break;
            }
            names.emplace_back(e.AsString());
        }
        if (problem.empty()) problem = ReadColours(doc.Root().Find("colours"), colours);
        if (problem.empty() && thumb && !thumb.IsString()) problem = "\"thumbnail\" is not a name";
        // The thumbnail is named relative to the looks folder, and only there.
        if (problem.empty() && thumb) {
            // The name is joined to a folder later, so a slash, "." or ".." is refused; an empty
            // name passes and stands for no picture.
            out.thumbnail = std::string(thumb.AsString());
            if (out.thumbnail.find('/') != std::string::npos || out.thumbnail == "." ||
                out.thumbnail == "..")
                problem = "\"thumbnail\" " + thumb.Dump() + " is not a file name";
        }
    }
    if (!problem.empty()) return Fail(problem);

    // Slot to the item that has it. Items claim slots in file order: if A needs s1 and s2 and B
    // after it needs s2, A is worn and B goes to clashingItems.
    std::map<std::string, std::string> held;
    for (const std::string& name : names) {
        const LookItem* item = catalogue.Find(name);
        if (!item) {
            out.goneItems.push_back(name);
            continue;
        }
        if (locks.IsLocked(*item)) {
            out.lockedItems.push_back(name);
            continue;
        }
        // A name listed twice is skipped here; the clash test below would otherwise find the
        // item's own slots taken and report it against itself.
        if (out.look.items.count(name)) continue;
        bool clash = false;
        for (const std::string& s : item->neededSlots) clash = clash || held.count(s);
        if (clash) {
            out.clashingItems.push_back(name);
            continue;
        }
        for (const std::string& s : item->neededSlots) held[s] = name;
        out.look.items.insert(name);
    }
    // What the equip engine does with an essential slot left empty: its default item fills it.
    for (const std::string& s : catalogue.essentialSlots) {
        // The locks are not asked here: a locked default still fills its slot.
        const LookItem* def = catalogue.DefaultFor(s);
        if (held.count(s) || !def) continue;
        bool fits = true;
        for (const std::string& d : def->neededSlots) fits = fits && !held.count(d);
        // A default that also needs a slot already taken is passed over, since wearing it would
        // give one slot two items.
        if (!fits) continue;
        for (const std::string& d : def->neededSlots) held[d] = def->name;
        out.look.items.insert(def->name);
    }
    for (const auto& [name, colour] : colours) {
        if (!out.look.items.count(name)) continue;  // gone or left off: said above
        const LookItem* item = catalogue.Find(name);
        if (item->FindColour(colour))
            out.look.colours.emplace(name, colour);
        else
            out.goneColours.push_back(name + ": " + colour);
    }
    return out;
}

Result<std::optional<LoadedLook>> LookStore::Load(int slot, const LookCatalogue& catalogue,
                                                  const LockState& locks) {
    if (slot < 1 || slot > kLookSlots)
        return Fail("look slot " + std::to_string(slot) + " is not one of 1 to " +
                    std::to_string(kLookSlots));
    const std::string path = FilePath(slot);
    Result<std::optional<std::string>> text = ReadIfThere(path);
    if (text && !*text) return std::optional<LoadedLook>();
    std::string problem = text.error();
    if (text) {
        auto look = ReadLookText(std::move(**text), catalogue, locks);
        if (look) {
            if (!look->thumbnail.empty()) look->thumbnail = dir_ + "/" + look->thumbnail;
            return std::optional<LoadedLook>(std::move(*look));
        }
        problem = look.error();
    }
    return Fail(KeepDamagedFile(path, problem, blocked_));
}

Result<> LookStore::Save(int slot, const Look& look) {
    if (slot < 1 || slot > kLookSlots)
        return Fail("look slot " + std::to_string(slot) + " is not one of 1 to " +
                    std::to_string(kLookSlots));
    nlohmann::ordered_json json;
    json["version"] = kLooksFileVersion;
    // Made an array even when nothing is worn, because ReadLookText refuses a look without a list
    // of items.
    json["items"] = nlohmann::ordered_json::array();
    for (const std::string& item : look.items) json["items"].push_back(item);
    json["colours"] = nlohmann::ordered_json::object();
    for (const auto& [item, colour] : look.colours)
        if (look.items.count(item)) json["colours"][item] = colour;
    // Written whether or not the picture exists yet; the name matches ThumbnailPath.
    json["thumbnail"] = "look_" + std::to_string(slot) + ".png";
    return Write(FilePath(slot), json, blocked_);
}

Result<> LookStore::Delete(int slot) {
    if (slot < 1 || slot > kLookSlots)
        return Fail("look slot " + std::to_string(slot) + " is not one of 1 to " +
                    std::to_string(kLookSlots));
    Result<> out;
    // Both files are tried even if the first cannot be removed, and each failure is added to the
    // result. A file that is already gone is no failure, so an empty slot can be deleted too.
    for (const std::string& path : {FilePath(slot), ThumbnailPath(slot)}) {
        if (::unlink(path.c_str()) != 0) {
            if (errno != ENOENT) out.Add("cannot remove " + path + ": " + std::strerror(errno));
            continue;
        }
        out.Take(platform::KeepFileChange(path, /*removed=*/true));
    }
    blocked_.erase(FilePath(slot));
    return out;
}

}  // namespace Quarn::Looks
