// The save file operations: the record goes through the save package, whose completion has
// always run by the time the call returns.
#include "game/persistence/save_game_status.h"

#include "platform/core/log.h"
#include "platform/loop/engine.h"

namespace Quarn::SlotDecorator {

using namespace platform;

std::string GameStatusStore::SaveFilePath() const {
    // Both the save and the load path come from here, so they always name the same file: a dataDir
    // of "/data" gives "/data/DressUpSaveData".
    const std::string& dir = host_.GetEngine().Config().dataDir;
    // Without a persistent data folder there is no file; the save layer reports that.
    return dir.empty() ? std::string() : dir + "/" + SaveFileName;
}

void GameStatusStore::SaveGameStatus() {
    const std::string path = SaveFilePath();
    Log::Info("[SaveGameStatus] 게임 데이터 저장: " + path);
    Log::Info("[SaveGameStatus] 장착된 아이템 수: " +
              std::to_string(savedProperties.equippedItems.size()));
    // Capturing this is sound because the callback has finished before Save returns; it could not
    // outlive the store.
    save::Save(
        savedProperties, path, [this](SaveResult r, const std::string& m) { SaveComplete(r, m); },
        false);
}

// The outcome is only logged. SaveGameStatus returns nothing, so its caller does not learn of a
// failure, and the record in memory stays as it was either way.
void GameStatusStore::SaveComplete(SaveResult result, const std::string& message) {
    if (result == SaveResult::Success)
        Log::Info("[SaveComplete] 저장 성공 - 장착된 아이템 수: " +
                  std::to_string(savedProperties.equippedItems.size()));
    else
        Log::Error("[SaveComplete] 저장 실패: " + message);
}

void GameStatusStore::LoadGameStatus() {
    const std::string path = SaveFilePath();
    Log::Info("[LoadGameStatus] 저장된 데이터 로드 시도: " + path);
    save::Load<SavedProperties>(
        path,
        [this](std::optional<SavedProperties> data, SaveResult r, const std::string& m) {
            LoadDone(std::move(data), r, m);
        },
        false);
}

void GameStatusStore::LoadDone(std::optional<SavedProperties> data, SaveResult result,
                               const std::string& message) {
    // Success without data counts as no save too; this test is what lets the last branch
    // dereference data.
    if (result == SaveResult::EmptyData || (result == SaveResult::Success && !data)) {
        savedProperties = SavedProperties();
        Log::Info("[LoadDone] 저장된 데이터가 없습니다. 새로 시작합니다.");
    } else if (result != SaveResult::Success) {
        // Starts from defaults instead of keeping what was in memory, so a failed load never
        // passes off an earlier record as the loaded one.
        savedProperties = SavedProperties();
        Log::Warning("[LoadDone] 저장된 데이터 로드 실패: " + message);
    } else {
        savedProperties = std::move(*data);
        Log::Info("[LoadDone] 저장된 데이터 로드 성공 - 장착된 아이템 수: " +
                  std::to_string(savedProperties.equippedItems.size()));
    }
}

}  // namespace Quarn::SlotDecorator
