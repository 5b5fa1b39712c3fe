// The floor for start-up: bare SDL2 loading and drawing the pictures of the main scene's
// first frame (SDL_image decodes, one texture each, SDL_RenderCopy onto a 720x1280 software
// surface), with none of the engine. Which pictures, at which size and where, is read once
// from a real first frame before timing; text is left out (it is not a picture file).
//
// Fresh/... runs each start-up in a new process (fork to first frame, with peak memory), headless
// and, when there is a display, in a window made as the engine makes its own; the in-process
// BareFirstFrame/... repeats only the drawing. Compare with Fresh/MainScene/... in startup_bench.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/registry.h"
#include "bench/engine_startup.h"
#include "bench/fresh_process.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/render/camera.h"
#include "platform/render/image_source.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/paths.h"
#include "platform/ui/visual.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr int kWidth = 720, kHeight = 1280;
using bench_support::kMainScene;

struct Draw {
    std::string file;
    int rasterW = 0, rasterH = 0;  // what the file is decoded to (an SVG's size)
    SDL_Rect dst{};                // top-left origin, target pixels
};

// Appends the picture a sprite shows, at the size the engine decoded it, where it was drawn.
void AddSprite(const SpritePtr& sprite, std::optional<Rect> screen, std::vector<Draw>& out) {
    if (!sprite || sprite->Source().Failed()) return;
    auto rasters = sprite->Source().Rasters();
    if (rasters.empty()) return;  // never drawn in the first frame
    const Raster& r = *rasters.back();
    Draw d{sprite->FullPath(), r.fullWidth, r.fullHeight, {0, 0, kWidth, kHeight}};
    if (screen)
        d.dst = {static_cast<int>(std::lround(screen->x)),
                 static_cast<int>(std::lround(kHeight - screen->y - screen->h)),
                 static_cast<int>(std::lround(screen->w)),
                 static_cast<int>(std::lround(screen->h))};
    out.push_back(d);
}

// The first frame's pictures, from one real start-up of the main scene; empty with `error`.
std::vector<Draw> FirstFramePictures(std::string& error) {
    bench_support::DataFolder data;
    std::vector<Draw> out;
    {
        auto started = bench_support::StartUp(kMainScene, true, data.path, error);
        if (!started) return {};
        Engine& engine = *started;
        for (Camera* c : engine.FindComponents<Camera>())
            if (auto& m = c->BackgroundMaterial())
                for (auto& name : m->TextureNames())
                    AddSprite(m->GetTexture(name), std::nullopt, out);
        for (SpriteRenderer* s : engine.FindComponents<SpriteRenderer>())
            AddSprite(s->GetSprite(), engine.ScreenRectOf(s->Object()), out);
        for (UiImage* i : engine.FindComponents<UiImage>())
            AddSprite(i->DrawnSprite(), engine.ScreenRectOf(i->Object()), out);
    }
    if (out.empty()) error = "[render] the main scene's first frame drew no pictures";
    return out;
}

SDL_Surface* Decode(const Draw& d) {
    if (d.file.size() > 4 && d.file.compare(d.file.size() - 4, 4, ".svg") == 0) {
        SDL_RWops* rw = SDL_RWFromFile(d.file.c_str(), "rb");
        return rw ? IMG_LoadSizedSVG_RW(rw, d.rasterW, d.rasterH) : nullptr;
    }
    return IMG_Load(d.file.c_str());
}

// The bare program's first frame, offscreen or in a window; false with `error` naming what
// failed.
bool BareFirstFrame(const std::vector<Draw>& draws, bool window, std::string& error) {
    SDL_Surface* target = nullptr;
    SDL_Window* win = nullptr;
    SDL_Renderer* sdl = nullptr;
    if (window) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return error = std::string("[render] cannot start the video system: ") + SDL_GetError(),
                   false;
        // As the engine does: no OpenGL stack behind the software renderer under X11.
        if (const char* driver = SDL_GetCurrentVideoDriver();
            driver && std::strcmp(driver, "x11") == 0)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                               kHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (win) sdl = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    } else {
        target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    }
    if (!sdl) {
        error = std::string("[render] cannot make the frame: ") + SDL_GetError();
        if (win) SDL_DestroyWindow(win);
        SDL_FreeSurface(target);
        return false;
    }
    SDL_SetRenderDrawColor(sdl, 0xcf, 0xe0, 0xf6, 0xff);
    SDL_RenderClear(sdl);
    std::map<std::tuple<std::string, int, int>, SDL_Texture*>
        textures;  // a picture shown twice is decoded once
    bool ok = true;
    for (const Draw& d : draws) {
        SDL_Texture*& t = textures[{d.file, d.rasterW, d.rasterH}];
        if (!t) {
            SDL_Surface* s = Decode(d);
            if (!s) {
                error = "[render] cannot decode " + d.file + ": " + IMG_GetError();
                ok = false;
                break;
            }
            t = SDL_CreateTextureFromSurface(sdl, s);
            SDL_FreeSurface(s);
            if (!t) {
                error = std::string("[render] cannot make a texture of ") + d.file + ": " +
                        SDL_GetError();
                ok = false;
                break;
            }
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        }
        SDL_RenderCopy(sdl, t, nullptr, &d.dst);
    }
    SDL_RenderPresent(sdl);
    for (auto& [key, t] : textures)
        if (t) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(sdl);
    if (win) SDL_DestroyWindow(win);
    SDL_FreeSurface(target);
    return ok;
}

