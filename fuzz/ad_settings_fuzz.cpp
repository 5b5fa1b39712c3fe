// The ad simulator's settings reader: any text is taken or refused with an error naming the
// file, and a refused one leaves the settings as they were.
#include <cstdint>
#include <string>

#include "vendor_sim/ads/simulator_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::ads::SimulatorSettings settings;
    settings.startupSeconds = 42;
    platform::Result<> read = platform::ads::ParseSimulatorSettings(
        std::string(reinterpret_cast<const char*>(data), size), "ads.json", settings);
    if (!read && (read.error().rfind("ads.json: ", 0) != 0 || settings.startupSeconds != 42))
        __builtin_trap();
    return 0;
}
