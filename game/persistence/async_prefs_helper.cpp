#include "game/persistence/async_prefs_helper.h"

#include <exception>

#include "game/framework/game_engine.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/storage/prefs.h"

using platform::Engine;
using platform::Log;

namespace {

// Stores through `set`, flushes, and logs a failure of either under `failurePrefix`.
template <class Set>
void StoreAndFlush(Engine& engine, const char* failurePrefix, Set set) {
    std::string error;
    try {
        set(engine.Prefs());
        platform::Result<> flushed = engine.Prefs().Flush();
        if (flushed) return;
        error = flushed.error();
    } catch (const std::exception& e) {
        error = e.what();
    }
    Log::Error(failurePrefix + error);
}

}  // namespace

// Parameters are taken by value: the coroutine frame keeps them until the write has run.
platform::Task AsyncPrefsHelper::SetIntAsync(std::string key, int32_t value) {
    // The engine that queues the continuation is the one that resumes it (or destroys it
    // unresumed when it goes away), so it is still alive below.
    Engine* engine = Velmora::GameEngine();
    if (!engine) {
        Log::Error("[task] no engine is running; a deferred task was dropped");
        co_return;
    }
    co_await platform::PostLateUpdate{*engine};
    StoreAndFlush(*engine, "[AsyncPrefsHelper] SetInt 실패: ", [&](platform::PrefStore& p) {
        p.SetInt(key, value);
    });
}

platform::Task AsyncPrefsHelper::SetStringAsync(std::string key, std::string value) {
    Engine* engine = Velmora::GameEngine();
    if (!engine) {
        Log::Error("[task] no engine is running; a deferred task was dropped");
        co_return;
    }
    co_await platform::PostLateUpdate{*engine};
    StoreAndFlush(*engine, "[AsyncPrefsHelper] SetString 실패: ", [&](platform::PrefStore& p) {
        p.SetString(key, value);
    });
}
