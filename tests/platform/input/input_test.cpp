/*
 * Drives the input module with replay lines and hand-made SDL events, steps the engine, and
 * compares what the module then reports for that frame. Events are queued first and show up in the
 * state after the next Step, or after the Step whose number a replay line names. Replay files
 * count pixels from the top of the picture, while the reported positions count y from the bottom
 * of a 720x1280 screen, so y turns into 1280 - y. Small helpers write the state as text, which
 * lets whole frames, and a live session and its replay, be compared as strings.
 */
#include "platform/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/log.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A line that does not parse marks the test as failed but still gives a default event, so the test
// runs on and shows its other results.
ReplayEvent Line(const std::string& text) {
    Result<ReplayEvent> e = ParseReplayLine(text);
    EXPECT_TRUE(e) << text << ": " << e.error();
    return e.value_or(ReplayEvent{});
}

// A stream writes 100 as "100", where std::to_string would give "100.000000"; the expected texts
// rely on the short form.
std::string Num(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// The touch list as "id:phase@x,y" entries, for comparing whole frames at once.
std::string TouchText(const Input& in) {
    // Touches are written in the order the module lists them, so the comparisons check that order
    // too.
    std::string s;
    for (const Touch& t : in.Touches())
        s += (s.empty() ? "" : " ") + std::to_string(t.fingerId) + ":" + TouchPhaseName(t.phase) +
             "@" + Num(t.position.x) + "," + Num(t.position.y);
    return s;
}

// Everything a frame's state holds, so two runs can be compared frame by frame.
std::string StateText(const Input& in) {
    std::string s = "touches[" + TouchText(in) + "]";
    for (const Touch& t : in.Touches())
        s += " d" + std::to_string(t.fingerId) + "=" + Num(t.delta.x) + "," + Num(t.delta.y);
    s += " mouse" + std::string(in.MouseWentDown() ? " down" : "") +
         (in.MouseHeld() ? " held" : "") + (in.MouseWentUp() ? " up" : "");
    s += "@" + Num(in.MousePosition().x) + "," + Num(in.MousePosition().y);
    s += " wheel " + Num(in.WheelDelta().x) + "," + Num(in.WheelDelta().y);
    // Value 0 is skipped and so never shows up in the text. The marks are v for went down, = for
    // held and ^ for went up, and one key can have several in the same frame.
    for (size_t k = 1; k < size_t(Key::Count); ++k) {
        Key key = static_cast<Key>(k);
        if (in.KeyWentDown(key)) s += " v" + std::string(KeyName(key));
        if (in.KeyHeld(key)) s += " =" + std::string(KeyName(key));
        if (in.KeyWentUp(key)) s += " ^" + std::string(KeyName(key));
    }
    return s;
}

InputOptions Replaying(const std::string& path) {
    InputOptions o;
    o.replayPath = path;
    return o;
}

// Passing SDL_TOUCH_MOUSEID as which makes the event look like one SDL derived from a touch, which
// the module must ignore.
SDL_Event MouseButton(uint32_t type, int x, int y, uint8_t button = SDL_BUTTON_LEFT,
                      uint32_t which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, uint32_t which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Only the precise fields are filled in, so the amounts can be fractions such as 0.5.
SDL_Event Wheel(float dx, float dy, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseX = dx;
    e.wheel.preciseY = dy;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// Unlike the mouse helpers, which take window pixels, this takes positions as shares of the window
// from 0 to 1, as SDL reports fingers. All fingers belong to one touch device.
SDL_Event Finger(uint32_t type, int64_t finger, float nx, float ny) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 77;
    e.tfinger.fingerId = finger;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return e;
}

// A repeat other than 0 marks a key press that the system generated while the key stayed down.
SDL_Event KeyEvent(uint32_t type, SDL_Keycode sym, uint8_t repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// Gives each test a fresh engine with an input module, a captured log and a temporary folder. The
// engine owns the module, so input is a plain pointer that is valid only until the engine is
// reset. The log is declared first and therefore outlives the engine, catching whatever is logged
// up to the end.
struct InputTest : ::testing::Test {
    ScopedLogCapture log;
    std::unique_ptr<Engine> engine;
    Input* input = nullptr;
    fs::path dir;

    void SetUp() override {
        engine = MakeEngine();
        input = static_cast<Input*>(engine->AddModule(std::make_unique<Input>(*engine)));
        // mkdtemp writes the chosen name into its argument, so the template must be a writable
        // array.
        char tmpl[] = "/tmp/input_test_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    // The engine and its input module go first, before the folder that recordings are written to
    // is removed.
    void TearDown() override {
        engine.reset();
        fs::remove_all(dir);
    }
    // Makes an engine without an input module, so tests can also use it to try installation or to
    // replay a file in a second engine.
    static std::unique_ptr<Engine> MakeEngine() {
        EngineConfig c;
        c.fixedDeltaTime = 0.1;
        return std::make_unique<Engine>(c);
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (dir / name).string();
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the path is handed out.
        std::ofstream(path) << text;
        return path;
    }
    // Listeners and quit requests are served during this call; touches, mouse and keys are checked
    // after the following Step.
    void Send(const SDL_Event& e) { input->HandleSdlEvent(e); }
};

}  // namespace

// The phases depend on more than the event kind: in frame 4 a move to the place where the finger
// already is leaves it stationary. A touch that ended or was cancelled stays listed for that one
// frame and is gone in the next.
TEST_F(InputTest, TouchPhasesFollowTheReplayFrameByFrame) {
    struct Frame {
        std::vector<std::string> events;
        std::string touches;
    };
    // Screen 720x1280: picture y 200 is screen y 1080.
    const std::vector<Frame> frames = {
        {{R"({"frame": 1, "kind": "touch_begin", "id": 2, "x": 100, "y": 200})"},
         "2:began@100,1080"},
        {{}, "2:stationary@100,1080"},
        {{R"({"frame": 3, "kind": "touch_move", "id": 2, "x": 110, "y": 190})",
          R"({"frame": 3, "kind": "touch_begin", "id": 5, "x": 0, "y": 0})"},
         "2:moved@110,1090 5:began@0,1280"},
        {{R"({"frame": 4, "kind": "touch_move", "id": 2, "x": 110, "y": 190})"},
         "2:stationary@110,1090 5:stationary@0,1280"},
        {{R"({"frame": 5, "kind": "touch_end", "id": 2, "x": 120, "y": 190})",
          R"({"frame": 5, "kind": "touch_cancel", "id": 5, "x": 0, "y": 0})"},
         "2:ended@120,1090 5:canceled@0,1280"},
        {{}, ""},
        // Begun and ended in one frame: the end is seen a frame later, so the tap is not lost.
        {{R"({"frame": 7, "kind": "touch_begin", "id": 0, "x": 50, "y": 50})",
          R"({"frame": 7, "kind": "touch_end", "id": 0, "x": 50, "y": 50})"},
         "0:began@50,1230"},
        {{}, "0:ended@50,1230"},
        {{}, ""},
    };
    // Everything is pushed before the first step; the frame number in each line, not the time of
    // the push, decides when it happens.
    for (auto& f : frames)
        for (auto& line : f.events) input->Push(Line(line));
    // Frames count from 1, so entry i is what the state must be after step i + 1.
    for (size_t i = 0; i < frames.size(); ++i) {
        engine->Step();
        EXPECT_EQ(TouchText(*input), frames[i].touches) << "frame " << i + 1;
    }
    // No event may be left over, and a valid sequence must not log any warning.
    EXPECT_EQ(input->PendingReplayCount(), 0u);
    EXPECT_TRUE(log->Messages().empty());
}

// The two moves of frame 2 go from (10, 10) over (15, 10) to (20, 4) in picture pixels. That is 10
// to the right and 6 up, and as screen y grows upwards the summed delta is (10, 6).
TEST_F(InputTest, TouchDeltaSumsTheFramesMoves) {
    input->Push(Line(R"({"frame": 1, "kind": "touch_begin", "id": 1, "x": 10, "y": 10})"));
    input->Push(Line(R"({"frame": 2, "kind": "touch_move", "id": 1, "x": 15, "y": 10})"));
    input->Push(Line(R"({"frame": 2, "kind": "touch_move", "id": 1, "x": 20, "y": 4})"));
    engine->Step();
    engine->Step();
    const Touch* t = input->FindTouch(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, TouchPhase::Moved);
    EXPECT_EQ(t->delta, Vec3(10, 6, 0));
    engine->Step();
    // Without a move in the third frame the delta must return to zero, although the finger is
    // still down.
    EXPECT_EQ(input->FindTouch(1)->delta, Vec3());
}

// For one frame the list holds two touches with id 1, the ended one before the new one. FindTouch
// must return the one that is down instead of the first match.
TEST_F(InputTest, AFingerThatLiftsAndLandsInOneFrameIsFoundDown) {
    input->Push(Line(R"({"frame": 1, "kind": "touch_begin", "id": 1, "x": 10, "y": 10})"));
    input->Push(Line(R"({"frame": 2, "kind": "touch_end", "id": 1, "x": 10, "y": 10})"));
    input->Push(Line(R"({"frame": 2, "kind": "touch_begin", "id": 1, "x": 30, "y": 10})"));
    engine->Step();
    engine->Step();
    EXPECT_EQ(TouchText(*input), "1:ended@10,1270 1:began@30,1270");
    ASSERT_NE(input->FindTouch(1), nullptr);
    EXPECT_EQ(input->FindTouch(1)->phase, TouchPhase::Began);
    engine->Step();
    EXPECT_EQ(TouchText(*input), "1:stationary@30,1270");
}

// Touch 3 stays at (1, 1279) because its second begin, at (9, 9), is dropped as a whole. Moves and
// ends for ids that are not down create no touch. Each refused line leaves a warning with its
// frame number.
TEST_F(InputTest, ReplayedTouchesThatMakeNoSenseWarnAndChangeNothing) {
    input->Push(Line(R"({"frame": 1, "kind": "touch_move", "id": 4, "x": 1, "y": 1})"));
    input->Push(Line(R"({"frame": 1, "kind": "touch_begin", "id": 3, "x": 1, "y": 1})"));
    input->Push(Line(R"({"frame": 1, "kind": "touch_begin", "id": 3, "x": 9, "y": 9})"));
    input->Push(Line(R"({"frame": 2, "kind": "touch_end", "id": 8, "x": 1, "y": 1})"));
    engine->Step();
    EXPECT_EQ(TouchText(*input), "3:began@1,1279");
    engine->Step();
    EXPECT_EQ(TouchText(*input), "3:stationary@1,1279");
    EXPECT_TRUE(log->Contains("[input] frame 1: touch 4 moved but it is not down"));
    EXPECT_TRUE(log->Contains("[input] frame 1: touch 3 began while it is already down"));
    EXPECT_TRUE(log->Contains("[input] frame 2: touch 8 ended but it is not down"));
}

TEST_F(InputTest, MouseButtonGoesDownIsHeldAndGoesUpInWindowPixels) {
    // The screen sits at (10, 20) in the window at twice its size.
    engine->Screen().scale = 2;
    engine->Screen().offsetX = 10;
    engine->Screen().offsetY = 20;
    struct Frame {
        std::vector<SDL_Event> events;
        std::string mouse;
    };
    // The frames share one module and build on each other. For the first, the window point (30,
    // 40) less the offset (10, 20) and divided by the scale 2 is (10, 10), and turning y over
    // gives (10, 1270). In the last frame the button is still held from the press before it, so an
    // ignored release must not end that hold.
    const std::vector<Frame> frames = {
        {{MouseMotion(30, 40)}, "mouse@10,1270"},
        {{MouseButton(SDL_MOUSEBUTTONDOWN, 50, 60)}, "mouse down held@20,1260"},
        {{MouseMotion(70, 60)}, "mouse held@30,1260"},
        {{MouseButton(SDL_MOUSEBUTTONUP, 70, 60)}, "mouse up@30,1260"},
        {{}, "mouse@30,1260"},
        // A click inside one frame is seen as both; a second press in that frame leaves it held.
        {{MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), MouseButton(SDL_MOUSEBUTTONUP, 10, 20)},
         "mouse down up@0,1280"},
        {{MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), MouseButton(SDL_MOUSEBUTTONUP, 10, 20),
          MouseButton(SDL_MOUSEBUTTONDOWN, 12, 22)},
         "mouse down held up@1,1279"},
        // Other buttons and the mouse SDL makes up from touches are not the mouse.
        {{MouseButton(SDL_MOUSEBUTTONUP, 10, 20, SDL_BUTTON_RIGHT),
          MouseButton(SDL_MOUSEBUTTONUP, 10, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          MouseMotion(500, 500, SDL_TOUCH_MOUSEID)},
         "mouse held@1,1279"},
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        for (auto& e : frames[i].events) Send(e);
        engine->Step();
        std::string state = StateText(*input);
        // Cuts the state down to the part from "mouse" up to " wheel", leaving out touches and
        // keys.
        std::string mouse = state.substr(state.find("mouse"));
        EXPECT_EQ(mouse.substr(0, mouse.find(" wheel")), frames[i].mouse) << "frame " << i + 1;
    }
}

// Vertically 1 + 2 - 1 = 2, as the flipped device counts in reverse. The sum belongs to one frame
// and starts again from zero in the next.
TEST_F(InputTest, WheelAddsUpWithinAFrameAndHonoursFlippedDevices) {
    Send(Wheel(0, 1));
    Send(Wheel(0.5f, 2));
    Send(Wheel(0, 1, true));
    engine->Step();
    EXPECT_EQ(input->WheelDelta(), Vec2(0.5f, 2));
    engine->Step();
    EXPECT_EQ(input->WheelDelta(), Vec2(0, 0));
}

TEST_F(InputTest, KeysGoDownAreHeldAndGoUp) {
    Send(KeyEvent(SDL_KEYDOWN, SDLK_p));
    Send(KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK));
    engine->Step();
    EXPECT_TRUE(input->KeyWentDown(Key::P));
    EXPECT_TRUE(input->KeyHeld(Key::P));
    EXPECT_TRUE(input->KeyWentDown(Key::Escape)) << "the back key is Escape";

    Send(KeyEvent(SDL_KEYDOWN, SDLK_p, 1));  // auto-repeat is not a new press
    Send(KeyEvent(SDL_KEYUP, SDLK_AC_BACK));
    // F11 is pressed here and never released, so the next frame can check that held lasts while
    // went-down is cleared.
    Send(KeyEvent(SDL_KEYDOWN, SDLK_F11));
    engine->Step();
    EXPECT_FALSE(input->KeyWentDown(Key::P));
    EXPECT_TRUE(input->KeyHeld(Key::P));
    EXPECT_TRUE(input->KeyWentUp(Key::Escape));
    EXPECT_FALSE(input->KeyHeld(Key::Escape));
    EXPECT_TRUE(input->KeyWentDown(Key::F11));

    // Order within a frame matters: down then up is a press; up then down leaves it held.
    input->Push(Line(R"({"frame": 3, "kind": "key_down", "key": "a"})"));
    // Key names are read without regard to case: "a" and "A" are the same key.
    input->Push(Line(R"({"frame": 3, "kind": "key_up", "key": "A"})"));
    // B is not down yet, so this release changes nothing and KeyWentUp must stay false for it.
    input->Push(Line(R"({"frame": 3, "kind": "key_up", "key": "B"})"));
    input->Push(Line(R"({"frame": 3, "kind": "key_down", "key": "B"})"));
    // This is the third step, the one the pushed lines name.
    engine->Step();
    EXPECT_TRUE(input->KeyWentDown(Key::A) && input->KeyWentUp(Key::A) && !input->KeyHeld(Key::A));
    EXPECT_TRUE(input->KeyWentDown(Key::B) && !input->KeyWentUp(Key::B) && input->KeyHeld(Key::B));
    EXPECT_FALSE(input->KeyWentDown(Key::F11));
    EXPECT_TRUE(input->KeyHeld(Key::F11));
}

// Goes through the whole enum, so a key added without a name that reads back fails here. Names and
// keycodes that have no key give Unknown.
TEST(InputKeys, EveryKeyNameReadsBackAsItsKey) {
    for (size_t k = 1; k < size_t(Key::Count); ++k) {
        Key key = static_cast<Key>(k);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    EXPECT_EQ(KeyFromName("escape"), Key::Escape);
    EXPECT_EQ(KeyFromName("Back"), Key::Escape);
    EXPECT_EQ(KeyFromName("f11"), Key::F11);
    EXPECT_EQ(KeyFromName("F13"), Key::Unknown);
    EXPECT_EQ(KeyFromName(""), Key::Unknown);
    EXPECT_EQ(KeyFromSdl(SDLK_z), Key::Z);
    EXPECT_EQ(KeyFromSdl(SDLK_7), Key::Num7);
    EXPECT_EQ(KeyFromSdl(SDLK_F12), Key::F12);
    EXPECT_EQ(KeyFromSdl(SDLK_CAPSLOCK), Key::Unknown);
}

// The window is 360 + 2 * 40 = 440 wide and 640 high. A finger at (0.5, 0.25) is at window pixel
// (220, 160); less the offset and divided by 0.5 that is (360, 320), which is y 960 from the
// bottom. The second finger lands in the border and gets x = (0 - 40) / 0.5 = -80, so positions
// off the screen are not clamped.
TEST_F(InputTest, FingersFromTheDeviceGetSmallIdsInScreenPixels) {
    // No window: the finger's 0..1 spans the window around the letterboxed screen.
    engine->Screen().scale = 0.5f;
    engine->Screen().offsetX = 40;  // window 440 x 640
    Send(Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f));
    Send(Finger(SDL_FINGERDOWN, 42, 0, 1));
    engine->Step();
    EXPECT_EQ(TouchText(*input), "0:began@360,960 1:began@-80,0");

    // The lifted finger keeps id 0 through this frame, in which its end is reported; only
    // afterwards can another finger take the id.
    Send(Finger(SDL_FINGERUP, 9001, 0.5f, 0.25f));
    Send(Finger(SDL_FINGERMOTION, 42, 0.25f, 1));
    engine->Step();
    EXPECT_EQ(TouchText(*input), "0:ended@360,960 1:moved@140,0");

    // A new finger takes the lowest id nothing uses any more; focus loss cancels what is down.
    Send(Finger(SDL_FINGERDOWN, 5, 1, 0));
    engine->Step();
    // The list follows the order of arrival, not the ids, so the new finger 0 comes after finger
    // 1.
    EXPECT_EQ(TouchText(*input), "1:stationary@140,0 0:began@800,1280");
    // A window that loses focus may never see its fingers lift, so both touches have to end as
    // cancelled, each at its last position.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Send(focus);
    Send(Finger(SDL_FINGERMOTION, 42, 0.9f, 0.9f));  // the finger is forgotten once cancelled
    engine->Step();
    EXPECT_EQ(TouchText(*input), "1:canceled@140,0 0:canceled@800,1280");
    engine->Step();
    EXPECT_EQ(TouchText(*input), "");
    EXPECT_TRUE(log->Messages().empty()) << "device noise is dropped quietly";
}

// Listeners run inside HandleSdlEvent, so the lists are checked without a step. They also get
// events that set no touch, mouse or key state, such as the window being exposed.
TEST_F(InputTest, EveryEventReachesListenersAndQuitEndsTheProgram) {
    std::vector<uint32_t> first, second;
    // The returned number is what removes this listener later; the second one stays and is the
    // only one to see the quit event.
    int a = input->AddEventListener([&](const SDL_Event& e) { first.push_back(e.type); });
    input->AddEventListener([&](const SDL_Event& e) { second.push_back(e.type); });
    SDL_Event expose{};
    expose.type = SDL_WINDOWEVENT;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    Send(expose);
    Send(KeyEvent(SDL_KEYDOWN, SDLK_F11));
    input->RemoveEventListener(a);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Send(quit);
    EXPECT_EQ(first, (std::vector<uint32_t>{SDL_WINDOWEVENT, SDL_KEYDOWN}));
    EXPECT_EQ(second, (std::vector<uint32_t>{SDL_WINDOWEVENT, SDL_KEYDOWN, SDL_QUIT}));
    // The request is already visible after the event is sent, while Finished is checked only after
    // another step.
    EXPECT_TRUE(engine->QuitRequested());
    engine->Step();
    EXPECT_TRUE(engine->Finished());
}

TEST_F(InputTest, PushedEventsKeepFrameOrderAndLateOnesRunNext) {
    // Pushed out of order on purpose: the frame 2 move must happen before the frame 3 press.
    input->Push(Line(R"({"frame": 3, "kind": "mouse_down", "x": 1, "y": 1})"));
    input->Push(Line(R"({"frame": 2, "kind": "mouse_move", "x": 5, "y": 5})"));
    engine->Step();
    // Nothing is due in frame 1, so the mouse is still at its starting position.
    EXPECT_EQ(input->MousePosition(), Vec3());
    engine->Step();
    EXPECT_EQ(input->MousePosition(), Vec3(5, 1275, 0));
    // Parsed with a frame number that has already passed, which is then replaced on the event
    // itself.
    ReplayEvent now = Line(R"({"frame": 1, "kind": "mouse_up", "x": 2, "y": 2})");
    now.frame = 0;  // the next frame
    input->Push(now);
    input->Push(Line(R"({"frame": 1, "kind": "mouse_move", "x": 3, "y": 3})"));  // already past
    engine->Step();
    // Frame 3 now runs three events: its own press, then the release for the next frame, then the
    // late move. The position (3, 1277) shows that the move came last.
    EXPECT_TRUE(input->MouseWentDown() && input->MouseWentUp());
    EXPECT_EQ(input->MousePosition(), Vec3(3, 1277, 0));
    EXPECT_TRUE(log->Contains("an event for frame 1 came after that frame; it happens in frame 3"));
}

// Of may be called at any time: it adds a module only when the engine has none and afterwards
// keeps returning that one.
TEST_F(InputTest, OfFindsTheInstalledModuleOrAddsOne) {
    EXPECT_EQ(&Input::Of(*engine), input);
    {
        std::unique_ptr<Engine> bare = MakeEngine();
        Input& added = Input::Of(*bare);
        EXPECT_EQ(bare->GetModule<Input>(), &added);
        EXPECT_EQ(&Input::Of(*bare), &added);
        EXPECT_EQ(&Input::Of(*engine), input);  // each engine keeps its own
    }
    // Install, unlike Of, reports a module that is already there as an error.
    Result<Input*> second = Input::Install(*engine, {});
    EXPECT_FALSE(second);
    EXPECT_EQ(second.errors(),
              std::vector<std::string>{"[input] an input module is already installed"});
}

// --- click_object ------------------------------------------------------------------------------

TEST_F(InputTest, ClickObjectPressesTheCentreOfItsRectangleThenReleases) {
    SceneObject* canvas = engine->CreateObject("Canvas");
    SceneObject* button = engine->CreateObject("Button", canvas);
    // The input module learns where an object is from such providers. The centre of this rectangle
    // is (100 + 50 / 2, 200 + 20 / 2) = (125, 210), already in screen pixels with y from the
    // bottom, so it is not turned over.
    engine->AddScreenRectProvider([&](const SceneObject& o) -> std::optional<Rect> {
        if (&o == button) return Rect{100, 200, 50, 20};
        return std::nullopt;
    });
    // The first click names the object by its full path, the second by its name alone.
    input->Push(Line(R"({"frame": 2, "kind": "click_object", "object": "/Canvas/Button"})"));
    input->Push(Line(R"({"frame": 5, "kind": "click_object", "object": "Button"})"));
    std::vector<std::string> seen;
    // A click is a press in its own frame and a release in the next: frames 2 and 3, then 5 and 6.
    // As seen counts from 0, these are entries 1, 2, 4 and 5.
    for (int i = 0; i < 6; ++i) {
        engine->Step();
        seen.push_back(StateText(*input).substr(StateText(*input).find("mouse")));
    }
    EXPECT_EQ(seen[0], "mouse@0,0 wheel 0,0");
    EXPECT_EQ(seen[1], "mouse down held@125,210 wheel 0,0");
    EXPECT_EQ(seen[2], "mouse up@125,210 wheel 0,0");
    EXPECT_EQ(seen[4], "mouse down held@125,210 wheel 0,0");
    EXPECT_EQ(seen[5], "mouse up@125,210 wheel 0,0");
    EXPECT_TRUE(log->Messages().empty());
}

TEST_F(InputTest, ClickObjectThatCannotBeClickedLogsWhyAndPressesNothing) {
    engine->CreateObject("Hidden")->SetActive(false);
    engine->CreateObject("Nowhere");
    engine->CreateTemplate("Stored");
    // Every object except Nowhere has a rectangle, so the other clicks must be refused for their
    // own reasons and not for want of a place on the screen.
    engine->AddScreenRectProvider([](const SceneObject& o) -> std::optional<Rect> {
        if (o.Name() == "Nowhere") return std::nullopt;
        return Rect{0, 0, 10, 10};
    });
    struct Case {
        std::string object, error;
    };
    // A bare name is looked up among active objects only, so Hidden is not found by name, while
    // its path finds it and gives a different reason.
    const std::vector<Case> cases = {
        {"/Canvas/Missing", "click_object \"/Canvas/Missing\": no object at this path"},
        {"Ghost", "click_object \"Ghost\": no active object has this name"},
        {"Hidden", "click_object \"Hidden\": no active object has this name"},
        {"/Hidden", "click_object \"/Hidden\": the object is not active"},
        {"/Nowhere", "click_object \"/Nowhere\": the object shows nowhere on the screen"},
        {"template:/Stored", "click_object \"template:/Stored\": is a stored template"},
    };
    // The clicks go through a file so that the warnings can name it. Case i is written on line i +
    // 1 with frame i + 1, which makes the line number in the message and the step that runs the
    // case match.
    std::string file = Write("clicks.jsonl", [&] {
        std::string text;
        for (size_t i = 0; i < cases.size(); ++i)
            text += R"({"frame": )" + std::to_string(i + 1) +
                    R"(, "kind": "click_object", "object": )" +
                    nlohmann::json(cases[i].object).dump() + "}\n";
        return text;
    }());
    Result<std::vector<ReplayEvent>> events = Input::LoadReplay(file);
    ASSERT_TRUE(events) << events.error();
    input->AddReplay(*events);
    // Each step runs one case, and a refused click must not stop the ones after it.
    for (size_t i = 0; i < cases.size(); ++i) {
        engine->Step();
        EXPECT_FALSE(input->MouseWentDown()) << cases[i].object;
        EXPECT_TRUE(
            log->Contains("[input] " + file + ":" + std::to_string(i + 1) + ": " + cases[i].error))
            << cases[i].object
            << "\n got: " << (log->Messages().empty() ? "" : log->Messages().back());
    }
}

// --- install, record and replay ------------------------------------------------------------

TEST_F(InputTest, InstallRunsAReplayFileOrRefusesABadOne) {
    // Two events in four lines: blank lines and lines of spaces are skipped, and a Windows line
    // ending is accepted.
    std::string good = Write("good.jsonl",
                             "{\"frame\": 2, \"kind\": \"key_down\", \"key\": \"Escape\"}\r\n"
                             "\n"
                             "   \n"
                             "{\"frame\": 2, \"kind\": \"mouse_down\", \"x\": 10, \"y\": 20}\n");
    std::unique_ptr<Engine> fresh = MakeEngine();
    Result<Input*> installed = Input::Install(*fresh, Replaying(good));
    ASSERT_TRUE(installed) << installed.error();
    Input* replayed = *installed;
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(replayed->PendingReplayCount(), 2u);
    fresh->Step();
    // Both events name frame 2, so the first step must not press anything.
    EXPECT_FALSE(replayed->KeyWentDown(Key::Escape));
    fresh->Step();
    EXPECT_TRUE(replayed->KeyWentDown(Key::Escape));
    EXPECT_TRUE(replayed->MouseWentDown());
    EXPECT_EQ(replayed->MousePosition(), Vec3(10, 1260, 0));

    std::string bad =
        Write("bad.jsonl",
              "{\"frame\": 1, \"kind\": \"key_down\", \"key\": \"Escape\"}\n{\"frame\": 1}\n");
    std::unique_ptr<Engine> other = MakeEngine();
    Result<Input*> refused = Input::Install(*other, Replaying(bad));
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.errors(),
              std::vector<std::string>{"[input] " + bad + ":2: missing \"kind\""});
    EXPECT_EQ(other->GetModule<Input>(), nullptr) << "nothing runs from a bad file";

    // The same engine is used again: the refused install left no module in it, so this attempt
    // gets as far as the record file, whose folder does not exist.
    Result<Input*> unrecorded = Input::Install(*other, [&] {
        InputOptions o;
        o.recordPath = (dir / "no/such/dir/rec.jsonl").string();
        return o;
    }());
    EXPECT_FALSE(unrecorded);
    const std::vector<std::string>& errors = unrecorded.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("rec.jsonl: cannot write the record file: No such file or directory"),
              std::string::npos)
        << errors[0];
}

