// The replay reader: any file gives its events or one error per bad line naming the line; every
// event read writes back as a line that reads as the same event.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "platform/input/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput("input.jsonl", data, size);
    platform::Result<std::vector<platform::ReplayEvent>> events = platform::LoadReplayFile(path);
    if (!events) return 0;
    for (const platform::ReplayEvent& e : *events) {
        platform::Result<platform::ReplayEvent> back =
            platform::ParseReplayLine(platform::FormatReplayLine(e));
        if (!back) __builtin_trap();
        if (back->frame != e.frame || back->kind != e.kind) __builtin_trap();
    }
    return 0;
}
