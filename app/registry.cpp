#include "app/registry.h"

#include <SDL.h>

#include "app/demo.h"
#include "app/ui_demo.h"
#include "game/decorator/decorator_checks.h"
#include "game/dressup/save_name_check.h"
#include "game/framework/checked_behaviour.h"
#include "game/register.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/render/renderer.h"
#include "platform/tween/sequence.h"
#include "platform/ui/ui.h"
#include "vendor_sim/ads/ad_simulator.h"
#include "vendor_sim/ads/simulator_settings.h"
#include "vendor_sim/screenshot/screenshot_kit.h"

namespace app {

using namespace platform;

void RegisterAllComponents() {
    RegisterRenderComponents();
    RegisterPhysicsComponents();
    RegisterAudioComponents();
    RegisterUiComponents();
    RegisterDemoComponents();
    platform::RegisterUiDemoComponents();
    game::RegisterGameComponents();
}

Result<> InstallPlatformModules(Engine& engine, const AppOptions& o, const ProductInfo& product) {
    if (o.headless) UseSilentAudioDriver();  // before anything starts SDL
    // Input first: modules run their frame hooks in the order they were added.
    InputOptions in;
    in.pollSdl = !o.headless;
    in.replayPath = o.replay;
    in.recordPath = o.record;
    Result<Input*> installed = Input::Install(engine, in);
    if (!installed) {
        const std::vector<std::string>& errors = installed.errors();
        for (size_t i = 0; i + 1 < errors.size(); ++i) Log::Error(errors[i]);
        return Fail(errors.back());
    }
    Input* input = *installed;
    RendererConfig rc;
    rc.headless = o.headless;
    rc.title = product.productName;
    rc.width = o.width;
    rc.height = o.height;
    rc.iconPath = engine.Config().contentDir + "/art/app_icon.svg";
    // Phones run from 9:22 to 3:4: a window of any shape in that range gets a screen of its
    // own shape; wider or narrower windows are letterboxed.
    rc.minAspect = 9.f / 22.f;
    rc.maxAspect = 3.f / 4.f;
    Result<std::unique_ptr<Renderer>> renderer = Renderer::Create(engine, rc);
    if (!renderer) return std::move(renderer).TakeFailure();
    Renderer* r = static_cast<Renderer*>(engine.AddModule(std::move(renderer).value()));
    input->AddEventListener([r](const SDL_Event& e) { r->HandleEvent(e); });

    engine.AddModule(std::make_unique<Audio>());
    Tweens::Of(engine);  // there before any scene code asks for it
    // The simulated ad service reads the pointer after Input, and draws over the game.
    ads::SimulatorSettings adSettings;
    if (Result<> read =
            ads::ResolveSimulatorSettings(engine.Config().contentDir, o.ads, adSettings);
        !read)
        return read;
    ads::AdSimulator::Install(engine, adSettings);
    screenshot::KitConfig kit;
    kit.picturesDir = o.picturesDir;  // empty: the user's pictures folder
    kit.productName = product.productName;
    screenshot::ScreenshotKit::Install(engine, kit);
    return {};
}

std::vector<std::string> CheckSceneFurther(Engine& engine, const std::string& scene,
                                           bool loadedOk) {
    if (!loadedOk) return {};
    // Load it for inspection only: no component is created, no game code runs.
    if (!engine.LoadScene(scene, /*runCreation=*/false).ok()) return {};
    std::vector<std::string> lines = Quarn::ValidateSceneForCheck(engine);
    for (const platform::Result<>& r : {Quarn::SlotDecorator::CheckSavedItemNames(engine),
                                        Quarn::SlotDecorator::CheckScreenshotsAndExitButton(engine),
                                        Quarn::SlotDecorator::CheckPanels(engine),
                                        Quarn::SlotDecorator::CheckTapAndUnlock(engine)})
        lines.insert(lines.end(), r.errors().begin(), r.errors().end());
    return lines;
}

}  // namespace app
