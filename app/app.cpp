/*
 * Turns the command line into an AppOptions, finds the content folder and the scene, then either
 * checks that scene or plays it. ParseArgs matches each argument against one table of flags, and
 * RunApp works on its own copy of the result. The steps in RunApp depend on each other: components
 * are registered before a scene is loaded, the content folder is found before the tour whose paths
 * start there, and the tour is applied before the scene is looked up, because it may name it. Play
 * hands the engine to a frame function, which owns it from then on and returns false when the run
 * is over.
 */
#include "app/app.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "app/registry.h"
#include "game/framework/game_engine.h"
#include "platform/core/json_doc.h"
#include "platform/core/log.h"
#include "platform/core/result.h"
#include "platform/loop/engine.h"
#include "platform/render/renderer.h"
#include "platform/services/services.h"
#include "platform/storage/paths.h"
#include "platform/web/web.h"

namespace app {

namespace {
// The program's engine, bound for the game until after the engine is gone.
struct BoundGame {
    // The binding needs a built engine, but members are built in declaration order and engine
    // comes second. So binding starts empty and is filled here, once engine exists.
    explicit BoundGame(const platform::EngineConfig& config) : engine(config) {
        binding.emplace(engine);
    }
    // Must stay declared before engine: members are destroyed in reverse order, so the engine goes
    // first and can still use the binding while it shuts down.
    std::optional<Velmora::GameEngineBinding> binding;
    platform::Engine engine;
};
}  // namespace

namespace fs = std::filesystem;
using namespace platform;

namespace {

// The whole text must be one number. For "12px" from_chars reads 12 but stops at the "p", so the
// end check refuses it; empty text and values beyond long's range come back as an error code.
bool ParseNumber(const std::string& text, long& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// std::stod throws on text that is no number and on values out of range, and both become false
// here. It also accepts a number followed by other text, which the check of used refuses.
bool ParseDouble(const std::string& text, double& out) {
    try {
        size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

// Splits at the first "x", so "720x1280x2" fails because "1280x2" is not a number. The options
// change only once both halves have passed, and the upper limit means both values fit an int.
Result<> ParseSize(AppOptions& o, const std::string& v) {
    long w = 0, h = 0;
    auto x = v.find('x');
    if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) ||
        !ParseNumber(v.substr(x + 1), h) || w < 16 || h < 16 || w > 16384 || h > 16384)
        return Fail("--size wants WIDTHxHEIGHT in pixels (16 to 16384), got \"" + v + "\"");
    o.width = static_cast<int>(w);
    o.height = static_cast<int>(h);
    return Ok();
}

Result<> ParseFrames(AppOptions& o, const std::string& v) {
    long n = 0;
    if (!ParseNumber(v, n) || n < 1)
        return Fail("--frames wants a whole number of frames (1 or more), got \"" + v + "\"");
    o.frames = n;
    return Ok();
}

Result<> ParseDt(AppOptions& o, const std::string& v) {
    double d = 0;
    // Written as !(d > 0) rather than d <= 0 because std::stod accepts "nan", and every ordering
    // comparison with NaN is false. Infinity is refused by the upper limit.
    if (!ParseDouble(v, d) || !(d > 0) || d > 10)
        return Fail("--dt wants a time step in seconds (above 0, at most 10), got \"" + v + "\"");
    o.dt = d;
    return Ok();
}

Result<> ParsePlatform(AppOptions& o, const std::string& v) {
    // Stored before the check; on a failure ParseArgs returns no options at all, so an unknown
    // name does not reach the caller.
    o.platform = v;
    if (!Services::IsKnownPlatform(v))
        return Fail("--platform wants linux, windows, macos, android or ios, got \"" + v + "\"");
    return Ok();
}

// Every flag: its name, what it takes, where a plain text value goes or what checks and stores
// it, and its line of the usage text (in this order; none: not listed).
enum class Takes { Nothing, Value, SceneIfGiven };
struct Flag {
    std::string_view name;
    Takes takes = Takes::Nothing;
    // Written only when a value was really given, whereas apply runs each time the flag appears,
    // with an empty string if there was none. A flag may use both, as --check does.
    std::string AppOptions::*text = nullptr;
    Result<> (*apply)(AppOptions&, const std::string& value) = nullptr;
    const char* usage = nullptr;
};

// The text pointer can address only plain std::string members; dataDir is a std::optional, so
// --data-dir stores through a function. The short lambdas assign on the left of the comma and
// return the Ok() on its right.
const Flag kFlags[] = {
    {"--scene", Takes::Value, &AppOptions::scene, nullptr,
     "  --scene FILE          scene to run (default: the game's main scene)\n"},
    {"--content", Takes::Value, &AppOptions::content, nullptr,
     "  --content DIR         content folder (default: beside the program, or the source "
     "tree's)\n"},
    {"--data-dir", Takes::Value, nullptr,
     [](AppOptions& o, const std::string& v) { return o.dataDir = v, Ok(); },
     "  --data-dir DIR        persistent data folder (default: the desktop's per-user data "
     "folder)\n"},
    {"--headless", Takes::Nothing, nullptr,
     [](AppOptions& o, const std::string&) { return o.headless = true, Ok(); },
     "  --headless            no window: draw to an offscreen surface\n"},
    {"--size", Takes::Value, nullptr, ParseSize,
     "  --size WxH            screen size in pixels (default 720x1280)\n"},
    {"--frames", Takes::Value, nullptr, ParseFrames,
     "  --frames N            run N frames, then quit\n"},
    {"--dt", Takes::Value, nullptr, ParseDt,
     "  --dt SECONDS          fixed time step (default: real time; 1/60 when headless)\n"},
    {"--replay", Takes::Value, &AppOptions::replay, nullptr,
     "  --replay FILE         play input events from a JSON Lines file\n"},
    {"--record", Takes::Value, &AppOptions::record, nullptr,
     "  --record FILE         write this session's input events as JSON Lines\n"},
    {"--screenshot", Takes::Value, &AppOptions::screenshot, nullptr,
     "  --screenshot FILE     save a PNG of the last frame before quitting\n"},
    {"--log", Takes::Value, &AppOptions::log, nullptr,
     "  --log FILE            also write the log to FILE, one entry a line\n"},
    {"--check", Takes::SceneIfGiven, &AppOptions::scene,
     [](AppOptions& o, const std::string&) { return o.check = true, Ok(); },
     "  --check [SCENE]       load the scene, print every problem, do not run it\n"},
    {"--url-log", Takes::Value, &AppOptions::urlLog, nullptr,
     "  --url-log FILE        record opened URLs in FILE instead of opening them\n"},
    {"--platform", Takes::Value, nullptr, ParsePlatform,
     "  --platform NAME       pretend to be linux, windows, macos, android or ios\n"},
    {"--ads", Takes::Value, &AppOptions::ads, nullptr,
     "  --ads FILE            settings of the simulated ad service\n"},
    {"--pictures-dir", Takes::Value, &AppOptions::picturesDir, nullptr,
     "  --pictures-dir DIR    where gallery pictures go\n"},
    {"--tour", Takes::Value, &AppOptions::tour, nullptr,
     "  --tour FILE           play a scripted headless session and save its screenshots\n"},
    {"--help", Takes::Nothing, nullptr,
     [](AppOptions& o, const std::string&) { return o.help = true, Ok(); },
     "  --help                this text\n"},
    {"-h", Takes::Nothing, nullptr,
     [](AppOptions& o, const std::string&) { return o.help = true, Ok(); }},
};

}  // namespace

std::string Usage() {
    std::string out = "usage: dressup [options]\n";
    for (const Flag& f : kFlags)
        if (f.usage) out += f.usage;
    return out;
}

// Reads from left to right, starting after the program name. The first bad argument ends the
// parsing, even after --help, and a repeated flag overwrites the earlier value: "--frames 5
// --frames 9" leaves 9.
Result<AppOptions> ParseArgs(int argc, const char* const* argv) {
    AppOptions out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const Flag* flag = nullptr;
        for (const Flag& f : kFlags)
            if (f.name == a) flag = &f;
        if (!flag) return Fail("unknown option \"" + a + "\"");
        std::string value;
        bool given = false;
        if (flag->takes == Takes::Value) {
            // An empty argument counts as a missing value, so an option's empty string can keep
            // meaning "not set" in the rest of the program.
            if (i + 1 >= argc || !*argv[i + 1]) return Fail(a + " needs a value");
            value = argv[++i], given = true;
        } else if (flag->takes == Takes::SceneIfGiven && i + 1 < argc &&
                   std::string(argv[i + 1]).rfind("--", 0) != 0) {
            // Reached only when the next argument does not start with "--": "--check a.json" takes
            // the scene, while "--check --headless" leaves --headless for the next round.
            value = argv[++i], given = true;
        }
        // Without the test of given, a bare --check would wipe the scene that an earlier --scene
        // had set.
        if (flag->text && given) out.*flag->text = value;
        if (flag->apply)
            if (Result<> applied = flag->apply(out, value); !applied)
                return std::move(applied).TakeFailure();
    }
    return out;
}

namespace {

// A folder named by --content is returned unchecked. Otherwise the first existing installed folder
// wins, and the source tree is the last resort.
std::string FindContentDir(const AppOptions& o) {
    if (!o.content.empty()) return o.content;
    // Installed: content/ beside the program (or ../share/dressup); in the tree: the source's.
    std::error_code ec;
    // The link exists on Linux; where it cannot be read, ec is set and the search goes straight to
    // the source tree.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // weakly_canonical folds the "..": for a program in /opt/bin, the second candidate comes
        // back as /opt/share/dressup/content.
        for (fs::path p :
             {exe.parent_path() / "content", exe.parent_path() / "../share/dressup/content"})
            if (fs::is_directory(p, ec)) return fs::weakly_canonical(p, ec).string();
    }
    return std::string(DRESSUP_SOURCE_DIR) + "/content";
}

// A given scene is tried as a path from the working directory first, then inside the content
// folder. With none given, main.json is used if it exists, else demo.json, which is not checked
// here. The error_code overloads make an unreadable path count as absent instead of throwing.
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

// A scripted session: {"scene": ..., "replay": ..., "frames": N, "screenshots": [{"frame": F,
// "name": "x.png"}]} with paths relative to the content folder; screenshots go to a folder of their
// own.
struct Tour {
    std::string scene, replay;
    long frames = 0;
    // Pairs of frame and file name. Frames count from 1, the first one drawn; an entry for frame 0
    // or past the end of the run matches nothing.
    std::vector<std::pair<long, std::string>> shots;
};

// Fails at the first problem, naming the tour file. "scene", "frames" and "screenshots" are
// required, though the list may be empty; "replay" may be left out and then stays empty.
Result<Tour> LoadTour(const std::string& path, const std::string& content) {
    Result<std::string> text = ReadWholeFile(path);
    if (!text) return std::move(text).TakeFailure();
    JsonDoc doc;
    if (Result<> parsed = doc.ParseFile(std::move(text).value()); !parsed)
        return Fail(path + ": not a tour file: " + parsed.error());
    JsonValue j = doc.Root();
    auto bad = [&](const std::string& why) { return Fail(path + ": not a tour file: " + why); };
    // Joining with an absolute path drops the content folder: "scenes/a.json" lands under content,
    // while "/x/a.json" stays as it is.
    auto pathOf = [&](JsonValue v, std::string& out) {
        if (!v.IsString()) return false;
        out = (fs::path(content) / std::string(v.AsString())).string();
        return true;
    };
    // Whole numbers only: a float frame count beyond long's range cannot be converted.
    auto whole = [](JsonValue v, long& out) {
        // The limits matter where long has 32 bits: 3000000000 is refused there instead of being
        // changed by the cast below.
        if (!v.IsInteger() || v.IsUnsigned() || v.AsInt64() < std::numeric_limits<long>::min() ||
            v.AsInt64() > std::numeric_limits<long>::max())
            return false;
        out = static_cast<long>(v.AsInt64());
        return true;
    };
    Tour t;
    if (!j.IsObject())
        return bad("expected an object with \"scene\", \"frames\" and \"screenshots\"");
    if (!pathOf(j.Find("scene"), t.scene)) return bad("\"scene\" must be a scene file's path");
    if (j.Contains("replay") && !pathOf(j.Find("replay"), t.replay))
        return bad("\"replay\" must be a replay file's path");
    if (!whole(j.Find("frames"), t.frames))
        return bad("frames must be whole numbers, got " + j.Find("frames").Dump());
    JsonValue shots = j.Find("screenshots");
    if (!shots.IsArray())
        return bad("\"screenshots\" must be a list of {\"frame\": F, \"name\": \"x.png\"}");
    for (JsonValue s : shots) {
        long frame = 0;
        if (!whole(s.Find("frame"), frame))
            return bad("frames must be whole numbers, got " + s.Find("frame").Dump());
        JsonValue name = s.Find("name");
        if (!name.IsString()) return bad("a screenshot's \"name\" must be a file name");
        t.shots.emplace_back(frame, std::string(name.AsString()));
    }
    if (t.frames < 1) return Fail(path + ": \"frames\" must be 1 or more");
    return t;
}

// Either an X11 or a Wayland display will do. A variable that is set but empty counts as no
// display.
bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

namespace {

// The tour's scene, replay, length and time step, where the flags leave them open; a fresh data
// folder beside its screenshots, unless one was given. False once it has said why not.
bool ApplyTour(AppOptions& o, const std::string& content, Tour& tour, std::string& shotDir) {
    // A tour path that exists as given wins over one of the same name in the content folder.
    std::string tourPath = fs::exists(o.tour) ? o.tour : (fs::path(content) / o.tour).string();
    Result<Tour> loaded = LoadTour(tourPath, content);
    if (!loaded) {
        std::fprintf(stderr, "dressup: %s\n", loaded.error().c_str());
        return false;
    }
    tour = std::move(loaded).value();
    // Set even if the flags did not ask for it, and before Play builds the engine's configuration,
    // which depends on it.
    o.headless = true;
    if (o.scene.empty()) o.scene = tour.scene;
    if (o.replay.empty()) o.replay = tour.replay;
    // A --frames or --dt flag beats the tour. With neither, a 300-frame tour at 1/30 second a
    // frame covers 10 seconds of game time, and ConfigFor's 1/60 for headless runs does not apply.
    if (!o.frames) o.frames = tour.frames;
    if (!o.dt) o.dt = 1.0 / 30.0;
    // mkdtemp writes the folder's real name over the X's, so this must be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/dressup-tour-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::fprintf(stderr, "dressup: cannot make a folder for the tour's screenshots\n");
        return false;
    }
    shotDir = tmpl;
    if (!o.dataDir)
        o.dataDir = shotDir + "/data";  // a first run, leaving the player's outfit alone
    return true;
}

// --check: every problem of the scene printed once; 0 when there is none.
int CheckOnly(const std::string& content, const std::string& scene) {
    // Every problem is printed below, once; the log's own echo would repeat it.
    Log::SetTerminalEnabled(false);
    EngineConfig cfg;
    cfg.contentDir = content;
    Engine engine(cfg);
    Velmora::GameEngineBinding bound(engine);
    Result<> r = engine.CheckScene(scene);
    for (auto& e : r.errors()) std::printf("%s\n", e.c_str());
    // Given a failed first check, this returns nothing, so a scene that does not load prints only
    // the errors already listed above.
    std::vector<std::string> more = CheckSceneFurther(engine, scene, r.ok());
    for (auto& e : more) std::printf("%s\n", e.c_str());
    if (r.ok() && more.empty()) std::printf("%s: no problems found\n", scene.c_str());
    return r.ok() && more.empty() ? 0 : 1;
}

EngineConfig ConfigFor(const AppOptions& o, const std::string& content,
                       const ProductInfo& product) {
    EngineConfig cfg;
    cfg.contentDir = content;
    cfg.dataDir = ResolveDataDir(o.dataDir, product);
    cfg.platformName = o.platform;
    cfg.urlLogPath = o.urlLog;
    // Links open for real only in a windowed run without --url-log.
    cfg.launchUrls = !o.headless && o.urlLog.empty();
    // An explicit --dt wins in both modes. A windowed run without it leaves the step unset and so
    // follows real time.
    if (o.dt)
        cfg.fixedDeltaTime = *o.dt;
    else if (o.headless)
        cfg.fixedDeltaTime = 1.0 / 60.0;
    // Headless runs repeat pixel for pixel; a window never waits for a sharp raster.
    cfg.waitForSharpRasters = o.headless;
    return cfg;
}

// Runs the scene until it quits (or for --frames), taking the tour's and the last frame's
// screenshots; the exit status.
int Play(const AppOptions& o, const std::string& content, const std::string& scene,
         const Tour& tour, const std::string& shotDir) {
    // Loaded first because both the data folder and the modules' setup take it.
    ProductInfo product = LoadProductInfo(content);
    // Shared with the frame function: in a browser it outlives this call. The game's lookups
    // find this engine for as long as it lives.
    auto game = std::make_shared<BoundGame>(ConfigFor(o, content, product));
    // Points at the engine but shares ownership of the whole BoundGame, so the binding lives as
    // long as this pointer or a copy of it. Resetting game then leaves enginePtr as the only
    // owner.
    std::shared_ptr<Engine> enginePtr(game, &game->engine);
    game.reset();
    Engine& engine = *enginePtr;
    // Modules go in before the scene loads, so that scene code finds them there.
    if (Result<> setup = InstallPlatformModules(engine, o, product); !setup) {
        Log::Error(setup.error());
        return 1;
    }
    Result<> r = engine.LoadScene(scene);
    if (!r.ok()) {
        for (auto& e : r.errors()) Log::Error("[scene] " + e);
        return 1;
    }
    // Not owned here: the engine holds the renderer, and the frame function keeps the engine alive
    // beside this pointer.
    auto* renderer = engine.GetModule<Renderer>();
    // These three are shared because the lambda captures copies that it cannot modify, and because
    // Play still reads status after the lambda has been moved away.
    auto status = std::make_shared<int>(0);
    auto frame = std::make_shared<long>(0);
    auto shotTaken = std::make_shared<bool>(false);
    // Options, shots and folder are captured by value: references to Play's parameters would
    // dangle if the function outlived the call.
    auto step = [enginePtr, renderer, status, frame, shotTaken, frames = o.frames,
                 screenshot = o.screenshot, shots = tour.shots, shotDir]() {
        Engine& engine = *enginePtr;
        if (engine.Finished()) return false;
        // Asked for before the last Step, not after it. With 3 frames, the third call finds *frame
        // at 2, and 2 + 1 >= 3 requests the end, yet that frame is still stepped.
        if (frames && *frame + 1 >= *frames) engine.Quit();
        engine.Step();
        // Counted before the shots are compared, so a shot for frame 1 shows the result of the
        // first Step. Several shots may share a frame.
        ++*frame;
        for (auto& [at, name] : shots)
            if (at == *frame && renderer) {
                std::string path = shotDir + "/" + name;
                if (renderer->SavePng(path, 1, true, true))
                    std::printf("%s\n", path.c_str()), std::fflush(stdout);
            }
        // The last frame's picture, after it was drawn and before the program ends.
        if (engine.Finished() && !screenshot.empty() && renderer && !*shotTaken) {
            *shotTaken = true;
            // What the player sees, the ads over the game included.
            if (!renderer->SavePng(screenshot, 1, true, /*includeOthersViews=*/true))
                return *status = 1, false;
        }
        return !engine.Finished();
    };
    // Without this, Play's own pointer would keep the engine alive until Play returns. The engine
    // reference above must not be used once step has been handed over.
    enginePtr.reset();  // the frame function holds the engine from here on
    DriveFrames(std::move(step), [] { ShowGameEnded(); });
    return *status;
}

}  // namespace

// Returns 2 when the log file cannot be opened, and 1 when the tour, the check, the scene or the
// last screenshot fails.
int RunApp(const AppOptions& given) {
    AppOptions o = given;
    // Without a display, the window cannot open: say so once and show the scripted session.
    if (!kWebBuild && !o.headless && !o.check && o.tour.empty() && !HaveDisplay()) {
        std::printf("dressup: no display found, so playing the headless demo session instead\n");
        o.headless = true;
        // A relative path, which ApplyTour also looks for inside the content folder.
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
    // Takes the sink out of the log on every return below; otherwise a process that calls RunApp
    // again would still have this run's file attached. It refers to fileSink, so it must be
    // declared after it, to be destroyed first.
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
    if (!o.tour.empty() && !ApplyTour(o, content, tour, shotDir)) return 1;
    std::string scene = FindScene(o, content);
    // Comes after ApplyTour, so --check with --tour checks the tour's scene unless another was
    // given.
    if (o.check) return CheckOnly(content, scene);
    return Play(o, content, scene, tour, shotDir);
}

}  // namespace app
