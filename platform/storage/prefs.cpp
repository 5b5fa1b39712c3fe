/*
 * Keeps integers and strings by key in memory and mirrors them to one JSON object on disk. Load
 * replaces the map with the parsed file, the getters and setters touch only memory, and Flush
 * writes the whole map back. The setters and deletes raise dirty_ when something really changes,
 * and a load or a successful flush clears it. A file that cannot be parsed is moved aside; if that
 * fails, blocked_ makes each Flush refuse until the next Load.
 */
#include "platform/storage/prefs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/core/json_doc.h"
#include "platform/core/log.h"
#include "platform/storage/paths.h"

namespace platform {

namespace {

using Value = std::variant<int, std::string>;

// Unsure answers count as "exists", so a damaged file in doubt is reported.
bool Exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link counts as existing and Load reports it
    // instead of taking it for a first run.
    return ::lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

// Empty when the document is a valid store; otherwise why it is not.
std::string Parse(const std::string& text, std::map<std::string, Value>& out) {
    // On a fault `out` may already hold the entries before it, so the caller must discard it.
    JsonDoc doc;
    if (Result<> parsed = doc.ParseFile(text); !parsed) return "not JSON: " + parsed.error();
    JsonValue json = doc.Root();
    if (!json.IsObject()) return "not a JSON object";
    // By name, as the file is written, so the first fault named is the same whatever the order.
    for (const JsonValue& value : json.MembersByName()) {
        std::string key(value.Key());
        if (value.IsString()) {
            out[key] = std::string(value.AsString());
        } else if (value.IsInteger()) {
            // Values above the signed range are out of it too.
            bool fits =
                !value.IsUnsigned() && value.AsInt64() >= INT_MIN && value.AsInt64() <= INT_MAX;
            // One bad entry rejects the whole file: with a 32-bit int, 2147483648 is one past
            // INT_MAX and ends here.
            if (!fits) return "\"" + key + "\" is out of range";
            out[key] = static_cast<int>(value.AsInt64());
        } else {
            return "\"" + key + "\" is neither an integer nor a string";
        }
    }
    return {};
}

}  // namespace

PrefStore::PrefStore(std::string filePath) : path_(std::move(filePath)) {}

// Drops unsaved changes too, since the map is emptied before the file is looked at.
void PrefStore::Load() {
    values_.clear();
    dirty_ = false;
    blocked_.clear();
    if (path_.empty()) return;

    // Something other than a file under the name is damage: kept aside, never waited on.
    std::string problem = NotRegularFile(path_);
    // Parsed into a local map, so a file that fails halfway leaves values_ empty rather than
    // partly filled.
    std::map<std::string, Value> loaded;
    if (problem.empty()) {
        Result<std::string> text = ReadWholeFile(path_);
        if (!text) {
            if (Exists(path_)) Log::Error("[prefs] cannot load preferences: " + text.error());
            return;
        }
        problem = Parse(*text, loaded);
    }
    if (problem.empty()) {
        values_ = std::move(loaded);
        return;
    }
    std::string aside;
    Result<> moved = MoveFileAside(path_, aside);
    if (moved) {
        Log::Warning("[prefs] " + path_ + " is damaged (" + problem + "); kept as " + aside +
                     ", starting with empty preferences");
    } else {
        blocked_ = path_ + " is damaged and could not be moved aside";
        Log::Error("[prefs] " + path_ + " is damaged (" + problem + ") and cannot be moved to " +
                   aside + ": " + moved.error() + "; starting with empty preferences, not saving");
    }
}

bool PrefStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

int PrefStore::GetInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const int* value = std::get_if<int>(&it->second);
    // A key holding the other type gives the fallback, as a missing key does; nothing is
    // converted.
    return value ? *value : fallback;
}

std::string PrefStore::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : fallback;
}

void PrefStore::SetInt(const std::string& key, int value) {
    auto it = values_.find(key);
    // Variants compare type as well as value, so setting 5 over the string "5" counts as a change.
    if (it != values_.end() && it->second == Value(value)) return;
    values_[key] = value;
    dirty_ = true;
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == Value(value)) return;
    values_[key] = value;
    dirty_ = true;
}

void PrefStore::DeleteKey(const std::string& key) {
    // erase returns how many entries went, so deleting an absent key leaves dirty_ alone.
    if (values_.erase(key)) dirty_ = true;
}

void PrefStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

// Writes whether or not dirty_ is set; callers wanting to skip needless writes check Dirty()
// first.
Result<> PrefStore::Flush() {
    if (path_.empty()) {
        dirty_ = false;
        return Ok();
    }
    if (!blocked_.empty()) {
        Log::Error("[prefs] cannot save preferences: " + blocked_);
        return Fail(blocked_);
    }
    nlohmann::json json = nlohmann::json::object();
    for (auto& [key, value] : values_) {
        if (auto* i = std::get_if<int>(&value))
            json[key] = *i;
        else
            json[key] = std::get<std::string>(value);
    }
    std::string text;
    try {
        text = json.dump(2);
    } catch (const nlohmann::json::type_error&) {
        // Bytes that are not UTF-8 cannot go into JSON as they are; losing one odd character
        // is better than losing every preference.
        Log::Warning("[prefs] a key or value is not valid UTF-8; bad bytes saved as U+FFFD");
        text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    text += '\n';

    // On failure dirty_ keeps its value, so pending changes still show as unsaved and a later
    // Flush can retry.
    if (Result<> written = WriteFileAtomically(path_, text); !written) {
        Log::Error("[prefs] cannot save preferences: " + written.error());
        return written;
    }
    dirty_ = false;
    return Ok();
}

}  // namespace platform
