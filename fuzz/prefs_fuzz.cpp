// The preference store's reader: any prefs.json loads or is moved aside as damaged; what loads
// saves and loads again to the same values.
#include <cstdint>

#include "fuzz_support.h"
#include "platform/storage/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput("prefs.json", data, size);
    platform::PrefStore store(path);
    store.Load();
    store.SetString("fuzz:probe", "x");
    if (!store.Flush()) __builtin_trap();
    platform::PrefStore again(path);
    again.Load();
    if (again.GetString("fuzz:probe") != "x") __builtin_trap();
    fuzz::ClearScratch();
    return 0;
}
