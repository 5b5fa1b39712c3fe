/*
 * Spins an object, logs a steady tick and reports what a click hits, in three components that
 * share no state. RegisterDemoComponents has to run before a scene that names them is loaded.
 */
#include "app/demo.h"

#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics2d.h"
#include "platform/render/camera.h"

namespace app {

using namespace platform;

void DemoSpinner::Describe(FieldTable<DemoSpinner>& t) {
    t.Field("degreesPerSecond", &DemoSpinner::degreesPerSecond);
}

void DemoSpinner::OnUpdate() {
    auto& o = Object();
    // Scaled by the frame's time, so the speed does not depend on the frame rate: 45 degrees per
    // second over 0.02 seconds adds 0.9 degrees.
    o.SetLocalRotation(o.LocalRotation() +
                       degreesPerSecond * static_cast<float>(GetEngine().Time().deltaTime));
}

void DemoTicker::Describe(FieldTable<DemoTicker>& t) {
    t.Field("interval", &DemoTicker::interval);
    t.Field("message", &DemoTicker::message);
}

void DemoTicker::OnStart() {
    StartRoutine(Tick());
}

Routine DemoTicker::Tick() {
    while (true) {
        // Zero or a negative interval falls back to 1 second. The field is read again each round,
        // so a change applies from the next wait.
        co_await WaitSeconds(interval > 0 ? interval : 1);
        ++count;
        Log::Info("[demo] " + message + " " + std::to_string(count));
    }
}

void DemoClickReporter::OnUpdate() {
    Input& input = Input::Of(GetEngine());
    if (!input.MouseWentDown()) return;
    Camera* camera = Camera::Main(GetEngine());
    if (!camera) return;
    Vec3 screen = input.MousePosition();
    Vec3 world = camera->ScreenToWorld(screen);
    auto hits = Physics2D::OverlapPointAll(GetEngine(), world.XY());
    std::string names;
    for (auto* c : hits) names += (names.empty() ? "" : ", ") + c->Object().Name();
    char where[64];
    std::snprintf(where, sizeof where, "(%.0f, %.0f)", screen.x, screen.y);
    Log::Info("[demo] click at " + std::string(where) + " hits " +
              (names.empty() ? "nothing" : names));
    // The sound is optional and plays once per click, however many colliders were hit.
    if (auto* sound = GetComponent<AudioSource>(); sound && !hits.empty()) sound->Play();
}

void RegisterDemoComponents() {
    RegisterComponent<DemoClickReporter>();
    RegisterComponent<DemoSpinner>();
    RegisterComponent<DemoTicker>();
}

}  // namespace app
