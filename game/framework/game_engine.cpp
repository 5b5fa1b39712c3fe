/*
 * Holds one process-wide engine pointer that each binding replaces and later puts back, so nested
 * bindings must end in reverse order.
 */
#include "game/framework/game_engine.h"

namespace Velmora {

namespace {
platform::Engine*& Bound() {
    static platform::Engine* engine = nullptr;
    return engine;
}
}  // namespace

platform::Engine* GameEngine() {
    return Bound();
}

GameEngineBinding::GameEngineBinding(platform::Engine& engine) : previous_(Bound()) {
    Bound() = &engine;
}

GameEngineBinding::~GameEngineBinding() {
    Bound() = previous_;
}

}  // namespace Velmora
