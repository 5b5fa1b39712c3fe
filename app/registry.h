#pragma once
// What the program plugs into the engine: every component kind scene files may name, and the
// platform modules (drawing, input, audio) for a window or a headless run.
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/loop/engine.h"
#include "platform/storage/paths.h"

namespace app {

void RegisterAllComponents();
platform::Result<> InstallPlatformModules(platform::Engine& engine, const AppOptions& options,
                                          const platform::ProductInfo& product);
// Checks beyond the file format (the game's own field validation); empty when all is well.
std::vector<std::string> CheckSceneFurther(platform::Engine& engine, const std::string& scene,
                                           bool loadedOk);

}  // namespace app
