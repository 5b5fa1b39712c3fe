#pragma once
// The engine's UI bookkeeping: the enabled event systems and hit testers in the order they were
// enabled, and the screen-rectangle lookup for UI objects (so that a replayed click_object can
// click a button). Added by the first UI component that is created.
#include <cstdint>
#include <vector>

#include "platform/loop/engine.h"

namespace platform {

class UiEvents;
class UiHitTester;

class UiModule : public EngineModule {
  public:
    static UiModule& Of(Engine& engine);
    explicit UiModule(Engine& engine);

    void AddEvents(UiEvents* events);
    void RemoveEvents(UiEvents* events);
    std::vector<UiEvents*> EventSystems() const;

    void AddHitTester(UiHitTester* tester);
    void RemoveHitTester(UiHitTester* tester);
    std::vector<UiHitTester*> HitTesters() const;

    // A counter for the order canvases are enabled in.
    uint64_t NextSequence() { return ++sequence_; }

  private:
    std::vector<Ref<UiEvents>> events_;
    std::vector<Ref<UiHitTester>> testers_;
    uint64_t sequence_ = 0;
};

}  // namespace platform
