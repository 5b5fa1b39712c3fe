/*
 * Parses the arguments, answers bad ones with usage and status 2 and --help with 0, and otherwise
 * returns RunApp's status.
 */
#include <cstdio>

#include "app/app.h"

int main(int argc, char** argv) {
    platform::Result<app::AppOptions> parsed = app::ParseArgs(argc, argv);
    if (!parsed) {
        std::fprintf(stderr, "dressup: %s\n\n%s", parsed.error().c_str(), app::Usage().c_str());
        return 2;
    }
    const app::AppOptions& options = *parsed;
    if (options.help) {
        std::fputs(app::Usage().c_str(), stdout);
        return 0;
    }
    return app::RunApp(options);
}
