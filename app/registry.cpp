#include "app/registry.h"

#include "app/demo.h"

namespace app {

void RegisterAllComponents() { app::RegisterDemoComponents(); }

bool InstallPlatformModules(platform::Engine&, const AppOptions&, const platform::ProductInfo&, std::string&) { return true; }

std::vector<std::string> CheckSceneFurther(platform::Engine&, const std::string&, bool) { return {}; }

}  // namespace app
