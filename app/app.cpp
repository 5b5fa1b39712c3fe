#include "app/app.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/registry.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/render/renderer.h"
#include "platform/services/services.h"
#include "platform/storage/paths.h"

namespace app {

namespace fs = std::filesystem;
using namespace platform;

std::string Usage() {
    return "usage: dressup [options]\n"
           "  --scene FILE          scene to run (default: the game's main scene)\n"
           "  --content DIR         content folder (default: beside the program, or the source tree's)\n"
           "  --data-dir DIR        persistent data folder (default: the desktop's per-user data folder)\n"
           "  --headless            no window: draw to an offscreen surface\n"
           "  --size WxH            screen size in pixels (default 720x1280)\n"
           "  --frames N            run N frames, then quit\n"
           "  --dt SECONDS          fixed time step (default: real time; 1/60 when headless)\n"
           "  --replay FILE         play input events from a JSON Lines file\n"
           "  --record FILE         write this session's input events as JSON Lines\n"
           "  --screenshot FILE     save a PNG of the last frame before quitting\n"
           "  --log FILE            also write the log to FILE, one entry a line\n"
           "  --check [SCENE]       load the scene, print every problem, do not run it\n"
           "  --url-log FILE        record opened URLs in FILE instead of opening them\n"
           "  --platform NAME       pretend to be linux, windows, macos, android or ios\n"
           "  --ads FILE            settings of the simulated ad service\n"
           "  --pictures-dir DIR    where gallery pictures go\n"
           "  --tour FILE           play a scripted headless session and save its screenshots\n"
           "  --help                this text\n";
}

namespace {

bool ParseNumber(const std::string& text, long& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

bool ParseDouble(const std::string& text, double& out) {
    try {
        size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

bool ParseArgs(int argc, const char* const* argv, AppOptions& out, std::string& error) {
    auto needValue = [&](int& i, std::string& value) {
        if (i + 1 >= argc) {
            error = std::string(argv[i]) + " needs a value";
            return false;
        }
        value = argv[++i];
        if (value.empty()) {
            error = std::string(argv[i - 1]) + " needs a value";
            return false;
        }
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i], v;
        if (a == "--help" || a == "-h") out.help = true;
        else if (a == "--headless") out.headless = true;
        else if (a == "--check") {
            out.check = true;
            if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) out.scene = argv[++i];
        } else if (a == "--scene") {
            if (!needValue(i, out.scene)) return false;
        } else if (a == "--content") {
            if (!needValue(i, out.content)) return false;
        } else if (a == "--data-dir") {
            if (!needValue(i, v)) return false;
            out.dataDir = v;
        } else if (a == "--size") {
            if (!needValue(i, v)) return false;
            long w = 0, h = 0;
            auto x = v.find('x');
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 16384 || h > 16384) {
                error = "--size wants WIDTHxHEIGHT in pixels (16 to 16384), got \"" + v + "\"";
                return false;
            }
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
        } else if (a == "--frames") {
            long n = 0;
            if (!needValue(i, v)) return false;
            if (!ParseNumber(v, n) || n < 1) {
                error = "--frames wants a whole number of frames (1 or more), got \"" + v + "\"";
                return false;
            }
            out.frames = n;
        } else if (a == "--dt") {
            double d = 0;
            if (!needValue(i, v)) return false;
            if (!ParseDouble(v, d) || !(d > 0) || d > 10) {
                error = "--dt wants a time step in seconds (above 0, at most 10), got \"" + v + "\"";
                return false;
            }
            out.dt = d;
        } else if (a == "--replay") {
            if (!needValue(i, out.replay)) return false;
        } else if (a == "--record") {
            if (!needValue(i, out.record)) return false;
        } else if (a == "--screenshot") {
            if (!needValue(i, out.screenshot)) return false;
        } else if (a == "--log") {
            if (!needValue(i, out.log)) return false;
        } else if (a == "--url-log") {
            if (!needValue(i, out.urlLog)) return false;
        } else if (a == "--ads") {
            if (!needValue(i, out.ads)) return false;
        } else if (a == "--tour") {
            if (!needValue(i, out.tour)) return false;
        } else if (a == "--pictures-dir") {
            if (!needValue(i, out.picturesDir)) return false;
        } else if (a == "--platform") {
            if (!needValue(i, out.platform)) return false;
            if (!Services::IsKnownPlatform(out.platform)) {
                error = "--platform wants linux, windows, macos, android or ios, got \"" + out.platform + "\"";
                return false;
            }
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    return true;
}

namespace {

std::string FindContentDir(const AppOptions& o) {
    if (!o.content.empty()) return o.content;
    // Installed: content/ beside the program (or ../share/dressup); in the tree: the source's.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path p : {exe.parent_path() / "content", exe.parent_path() / "../share/dressup/content"})
            if (fs::is_directory(p, ec)) return fs::weakly_canonical(p, ec).string();
    }
    return std::string(DRESSUP_SOURCE_DIR) + "/content";
}

std::string FindScene(const AppOptions& o, const std::string& content) {
    std::error_code ec;
    if (!o.scene.empty()) {
        if (fs::exists(o.scene, ec)) return o.scene;
        fs::path inContent = fs::path(content) / o.scene;
        if (fs::exists(inContent, ec)) return inContent.string();
        return o.scene;  // the loader names it in its error
    }
    fs::path main = fs::path(content) / "scenes/main.json";
    if (fs::exists(main, ec)) return main.string();
    return (fs::path(content) / "scenes/demo.json").string();
}

}  // namespace

namespace {

// A scripted session: {"scene": ..., "replay": ..., "frames": N, "screenshots": [{"frame": F, "name": "x.png"}]}
// with paths relative to the content folder; screenshots go to a folder of their own.
struct Tour {
    std::string scene, replay;
    long frames = 0;
    std::vector<std::pair<long, std::string>> shots;
};

bool LoadTour(const std::string& path, const std::string& content, Tour& t, std::string& error) {
    std::string text;
    if (!ReadWholeFile(path, text, &error)) return false;
    nlohmann::json j;
    if (std::string why; !ParseJsonText(text, j, why))
        return error = path + ": not a tour file: " + why, false;
    // Whole numbers only: a float frame count beyond long's range cannot be converted.
    auto whole = [](const nlohmann::json& v) {
        if (!v.is_number_integer())
            throw std::invalid_argument("frames must be whole numbers, got " + v.dump());
        return v.get<long>();
    };
    try {
        t.scene = (fs::path(content) / j.at("scene").get<std::string>()).string();
        if (j.contains("replay")) t.replay = (fs::path(content) / j["replay"].get<std::string>()).string();
        t.frames = whole(j.at("frames"));
        for (auto& s : j.at("screenshots"))
            t.shots.emplace_back(whole(s.at("frame")), s.at("name").get<std::string>());
    } catch (const std::exception& e) {
        error = path + ": not a tour file: " + e.what();
        return false;
    }
    if (t.frames < 1) return error = path + ": \"frames\" must be 1 or more", false;
    return true;
}

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

int RunApp(const AppOptions& given) {
    AppOptions o = given;
    // Without a display, the window cannot open: say so once and show the scripted session.
    if (!o.headless && !o.check && o.tour.empty() && !HaveDisplay()) {
        std::printf("dressup: no display found, so playing the headless demo session instead\n");
        o.headless = true;
        o.tour = "tour/tour.json";
    }
    std::shared_ptr<FileSink> fileSink;
    if (!o.log.empty()) {
        fileSink = std::make_shared<FileSink>(o.log);
        if (!fileSink->IsOpen()) {
            std::fprintf(stderr, "dressup: cannot write the log file %s\n", o.log.c_str());
            return 2;
        }
        Log::AddSink(fileSink);
    }
    struct SinkGuard {
        std::shared_ptr<FileSink>& s;
        ~SinkGuard() {
            if (s) Log::RemoveSink(s);
        }
    } guard{fileSink};

    RegisterAllComponents();
    std::string content = FindContentDir(o);
    Tour tour;
    std::string shotDir;
    if (!o.tour.empty()) {
        std::string tourPath = fs::exists(o.tour) ? o.tour : (fs::path(content) / o.tour).string();
        std::string error;
        if (!LoadTour(tourPath, content, tour, error)) {
            std::fprintf(stderr, "dressup: %s\n", error.c_str());
            return 1;
        }
        o.headless = true;
        if (o.scene.empty()) o.scene = tour.scene;
        if (o.replay.empty()) o.replay = tour.replay;
        if (!o.frames) o.frames = tour.frames;
        if (!o.dt) o.dt = 1.0 / 30.0;
        char tmpl[] = "/tmp/dressup-tour-XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::fprintf(stderr, "dressup: cannot make a folder for the tour's screenshots\n");
            return 1;
        }
        shotDir = tmpl;
        if (!o.dataDir) o.dataDir = shotDir + "/data";  // a first run, leaving the player's outfit alone
    }
    std::string scene = FindScene(o, content);

    if (o.check) {
        // Every problem is printed below, once; the log's own echo would repeat it.
        Log::SetTerminalEnabled(false);
        EngineConfig cfg;
        cfg.contentDir = content;
        Engine engine(cfg);
        SceneLoadResult r = engine.CheckScene(scene);
        for (auto& e : r.errors) std::printf("%s\n", e.c_str());
        std::vector<std::string> more = CheckSceneFurther(engine, scene, r.ok);
        for (auto& e : more) std::printf("%s\n", e.c_str());
        if (r.ok && more.empty()) std::printf("%s: no problems found\n", scene.c_str());
        return r.ok && more.empty() ? 0 : 1;
    }

    ProductInfo product = LoadProductInfo(content);
    EngineConfig cfg;
    cfg.contentDir = content;
    cfg.dataDir = ResolveDataDir(o.dataDir, product);
    cfg.platformName = o.platform;
    cfg.urlLogPath = o.urlLog;
    cfg.launchUrls = !o.headless && o.urlLog.empty();
    if (o.dt) cfg.fixedDeltaTime = *o.dt;
    else if (o.headless) cfg.fixedDeltaTime = 1.0 / 60.0;
    // Headless runs repeat pixel for pixel; a window never waits for a sharp raster.
    cfg.waitForSharpRasters = o.headless;

    Engine engine(cfg);
    std::string setupError;
    if (!InstallPlatformModules(engine, o, product, setupError)) {
        Log::Error(setupError);
        return 1;
    }
    SceneLoadResult r = engine.LoadScene(scene);
    if (!r.ok) {
        for (auto& e : r.errors) Log::Error("[scene] " + e);
        return 1;
    }
    long frame = 0;
    auto* renderer = engine.GetModule<Renderer>();
    bool shotTaken = false;
    while (!engine.Finished()) {
        if (o.frames && frame + 1 >= *o.frames) engine.Quit();
        engine.Step();
        ++frame;
        for (auto& [at, name] : tour.shots)
            if (at == frame && renderer) {
                std::string path = shotDir + "/" + name;
                if (renderer->SavePng(path, 1, true, true)) std::printf("%s\n", path.c_str()), std::fflush(stdout);
            }
        // The last frame's picture, after it was drawn and before the program ends.
        if (engine.Finished() && !o.screenshot.empty() && renderer && !shotTaken) {
            shotTaken = true;
            // What the player sees, the ads over the game included.
            if (!renderer->SavePng(o.screenshot, 1, true, /*includeOthersViews=*/true)) return 1;
        }
    }
    return 0;
}

}  // namespace app
