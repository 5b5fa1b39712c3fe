#include <cstdio>

#include "app/app.h"

int main(int argc, char** argv) {
    app::AppOptions options;
    std::string error;
    if (!app::ParseArgs(argc, argv, options, error)) {
        std::fprintf(stderr, "dressup: %s\n\n%s", error.c_str(), app::Usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(app::Usage().c_str(), stdout);
        return 0;
    }
    return app::RunApp(options);
}
