#pragma once
// The preference store: integers and strings by key, kept in a JSON file in the persistent
// data folder. Flush writes a new file, syncs it and renames it over the old one, so a crash
// in the middle of a flush leaves the previous file whole.
#include <map>
#include <string>
#include <variant>

#include "platform/core/result.h"

namespace platform {

class PrefStore {
  public:
    // `filePath` empty: an in-memory store that never touches the disk.
    explicit PrefStore(std::string filePath = {});

    // Reads the file. A missing file is an empty store; a damaged one is renamed aside (never
    // deleted), logged as a warning, and the store starts empty.
    void Load();

    bool HasKey(const std::string& key) const;
    int GetInt(const std::string& key, int fallback = 0) const;
    std::string GetString(const std::string& key, const std::string& fallback = {}) const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the store to its file. A failure is logged as well as returned.
    Result<> Flush();

    const std::string& FilePath() const { return path_; }
    bool Dirty() const { return dirty_; }

  private:
    std::string path_;
    std::map<std::string, std::variant<int, std::string>> values_;
    bool dirty_ = false;
    // Set when a damaged file could not be moved aside: saving would overwrite it.
    std::string blocked_;
};

}  // namespace platform
