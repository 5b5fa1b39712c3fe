#include "app/registry.h"

#include <SDL.h>

#include "app/demo.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/render/renderer.h"
#include "platform/tween/sequence.h"

namespace app {

using namespace platform;

void RegisterAllComponents() {
    RegisterRenderComponents();
    RegisterPhysicsComponents();
    RegisterAudioComponents();
    RegisterDemoComponents();
}

bool InstallPlatformModules(Engine& engine, const AppOptions& o, const ProductInfo& product, std::string& error) {
    if (o.headless) UseSilentAudioDriver();  // before anything starts SDL
    // Input first: modules run their frame hooks in the order they were added.
    InputOptions in;
    in.pollSdl = !o.headless;
    in.replayPath = o.replay;
    in.recordPath = o.record;
    std::vector<std::string> errors;
    Input* input = Input::Install(engine, in, errors);
    if (!input) {
        for (size_t i = 0; i + 1 < errors.size(); ++i) Log::Error(errors[i]);
        error = errors.empty() ? "[input] cannot start input" : errors.back();
        return false;
    }

    RendererConfig rc;
    rc.headless = o.headless;
    rc.title = product.productName;
    rc.width = o.width;
    rc.height = o.height;
    auto renderer = Renderer::Create(engine, rc, error);
    if (!renderer) return false;
    Renderer* r = static_cast<Renderer*>(engine.AddModule(std::move(renderer)));
    input->AddEventListener([r](const SDL_Event& e) { r->HandleEvent(e); });

    engine.AddModule(std::make_unique<Audio>());
    Tweens::Of(engine);  // there before any scene code asks for it
    return true;
}

std::vector<std::string> CheckSceneFurther(Engine&, const std::string&, bool) { return {}; }

}  // namespace app
