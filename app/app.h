#pragma once
// The program's front end: command-line options and the run loop, shared by main() and the
// end-to-end tests.
#include <optional>
#include <string>

#include "platform/core/result.h"

namespace app {

struct AppOptions {
    std::string scene;    // empty: the game's main scene
    std::string content;  // empty: found beside the program or in the source tree
    std::optional<std::string> dataDir;
    bool headless = false;
    int width = 720, height = 1280;
    std::optional<long> frames;
    std::optional<double> dt;
    std::string replay, record, screenshot, log, urlLog, platform, ads, picturesDir;
    std::string tour;  // a scripted headless session: its replay, its length, its screenshots
    bool check = false;
    bool help = false;
};

std::string Usage();
// The options of argv; an unknown flag or a bad value fails, naming it.
platform::Result<AppOptions> ParseArgs(int argc, const char* const* argv);
// Runs the program; returns the exit status.
int RunApp(const AppOptions& options);

}  // namespace app
