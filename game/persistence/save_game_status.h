#pragma once
// The save record's reading and writing: the decorator's record, the save file it goes to, and
// the log lines of both. The save package's completion has always run when a call returns.
#include <optional>
#include <string>

#include "game/persistence/saved_properties.h"

namespace platform {
class Component;
}

namespace Quarn::SlotDecorator {

// What the outfit sees of the save: the record it keeps in step and the write after a change.
class RecordStore {
  public:
    virtual SavedProperties& Record() = 0;
    /// Writes the record to the save file; done (and logged) on return.
    virtual void SaveGameStatus() = 0;

  protected:
    ~RecordStore() = default;
};

class GameStatusStore final : public RecordStore {
  public:
    static constexpr const char* SaveFileName = "DressUpSaveData";

    /// `host` is the component whose engine gives the data folder.
    explicit GameStatusStore(const platform::Component& host) : host_(host) {}

    SavedProperties& Record() override { return savedProperties; }
    void SaveGameStatus() override;
    /// Reads the save file into the record; a missing, empty or broken file leaves a fresh one.
    void LoadGameStatus();
    /// The save file's full path; empty when the program has no persistent data folder.
    std::string SaveFilePath() const;

    SavedProperties savedProperties;

  private:
    void SaveComplete(SaveResult result, const std::string& message);
    void LoadDone(std::optional<SavedProperties> data, SaveResult result,
                  const std::string& message);

    const platform::Component& host_;
};

}  // namespace Quarn::SlotDecorator
