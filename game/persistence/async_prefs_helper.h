#pragma once
// Fire-and-forget preference writes: the value is stored at the post-late-update stage of the
// frame (after every per-frame and late step) and the store is flushed; a failure is logged.
#include <cstdint>
#include <string>

#include "platform/scene/routine.h"

class AsyncPrefsHelper {
  public:
    /// Stores `value` under `key` later this frame, then flushes the store.
    static platform::Task SetIntAsync(std::string key, int32_t value);
    /// Stores `value` under `key` later this frame, then flushes the store.
    static platform::Task SetStringAsync(std::string key, std::string value);
};
