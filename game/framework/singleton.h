#pragma once
// Singleton<T>: a component class with one live instance that survives scene changes and is
// created on demand when the scene has none.
//
//   class AdManager : public Singleton<AdManager> {
//       PLATFORM_COMPONENT(AdManager, Singleton<AdManager>)
//   };
//   AdManager* ads = AdManager::Instance();  // none once the program is quitting
#include <mutex>
#include <string>

#include "game/framework/game_engine.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"

template <class T>
class Singleton : public platform::Component {
  public:
    using BaseClass = platform::Component;
    static constexpr const char* kTypeName = "Singleton";
    const platform::TypeInfo& Type() const override { return platform::TypeOf<Singleton<T>>(); }

    /// The one instance: registered, found in the scene, or made on a new object kept across
    /// loads. None once the program is quitting.
    static T* Instance();
    /// Whether an instance is registered and alive; never looks it up.
    static bool HasInstance() { return static_cast<bool>(_instance); }

  protected:
    Singleton() = default;
    // Registers the first instance; a later one destroys its own object. Subclasses that
    // override these call the base.
    void OnCreate() override;
    void OnQuit() override { _applicationIsQuitting = true; }
    void OnDestroy() override {
        if (_instance.Get() == this) _instance = nullptr;
    }

  private:
    static std::string FullName() { return platform::TypeOf<T>().fullName; }
    // Re-entrant, so an instance whose creation step asks for Instance() does not deadlock.
    static std::recursive_mutex& Lock() {
        static std::recursive_mutex _lock;
        return _lock;
    }

    static inline platform::Ref<T> _instance;
    static inline bool _applicationIsQuitting = false;
};

template <class T>
T* Singleton<T>::Instance() {
    using platform::Log;
    if (_applicationIsQuitting) {
        Log::Warning("[Singleton] Instance '" + FullName() +
                     "' already destroyed on application quit. Won't create again - returning "
                     "null.");
        return nullptr;
    }
    std::lock_guard guard(Lock());
    if (_instance) return _instance.Get();
    platform::Engine* engine = Velmora::GameEngine();
    if (!engine) {
        Log::Error("[Singleton] no engine is running; no instance of " + FullName());
        return nullptr;
    }
    _instance = engine->FindComponent<T>();
    if (engine->FindComponents<T>().size() >= 2) {
        Log::Error(
            "[Singleton] Something went really wrong - there should never be more than 1 "
            "singleton! Reopening the scene might fix it.");
        return _instance.Get();
    }
    if (!_instance) {
        platform::SceneObject* object = engine->CreateObject("(singleton) " + FullName());
        // The creation step runs at once and registers the new component.
        _instance = object->AddComponent<T>();
        engine->KeepAcrossLoads(object);
        Log::Info("[Singleton] An instance of " + FullName() + " is needed in the scene, so '" +
                  object->TextForm() + "' was created with Everkeep.");
    } else {
        Log::Info("[Singleton] Using instance already created: " + _instance->Object().Name());
    }
    return _instance.Get();
}

template <class T>
void Singleton<T>::OnCreate() {
    if (!_instance) {
        _instance = dynamic_cast<T*>(this);
        GetEngine().KeepAcrossLoads(&Object());
    } else if (_instance.Get() != this) {
        platform::Log::Warning("[Singleton] Another instance of " + FullName() +
                               " already exists. Destroying " + Object().Name());
        GetEngine().Destroy(&Object());
    }
}