TEST_F(InputTest, ARecordedSessionReplaysHeadlessFrameForFrame) {
    // Recorded in a window of another size than the replay's screen: the file is in picture
    // pixels, so it does not matter.
    engine->Screen().scale = 0.5f;
    // Half scale with borders makes the window 400 x 652. The first finger, at (0.5, 0.5), is at
    // window pixel (200, 326), which is (180 / 0.5, 320 / 0.5) = (360, 640) in the picture.
    engine->Screen().offsetX = 20;
    engine->Screen().offsetY = 6;
    std::string path = (dir / "session.jsonl").string();
    // Recording starts before the first step, so frame numbers in the file count from the same
    // start as those of the replaying engine.
    Result<> recording = input->StartRecording(path);
    ASSERT_TRUE(recording) << recording.error();

    SceneObject* button = engine->CreateObject("Button");
    engine->AddScreenRectProvider([&](const SceneObject& o) -> std::optional<Rect> {
        if (&o == button) return Rect{300, 600, 100, 40};
        return std::nullopt;
    });
    // One entry for each frame. Finger 32 taps within frame 4, so its end shows only in frame 5,
    // and the replay must reproduce that delay as well.
    const std::vector<std::vector<SDL_Event>> session = {
        {MouseMotion(100, 200), Finger(SDL_FINGERDOWN, 31, 0.5f, 0.5f)},
        {MouseButton(SDL_MOUSEBUTTONDOWN, 101, 201), KeyEvent(SDL_KEYDOWN, SDLK_p), Wheel(0, -1)},
        {},
        {Finger(SDL_FINGERMOTION, 31, 0.25f, 0.5f), MouseMotion(110, 210),
         Finger(SDL_FINGERDOWN, 32, 0.1f, 0.1f), Finger(SDL_FINGERUP, 32, 0.1f, 0.1f)},
        {MouseButton(SDL_MOUSEBUTTONUP, 110, 210), KeyEvent(SDL_KEYUP, SDLK_p),
         Finger(SDL_FINGERUP, 31, 0.25f, 0.5f)},
        {},
        {},
    };
    // Pressed in frame 6 and released in frame 7, the last frame of the session, so the recording
    // holds the whole click.
    input->Push(Line(R"({"frame": 6, "kind": "click_object", "object": "Button"})"));
    std::vector<std::string> live;
    for (auto& frame : session) {
        for (auto& e : frame) Send(e);
        engine->Step();
        live.push_back(StateText(*input));
    }
    // Ends the recording before the replaying engine below reads the file.
    input->StopRecording();

    // This engine has the default screen, no Button and no rectangle provider, so whatever matches
    // can only have come from the file.
    std::unique_ptr<Engine> headless = MakeEngine();
    Result<Input*> installed = Input::Install(*headless, Replaying(path));
    ASSERT_TRUE(installed) << installed.error();
    Input* replay = *installed;
    ASSERT_NE(replay, nullptr);
    for (size_t i = 0; i < live.size(); ++i) {
        headless->Step();
        // The text covers touches with their deltas, mouse, wheel and keys, so a difference in any
        // of them shows the frame where it began.
        EXPECT_EQ(StateText(*replay), live[i]) << "frame " << i + 1;
    }
    // The click was recorded as the presses it made, so the replay needs no rectangle.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The centre of the button is (350, 620) from the bottom of the screen, and the file counts
    // from the top: 1280 - 620 = 660.
    EXPECT_NE(text.find(R"({"frame": 6, "kind": "mouse_down", "x": 350, "y": 660})"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"({"frame": 7, "kind": "mouse_up", "x": 350, "y": 660})"),
              std::string::npos)
        << text;
    // The 14 events are 2 from frame 1, 3 from frame 2, 4 from frame 4, 3 from frame 5, and the
    // press and release of the click. An exact match also shows that neither run logged a warning.
    EXPECT_EQ(log->Messages(),
              std::vector<std::string>{"[input] replaying 14 events from " + path});
}
