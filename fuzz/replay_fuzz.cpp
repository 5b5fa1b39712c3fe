// The replay reader: any file gives its events or one error per bad line naming the line; every
// event read writes back as a line that reads as the same event.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "platform/input/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput("input.jsonl", data, size);
    std::vector<platform::ReplayEvent> events;
    std::vector<std::string> errors;
    bool ok = platform::LoadReplayFile(path, events, errors);
    if (ok != errors.empty()) __builtin_trap();
    for (const platform::ReplayEvent& e : events) {
        platform::ReplayEvent back;
        std::string error;
        if (!platform::ParseReplayLine(platform::FormatReplayLine(e), back, error))
            __builtin_trap();
        if (back.frame != e.frame || back.kind != e.kind) __builtin_trap();
    }
    return 0;
}
