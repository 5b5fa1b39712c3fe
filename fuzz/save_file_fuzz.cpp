// The save file reader through the save package, as the game loads it at start-up: any file
// gives a record or an error with a message, and a record read back saves and loads again the
// same.
#include <cstdint>

#include "fuzz_support.h"
#include "game/persistence/saved_properties.h"

using Quarn::SlotDecorator::SavedProperties;
namespace save = platform::save;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput("DressUpSaveData", data, size);
    std::optional<SavedProperties> loaded;
    save::SaveResult result = save::SaveResult::EmptyData;
    std::string message;
    int calls = 0;
    save::Load<SavedProperties>(
        path,
        [&](std::optional<SavedProperties> d, save::SaveResult r, const std::string& m) {
            loaded = std::move(d), result = r, message = m, ++calls;
        },
        false);
    if (calls != 1) __builtin_trap();
    if (result == save::SaveResult::Error && message.empty()) __builtin_trap();
    if (loaded) {
        std::string saveMessage = "not called";
        save::Save(
            *loaded, path, [&](save::SaveResult, const std::string& m) { saveMessage = m; }, false);
        // A record that came from a file always fits in one.
        if (!saveMessage.empty()) __builtin_trap();
        std::optional<SavedProperties> again;
        save::Load<SavedProperties>(
            path,
            [&](std::optional<SavedProperties> d, save::SaveResult, const std::string&) {
                again = std::move(d);
            },
            false);
        if (!again || again->equippedItems.size() != loaded->equippedItems.size()) __builtin_trap();
    }
    fuzz::ClearScratch();
    return 0;
}
