#pragma once
// The engine the game runs on, for the game's lookups that have no object at hand: the
// singletons' Instance(), the sound switches, deferred preference writes, finding an object by
// name from nowhere. Whoever makes an engine for the game binds it (the program, a test), so
// which engine is meant is stated, never guessed; unbound, those lookups find none.
namespace platform {
class Engine;
}

namespace Velmora {

/// The bound engine; none outside a binding.
platform::Engine* GameEngine();

/// Binds `engine` for its own lifetime and restores the previous binding after. Declare it
/// after the engine, so it ends first.
class GameEngineBinding {
  public:
    explicit GameEngineBinding(platform::Engine& engine);
    ~GameEngineBinding();
    GameEngineBinding(const GameEngineBinding&) = delete;
    GameEngineBinding& operator=(const GameEngineBinding&) = delete;

  private:
    platform::Engine* previous_;
};

}  // namespace Velmora
