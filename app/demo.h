#pragma once
// The demo scene's components: they show in a window and in the log that the platform runs.
#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"

namespace app {

// Turns its object at a steady speed.
class DemoSpinner : public platform::Component {
    PLATFORM_COMPONENT(DemoSpinner, platform::Component)
    static void Describe(platform::FieldTable<DemoSpinner>& t);
    float degreesPerSecond = 45;

  protected:
    void OnUpdate() override;
};

// Logs a line every `interval` seconds of game time, from a routine.
class DemoTicker : public platform::Component {
    PLATFORM_COMPONENT(DemoTicker, platform::Component)
    static void Describe(platform::FieldTable<DemoTicker>& t);
    double interval = 1;
    std::string message = "tick";
    int32_t count = 0;

  protected:
    void OnStart() override;

  private:
    platform::Routine Tick();
};

// Logs what a click or touch hits: the colliders under the pointer, front first by the order
// they are found, and plays its object's sound.
class DemoClickReporter : public platform::Component {
    PLATFORM_COMPONENT(DemoClickReporter, platform::Component)

  protected:
    void OnUpdate() override;
};

void RegisterDemoComponents();

}  // namespace app
