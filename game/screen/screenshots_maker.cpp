/*
 * Saves a PNG of the screen when P goes down or when other code calls MakeScreenshot. OnCreate
 * settles which instance stays, and OnUpdate polls the key and hands over to MakeScreenshot. That
 * method gives up with an empty string at the first missing need, and logs and plays the sound
 * only once the file is written.
 */
#include "game/screen/screenshots_maker.h"

#include <cstdio>

#include "game/audio/sound.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/render/renderer.h"
#include "platform/services/services.h"
#include "vendor_sim/screenshot/screenshot_kit.h"

namespace Quarn {

using namespace platform;

void ScreenshotsMaker::Describe(FieldTable<ScreenshotsMaker>& t) {
    t.Field("superSize", &ScreenshotsMaker::superSize);
    t.Field("audioMakeScreenshot", &ScreenshotsMaker::audioMakeScreenshot);
    // The static reference is set at run time by OnCreate, so it is kept out of saved data.
    t.StaticField("instance", &ScreenshotsMaker::instance).NotSerialized().HideInPanel();
}

void ScreenshotsMaker::OnCreate() {
    if (instance && instance.Get() != this) {
        GetEngine().Destroy(&Object());
        // Leaving here keeps a duplicate from taking over `instance` or being kept across loads.
        return;
    }
    instance = this;
    GetEngine().KeepAcrossLoads(&Object());
}

void ScreenshotsMaker::OnUpdate() {
    Input* input = GetEngine().GetModule<Input>();
    if (input && input->KeyWentDown(Key::P)) MakeScreenshot();
}

std::string ScreenshotsMaker::MakeScreenshot() {
    Engine& engine = GetEngine();
    const std::string& folder = engine.Config().dataDir;
    if (folder.empty()) {
        Log::Error("[ScreenshotsMaker] 영구 데이터 폴더가 없어 스크린샷을 저장할 수 없습니다");
        return {};
    }
    Renderer* renderer = engine.GetModule<Renderer>();
    if (!renderer) {
        Log::Error("[ScreenshotsMaker] 화면을 그리는 렌더러가 없어 스크린샷을 찍을 수 없습니다");
        return {};
    }
    const LocalTime t = engine.GetServices().Now();
    char stamp[64];
    // Zero padding keeps the fields at fixed width, so month 3 gives "03" and names of equal
    // screen size sort by time.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    // The size in the name is the screen's, not the picture's: a 1920 by 1080 screen with
    // superSize 2 still gives "1920_1080_".
    const std::string stem = folder + "/" + std::to_string(engine.Screen().width) + "_" +
                             std::to_string(engine.Screen().height) + "_" + stamp;
    // A second picture in the same second gets its own name instead of replacing the first.
    const std::string fileName = screenshot::FreeFilePath(stem, ".png");
    // The renderer names the file and the reason when it cannot write it.
    if (!renderer->SavePng(fileName, superSize, /*includeUi=*/true)) return {};
    Log::Info("Screenshot saved to " + fileName);
    if (audioMakeScreenshot.IsSet())
        Audio::Sound::Play(engine.FindComponent<AudioSource>(), audioMakeScreenshot, 1.0f);
    return fileName;
}

}  // namespace Quarn
