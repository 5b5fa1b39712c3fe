// The scene loader with every kind the program knows: any file is loaded or refused with its
// problems listed, never a crash. Checked first (the --check path, which opens every picture's
// header), then built without running game code, then dropped.
#include <cstdint>
#include <fstream>
#include <memory>

#include "app/registry.h"
#include "fuzz_support.h"
#include "platform/loop/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string content = [] {
        app::RegisterAllComponents();
        std::string dir = fuzz::ScratchDir() + "/content";
        std::filesystem::create_directories(dir + "/art");
        std::ofstream(dir + "/art/a.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='8' "
                                             "height='8'><rect width='8' height='8'/></svg>";
        return dir;
    }();
    const std::string path = fuzz::WriteInput("content/scene.json", data, size);
    platform::EngineConfig config;
    config.contentDir = content;
    config.fixedDeltaTime = 0.1;
    platform::Engine engine(config);
    platform::Result<> checked = engine.CheckScene(path);
    if (!checked.ok() && checked.errors().empty()) __builtin_trap();  // a refusal must say why
    if (checked.ok()) (void)engine.LoadScene(path, /*runCreation=*/false);
    return 0;
}
