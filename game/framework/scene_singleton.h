#pragma once
// Light one-instance bases that cache the first live component of their class in the scene.
// SceneSingleton only looks it up; SceneSingletonGeneratable also makes one when there is none.
#include "game/framework/game_engine.h"
#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"

namespace Velmora {

template <class T>
class SceneSingleton : public platform::Component {
  public:
    using BaseClass = platform::Component;
    static constexpr const char* kTypeName = "SceneSingleton";
    const platform::TypeInfo& Type() const override {
        return platform::TypeOf<SceneSingleton<T>>();
    }

    /// The cached instance, or the first enabled one in the scene; none if there is none.
    static T* Instance() {
        if (!msInstance)
            if (platform::Engine* e = GameEngine()) msInstance = e->FindComponent<T>();
        return msInstance.Get();
    }
    /// Whether the cached instance is alive; never looks it up.
    static bool Exists() { return static_cast<bool>(msInstance); }

  protected:
    SceneSingleton() = default;
    static inline platform::Ref<T> msInstance;
};

template <class T>
class SceneSingletonGeneratable : public platform::Component {
  public:
    using BaseClass = platform::Component;
    static constexpr const char* kTypeName = "SceneSingletonGeneratable";
    const platform::TypeInfo& Type() const override {
        return platform::TypeOf<SceneSingletonGeneratable<T>>();
    }

    /// The cached instance, the first enabled one in the scene, or a new one on an object
    /// named after the class; kept across scene loads. None only without a running engine.
    static T* Instance() {
        if (ms_instance) return ms_instance.Get();
        platform::Engine* e = GameEngine();
        if (!e) return nullptr;
        ms_instance = e->FindComponent<T>();
        if (!ms_instance)
            ms_instance = e->CreateObject(platform::TypeOf<T>().name)->template AddComponent<T>();
        if (ms_instance) e->KeepAcrossLoads(&ms_instance->Object());
        return ms_instance.Get();
    }
    /// Looks the instance up when none is cached, but never makes one.
    static bool Exists() {
        if (!ms_instance)
            if (platform::Engine* e = GameEngine()) ms_instance = e->FindComponent<T>();
        return static_cast<bool>(ms_instance);
    }

  protected:
    SceneSingletonGeneratable() = default;
    static inline platform::Ref<T> ms_instance;
};

}  // namespace Velmora
