// The exit button: a click quits on every platform but iOS, where the button is hidden at
// start-up (and would still quit if pressed).
#include "game/audio/button_exit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/register.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/ui/ui.h"
#include "support/bound_engine.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// An event system and a canvas holding the exit button at 100..200 x 100..150 (screen pixels);
// `components` are the button object's components besides its rectangle.
std::string ExitScene(const std::string& components) {
    // Anchors and pivot at zero make anchoredPosition the rectangle's own corner, counted from the
    // bottom left of the canvas, so 100, 100 with size 100 x 50 covers 100..200 by 100..150.
    return R"({"objects": [
        {"name": "Events", "components": [{"component": "UiEvents"}]},
        {"name": "Canvas", "components": [{"component": "Canvas", "fields": {"scaleMode": "Constant"}},
            {"component": "UiHitTester"}], "children": [
            {"name": "Exit", "components": [
                {"component": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                    "pivot": [0, 0], "anchoredPosition": [100, 100], "size": [100, 50]}},
                )" +
           components + R"(]}]}], "templates": []})";
}

const std::string kButton =
    R"({"component": "UiImage"}, {"component": "UiButton"}, {"component": "ButtonExit"})";

class ButtonExitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game::RegisterGameComponents();
        RegisterUiComponents();
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and dir is taken from it afterwards.
        char pattern[] = "/tmp/button_exit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The engine goes first because its content folder is the directory removed next.
        engine.reset();
        fs::remove_all(dir);
    }
    // May be called repeatedly in one test, each call replacing the engine. A failed ASSERT leaves
    // only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Start(const std::string& platformName, const std::string& sceneJson) {
        engine.reset();
        EngineConfig c;
        c.contentDir = dir.string();
        c.fixedDeltaTime = 0.1;
        c.platformName = platformName;
        engine = std::make_unique<Engine>(c);
        // The engine owns the module; this pointer is good only until the engine is reset or Start
        // runs again.
        input = static_cast<Input*>(engine->AddModule(std::make_unique<Input>(*engine)));
        // The temporary stream closes at the end of the statement, so the whole scene is on disk
        // before LoadScene reads it.
        std::ofstream(dir / "scene.json") << sceneJson;
        auto r = engine->LoadScene((dir / "scene.json").string());
        ASSERT_TRUE(r.ok()) << r.errors().front();
    }
    // Down and up over the button, as a mouse does.
    void ClickButton() {
        // Press and release each get a frame of their own.
        for (ReplayKind kind : {ReplayKind::MouseDown, ReplayKind::MouseUp}) {
            ReplayEvent e;
            e.kind = kind;
            e.x = 150;
            // Event y counts down from the top while the scene counts up from the bottom: height -
            // 125 is the middle of 100..150, as 150 is of 100..200.
            e.y = static_cast<float>(engine->Screen().height) - 125;
            input->Push(e);
            engine->Step();
        }
    }

    fs::path dir;
    ScopedLogCapture log;
    game_test::BoundEngine engine;
    Input* input = nullptr;
};

TEST_F(ButtonExitTest, AClickQuitsAndOnIosTheButtonIsHidden) {
    // The empty name leaves the platform unforced, which is the desktop case.
    for (const char* platformName : {"", "android", "ios"}) {
        const bool ios = std::string(platformName) == "ios";
        SCOPED_TRACE(*platformName ? platformName : "this desktop");
        ASSERT_NO_FATAL_FAILURE(Start(platformName, ExitScene(kButton)));
        SceneObject* exit = engine->FindByPath("/Canvas/Exit");
        UiButton* button = exit->GetComponent<UiButton>();
        EXPECT_EQ(exit->ActiveSelf(), !ios);
        EXPECT_EQ(button->ListenerCount(), 1u) << "the listener is added on iOS too";
        // A frame without input must not quit, so the request seen later comes from the click or
        // press.
        engine->Step();
        EXPECT_FALSE(engine->QuitRequested());
        if (ios) {
            ClickButton();
            EXPECT_FALSE(engine->QuitRequested()) << "a hidden button takes no clicks";
            // Press reaches the listener without hit testing, which shows that hiding the button
            // did not disconnect it.
            button->Press();
        } else {
            ClickButton();
        }
        EXPECT_TRUE(engine->QuitRequested());
        // The request is visible at once, while Finished is checked after one more frame.
        engine->Step();
        EXPECT_TRUE(engine->Finished());
        EXPECT_TRUE(log->Messages().empty()) << ::testing::PrintToString(log->Messages());
    }
}

TEST_F(ButtonExitTest, WithoutAButtonItDoesNothingAndSaysNothing) {
    ASSERT_NO_FATAL_FAILURE(Start("", ExitScene(R"({"component": "ButtonExit"})")));
    // The same spot is clicked as in the other test, so a component reacting without a UiButton
    // would show up here.
    ClickButton();
    EXPECT_FALSE(engine->QuitRequested());
    EXPECT_TRUE(engine->FindByPath("/Canvas/Exit")->ActiveSelf());
    EXPECT_TRUE(log->Messages().empty()) << ::testing::PrintToString(log->Messages());
}

}  // namespace
