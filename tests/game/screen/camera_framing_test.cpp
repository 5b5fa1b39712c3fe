// Camera framing: the group's marker camera, the jump when the duration is zero, the linear
// glide in game time (frames of 0.2 s), a new glide from wherever the camera is, and a new
// glide ending every routine of the decorator.
#include <gtest/gtest.h>

#include "panels_scene.h"

namespace panels_test {
namespace {

using V = std::vector<std::string>;

// Counts the frames it lives through.
platform::Routine Ticker(int* frames) {
    for (;;) {
        ++*frames;
        co_await platform::NextFrame();
    }
}

// G0 frames (3, 4, -5) at size 2, G1 has no marker, G2 frames (11, 2, -10) at size 4.5.
PanelsSetup Framed(float duration) {
    PanelsSetup s;
    s.items = {{"A", {"Hat"}}};
    s.pages = {{{{"A"}, Framing{{3, 4, -5}, 2}}, {{"A"}}, {{"A"}, Framing{{11, 2, -10}, 4.5f}}}};
    s.duration = duration;
    return s;
}

class CameraFramingTest : public PanelsTest {
  protected:
    void Select(int group) { D().OnItemGroupBtnPressed(D().btnItemGroups[group].Get()); }
    void ExpectView(Vec3 pos, float size, const char* when) {
        const Vec3 p = CameraPos();
        EXPECT_NEAR(p.x, pos.x, 1e-4f) << when;
        EXPECT_NEAR(p.y, pos.y, 1e-4f) << when;
        EXPECT_NEAR(p.z, pos.z, 1e-4f) << when;
        EXPECT_NEAR(CameraSize(), size, 1e-4f) << when;
    }
};

TEST_F(CameraFramingTest, WithNoDurationTheCameraJumpsInTheSameCall) {
    SlotDecorator& d = Start(Framed(0));
    // Start-up framed group 0, after recording the camera's own view as the default.
    EXPECT_EQ(d.defaultCameraPos, (Vec3{1, 2, -10}));
    EXPECT_EQ(d.defaultCameraOrthoSize, 6.5f);
    EXPECT_EQ(CameraPos(), (Vec3{3, 4, -5})) << "all three coordinates are taken over";
    EXPECT_EQ(CameraSize(), 2);

    Select(2);
    EXPECT_EQ(CameraPos(), (Vec3{11, 2, -10}));
    EXPECT_EQ(CameraSize(), 4.5f);
    Select(1);
    EXPECT_EQ(CameraPos(), (Vec3{1, 2, -10})) << "no marker: back to the recorded default";
    EXPECT_EQ(CameraSize(), 6.5f);
}

TEST_F(CameraFramingTest, AGlideIsLinearInGameTimeAndEndsExactlyOnTheTarget) {
    SlotDecorator& d = Start(Framed(0.5f));
    // The start-up glide to group 0 ends within three frames.
    for (int i = 0; i < 3; ++i) engine->Step();
    ExpectView({3, 4, -5}, 2, "after the start-up glide");

    // Pressed through the event system: the first step of the glide shows no change.
    Click(d.btnItemGroups[2].Get());
    const Vec3 from{3, 4, -5}, to{11, 2, -10};
    ExpectView(from, 2, "t = 0");
    engine->Step();
    ExpectView(platform::Lerp(from, to, 0.4f), 2 + 0.4f * 2.5f, "t = 0.4");
    engine->Step();
    ExpectView(platform::Lerp(from, to, 0.8f), 2 + 0.8f * 2.5f, "t = 0.8");
    engine->Step();
    EXPECT_EQ(CameraPos(), to) << "at 0.6 s the target is set exactly";
    EXPECT_EQ(CameraSize(), 4.5f);
    engine->Step();
    EXPECT_EQ(CameraPos(), to);
}

TEST_F(CameraFramingTest, ANewRequestGlidesFromWhereTheCameraIsForTheFullDuration) {
    Start(Framed(0.8f));
    for (int i = 0; i < 4; ++i) engine->Step();
    ExpectView({3, 4, -5}, 2, "at group 0");

    Select(2);
    engine->Step();
    engine->Step();
    const Vec3 halfway{7, 3, -7.5f};
    ExpectView(halfway, 3.25f, "halfway to group 2");

    Select(1);
    ExpectView(halfway, 3.25f, "the new glide starts where the camera is");
    engine->Step();
    ExpectView(platform::Lerp(halfway, {1, 2, -10}, 0.25f), 3.25f + 0.25f * 3.25f, "a quarter on");
    engine->Step();
    engine->Step();
    ExpectView(platform::Lerp(halfway, {1, 2, -10}, 0.75f), 3.25f + 0.75f * 3.25f,
               "three quarters on");
    // The glide's end falls on a frame; whether that frame's clock reads at or just below it,
    // the frame after sets the target exactly.
    engine->Step();
    ExpectView({1, 2, -10}, 6.5f, "at the end");
    engine->Step();
    EXPECT_EQ(CameraPos(), (Vec3{1, 2, -10}));
    EXPECT_EQ(CameraSize(), 6.5f);
}

// Which requests end the decorator's other routines: only one that starts a glide.
struct StopCase {
    float duration;
    int group;  // 0: the current view; 2: another framing
    bool stops;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << "duration " << c.duration << ", group " << c.group;
}

class GlideStops : public CameraFramingTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(GlideStops, EveryRoutineOfTheDecoratorOnlyWhenAGlideStarts) {
    const StopCase& c = GetParam();
    SlotDecorator& d = Start(Framed(c.duration));
    for (int i = 0; i < 5; ++i) engine->Step();
    int frames = 0;
    d.StartRoutine(Ticker(&frames));
    ASSERT_EQ(frames, 1);
    Select(c.group);
    engine->Step();
    engine->Step();
    EXPECT_EQ(frames, c.stops ? 1 : 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, GlideStops,
                         ::testing::Values(StopCase{0.5f, 0, false}, StopCase{0.5f, 2, true},
                                           StopCase{0, 2, false}),
                         [](const auto& info) {
                             const StopCase& c = info.param;
                             return std::string(c.duration == 0 ? "Jump" : "Glide") +
                                    (c.group == 0 ? "ToTheSameView" : "ToAnotherView");
                         });

TEST_F(CameraFramingTest, TheMarkerIsTheFirstCameraOnAnActiveObjectDepthFirst) {
    PanelsSetup setup = Framed(0);
    setup.pages[0].push_back({{"A"}});
    setup.pages[0].push_back({{"A"}, Framing{{9, 9, -1}, 9, /*active=*/false}});
    setup.tweak = [](json& doc) {
        auto marker = [](const char* name, bool active, Vec3 at, float size) {
            return json{{"name", name},
                        {"active", active},
                        {"position", {at.x, at.y, at.z}},
                        {"components",
                         {{{"component", "Camera"},
                           {"enabled", false},
                           {"fields", {{"orthographicSize", size}}}}}}};
        };
        json deep = {{"name", "Deep"},
                     {"position", {1, 1, 0}},
                     {"children", {marker("Frame", true, {6, 6, -3}, 4)}}};
        Node(doc, "Pages/P0/G3")["children"] = {marker("Off", false, {9, 9, -1}, 9), deep,
                                                marker("Later", true, {0, 0, -20}, 1)};
    };
    Start(setup);
    Select(3);
    EXPECT_EQ(CameraPos(), (Vec3{7, 7, -3})) << "the marker's world position";
    EXPECT_EQ(CameraSize(), 4);
    Select(4);
    EXPECT_EQ(CameraPos(), (Vec3{1, 2, -10})) << "a switched-off marker does not count";
    EXPECT_EQ(CameraSize(), 6.5f);
}

TEST_F(CameraFramingTest, WithoutACameraTheViewStaysAndTheReasonIsLogged) {
    PanelsSetup setup = Framed(0);
    setup.tweak = [](json& doc) { Node(doc, "Main Camera")["components"].erase(0); };
    SlotDecorator& d = Start(setup);
    EXPECT_EQ(Count("[LerpCameraToPosAndSize] camera is not set; the view stays as it is"), 1);
    EXPECT_EQ(CameraPos(), (Vec3{1, 2, -10}));
    EXPECT_EQ(d.selectedItemGroupIndex, 0) << "the panels still work";
    Select(2);
    EXPECT_EQ(Count("[LerpCameraToPosAndSize] camera is not set; the view stays as it is"), 2);
}

}  // namespace
}  // namespace panels_test
