#pragma once
// An engine stepped in fixed frames, with the tween module added, for the tween tests.
#include <gtest/gtest.h>

#include "platform/tween/sequence.h"

namespace tween_testing {

using namespace platform;

struct TweenFixture : ::testing::Test {
    Engine engine{[] {
        EngineConfig c;
        c.fixedDeltaTime = 0.1;
        return c;
    }()};
    Tweens& tweens = Tweens::Of(engine);

    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) engine.Step();
    }
    SceneObject* Object(const char* name, Vec3 position = {}) {
        SceneObject* o = engine.CreateObject(name);
        o->SetLocalPosition(position);
        return o;
    }
};

}  // namespace tween_testing
