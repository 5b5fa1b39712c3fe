#include "app/demo.h"

#include "platform/core/log.h"

namespace app {

using namespace platform;

void DemoSpinner::Describe(FieldTable<DemoSpinner>& t) { t.Field("degreesPerSecond", &DemoSpinner::degreesPerSecond); }

void DemoSpinner::OnUpdate() {
    auto& o = Object();
    o.SetLocalRotation(o.LocalRotation() + degreesPerSecond * static_cast<float>(GetEngine().Time().deltaTime));
}

void DemoTicker::Describe(FieldTable<DemoTicker>& t) {
    t.Field("interval", &DemoTicker::interval);
    t.Field("message", &DemoTicker::message);
}

void DemoTicker::OnStart() { StartRoutine(Tick()); }

Routine DemoTicker::Tick() {
    while (true) {
        co_await WaitSeconds(interval > 0 ? interval : 1);
        ++count;
        Log::Info("[demo] " + message + " " + std::to_string(count));
    }
}

void RegisterDemoComponents() {
    RegisterComponent<DemoSpinner>();
    RegisterComponent<DemoTicker>();
}

}  // namespace app