// One picture a line: raster width and height, destination x y w h, then the file.
bool WriteList(const std::vector<Draw>& draws, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    for (const Draw& d : draws)
        std::fprintf(f, "%d %d %d %d %d %d %s\n", d.rasterW, d.rasterH, d.dst.x, d.dst.y, d.dst.w,
                     d.dst.h, d.file.c_str());
    return std::fclose(f) == 0;
}

bool ReadList(const std::string& path, std::vector<Draw>& out, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return error = "cannot read " + path, false;
    Draw d;
    char file[4096];
    int line = 0;
    while (true) {
        int n = std::fscanf(f, "%d %d %d %d %d %d %4095[^\n]", &d.rasterW, &d.rasterH, &d.dst.x,
                            &d.dst.y, &d.dst.w, &d.dst.h, file);
        if (n == EOF) break;
        ++line;
        if (n != 7) {
            std::fclose(f);
            return error = path + ": line " + std::to_string(line) + " is not a picture entry",
                   false;
        }
        d.file = file;
        out.push_back(d);
    }
    std::fclose(f);
    if (out.empty()) return error = path + ": no pictures", false;
    return true;
}

std::vector<Draw> gDraws;
std::string gList;  // gDraws as a file, for the fresh processes

void BareFirstFrameBench(benchmark::State& state, bool window) {
    for (auto _ : state) {
        std::string error;
        if (!BareFirstFrame(gDraws, window, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["pictures"] = static_cast<double>(gDraws.size());
}

// The engine run that found the pictures inflated this process: new processes given the list
// measure the bare program alone.
void FreshBench(benchmark::State& state, bool window) {
    long peak = 0;
    for (auto _ : state) {
        bench_support::FreshRun run;
        std::string error;
        if (!bench_support::RunFresh({"--fresh-child", gList, window ? "window" : "headless"}, run,
                                     error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(run.ms / 1000.0);
        peak = std::max(peak, run.peakKiB);
    }
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
}

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    return x && *x;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--fresh-child") == 0) {
        std::vector<Draw> draws;
        std::string error;
        bool ok = ReadList(argv[2], draws, error) &&
                  BareFirstFrame(draws, std::strcmp(argv[3], "window") == 0, error);
        if (ok)
            bench_support::ReportReady(argc, argv);
        else
            std::fprintf(stderr, "bare_first_frame: %s\n", error.c_str());
        return ok ? 0 : 1;
    }
    app::RegisterAllComponents();
    Log::SetTerminalEnabled(false);
    if (bench_support::IsEngineChild(argc, argv)) bench_support::EngineChild(argc, argv);

    std::string error;
    gDraws = FirstFramePictures(error);
    if (gDraws.empty()) {
        std::fprintf(stderr, "bare_first_frame: %s\n", error.c_str());
        return 1;
    }
    gList = "/tmp/dressup_bare_list-" + std::to_string(getpid()) + ".txt";
    if (!WriteList(gDraws, gList)) {
        std::fprintf(stderr, "bare_first_frame: cannot write %s\n", gList.c_str());
        return 1;
    }
    auto add = [](const char* name, bool window) {
        benchmark::RegisterBenchmark((std::string("Fresh/Bare/") + name).c_str(),
                                     [window](benchmark::State& s) { FreshBench(s, window); })
            ->UseManualTime()
            ->Iterations(7)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            (std::string("BareFirstFrame/") + name).c_str(),
            [window](benchmark::State& s) { BareFirstFrameBench(s, window); })
            ->Unit(benchmark::kMillisecond);
    };
    // The game's own start-up of the main scene against this one, in turns: the ratio counter
    // is the figure.
    auto paired = [](const char* name, bool window) {
        benchmark::RegisterBenchmark(
            name,
            [window](benchmark::State& s) {
                bench_support::PairedFresh(
                    s, {"--fresh-child", gList, window ? "window" : "headless"},
                    bench_support::EngineChildArgs(kMainScene, !window), "bare");
            })
            ->UseManualTime()
            ->Iterations(7)
            ->Unit(benchmark::kMillisecond);
    };
    paired("Paired/MainScene_vs_Bare/Headless", false);
    if (HaveDisplay()) paired("Paired/MainScene_vs_Bare/Window", true);
    add("Headless", false);
    if (HaveDisplay()) add("Window", true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(gList.c_str());
    return 0;
}
