#pragma once
// An owner of the engine a game test runs, used like std::unique_ptr<Engine>: while it holds
// an engine, that is the one the game's lookups find (singletons, sound switches, deferred
// preference writes), as the program binds its own.
#include <memory>
#include <optional>

#include "game/framework/game_engine.h"
#include "platform/loop/engine.h"

namespace game_test {

class BoundEngine {
  public:
    BoundEngine() = default;
    BoundEngine(const BoundEngine&) = delete;
    BoundEngine& operator=(const BoundEngine&) = delete;
    ~BoundEngine() { reset(); }

    BoundEngine& operator=(std::unique_ptr<platform::Engine> engine) {
        reset();
        engine_ = std::move(engine);
        if (engine_) binding_.emplace(*engine_);
        return *this;
    }
    // The engine goes first, bound to the end: its components' last steps still find it.
    void reset() {
        engine_.reset();
        binding_.reset();
    }

    platform::Engine* get() const { return engine_.get(); }
    platform::Engine* operator->() const { return engine_.get(); }
    platform::Engine& operator*() const { return *engine_; }
    explicit operator bool() const { return static_cast<bool>(engine_); }

  private:
    std::unique_ptr<platform::Engine> engine_;
    std::optional<Velmora::GameEngineBinding> binding_;
};

}  // namespace game_test
