/*
 * Checks how a Camera maps between screen pixels and world units, and how Camera::Main picks one
 * of several cameras. Each test starts the fixture, adds cameras and reads the answers without
 * stepping the engine, so they must follow the current settings. The main camera cases are table
 * rows that list the cameras in the order they are created.
 */
#include "platform/render/camera.h"

#include "render_fixture.h"

namespace render_test {
namespace {

class CameraTest : public RenderFixture {};

// A 200x100 screen (aspect 2) and a camera at (1, 2) with size 2: 25 screen pixels a unit.
TEST_F(CameraTest, ScreenAndWorldPointsMapBothWays) {
    Start(200, 100);
    Camera* c = AddCamera("Main Camera", 2, {1, 2});
    EXPECT_FLOAT_EQ(c->Aspect(), 2);
    EXPECT_FLOAT_EQ(c->ScreenPixelsPerUnit(), 25);
    // The size is half the height: 4 units tall, 4 * 2 = 8 wide, so the lower left corner is (1 -
    // 4, 2 - 2).
    EXPECT_EQ(c->ViewRect(), (Rect{-3, 0, 8, 4}));
    struct Pair {
        Vec3 screen, world;
    };
    for (Pair p : {Pair{{100, 50}, {1, 2}}, Pair{{0, 0}, {-3, 0}}, Pair{{200, 100}, {5, 4}},
                   Pair{{125, 25}, {2, 1}}}) {
        Vec3 w = c->ScreenToWorld(p.screen);
        EXPECT_NEAR(w.x, p.world.x, 1e-5) << p.screen.x << "," << p.screen.y;
        EXPECT_NEAR(w.y, p.world.y, 1e-5) << p.screen.x << "," << p.screen.y;
        Vec3 s = c->WorldToScreen(p.world);
        EXPECT_NEAR(s.x, p.screen.x, 1e-4);
        EXPECT_NEAR(s.y, p.screen.y, 1e-4);
    }
    // The view follows its object, parents included.
    SceneObject* rig = engine_->CreateObject("Rig");
    rig->SetLocalPosition({10, 0});
    // The camera keeps its local (1, 2) under the new parent, so the view's centre moves to x = 10
    // + 1.
    c->Object().SetParent(rig);
    EXPECT_NEAR(c->ScreenToWorld({100, 50}).x, 11, 1e-5);
}

struct CameraSetup {
    const char* name;
    float depth;
    bool enabled;
};
struct MainCase {
    std::vector<CameraSetup> cameras;
    const char* main;  // null: none
};

class MainCameraTest : public RenderFixture, public ::testing::WithParamInterface<MainCase> {};

TEST_P(MainCameraTest, PicksByNameThenLowestDepth) {
    Start();
    for (const CameraSetup& setup : GetParam().cameras) {
        Camera* c = AddCamera(setup.name, 1);
        c->SetDepth(setup.depth);
        c->SetEnabled(setup.enabled);
    }
    Camera* main = Camera::Main(*engine_);
    if (!GetParam().main) {
        EXPECT_EQ(main, nullptr);
        return;
    }
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Object().Name(), GetParam().main);
}

// A disabled camera is passed over even if it has the preferred name, and equal depths go to the
// camera created first.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainCameraTest,
    ::testing::Values(MainCase{{{"A", 0, true}, {"B", -1, true}}, "B"},
                      MainCase{{{"Main Camera", 2, true}, {"B", -1, true}}, "Main Camera"},
                      MainCase{{{"Main Camera", 0, false}, {"B", 3, true}}, "B"},
                      MainCase{{{"A", 1, true}, {"B", 1, true}}, "A"},
                      MainCase{{{"A", 0, false}}, nullptr}));

}  // namespace
}  // namespace render_test
