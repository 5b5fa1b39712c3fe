// Drawing costs on the headless 720x1280 software renderer:
//   SceneFrame/N       a full redraw of N layered item-sized sprites (300x300 px semi-transparent
//                      SVG shapes) through the engine and the renderer
//   BareSdlFrame/N     the same trimmed textures at the same places with plain SDL_RenderCopy:
//                      the floor SceneFrame is held to (goal: at most 1.15 times it)
//   UnchangedFrame/N   a frame in which nothing changed (goal: under 5 % of SceneFrame)
//   StartToFirstFrame  engine, renderer, a scene of 60 SVG sprites, and its first frame
//   ZoomedLayerWhole   one real item layer (a 720x1280 canvas of eyes) rasterized whole for a
//                      4x close-up, as before cropping (held to 4096 px: 2304x4096) and trimmed
//   ZoomedLayerBox/0   the same layer at 4x through ImageSource, cold: the nominal raster that
//                      finds the opaque box, then only that box at 4x
//   ZoomedLayerBox/1   the 4x raster alone, the box already known (a zoom glide's next bucket)
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/render/camera.h"
#include "platform/render/image_source.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/paths.h"

namespace {

using namespace platform;

constexpr int kWidth = 720, kHeight = 1280;

// A content folder of item SVGs, made once for the whole run.
class Content {
  public:
    Content() {
        char pattern[] = "/tmp/render_bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        dir_ = pattern;
        std::filesystem::create_directories(dir_ + "/art");
        std::filesystem::create_directories(dir_ + "/scenes");
        for (int i = 0; i < 222; ++i) WriteItem(i);
    }
    ~Content() { std::filesystem::remove_all(dir_); }
    const std::string& Dir() const { return dir_; }

    // A scene of n items scattered over the screen, one file each, layered by sorting order.
    std::string Scene(int n) {
        std::string path = dir_ + "/scenes/items" + std::to_string(n) + ".json";
        std::string objects =
            R"({"name": "Main Camera", "components": [{"component": "Camera", "fields": {"orthographicSize": 6.4,
                "backgroundColor": [0.95, 0.9, 0.85]}}]})";
        uint32_t seed = 12345;
        auto next = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < n; ++i) {
            char item[512];
            std::snprintf(
                item, sizeof item,
                R"(, {"name": "Item%d", "position": [%.2f, %.2f], "components": [{"component": "SpriteRenderer",
                              "fields": {"sprite": "art/item%d.svg", "sortingOrder": %d}}]})",
                i, next(-2.1f, 2.1f), next(-4.9f, 4.9f), i, i);
            objects += item;
        }
        std::ofstream(path) << R"({"objects": [)" << objects << "]}";
        return path;
    }

  private:
    void WriteItem(int i) {
        static const char* kColours[] = {"#e05a47", "#4a90d9", "#f2c94c",
                                         "#6fcf97", "#bb6bd9", "#f2994a"};
        const char* c = kColours[i % 6];
        std::string shape;
        switch (i % 3) {
            case 0:
                shape = "<circle cx='150' cy='150' r='120' fill='" + std::string(c) +
                        "' fill-opacity='0.7'/>";
                break;
            case 1:
                shape = "<rect x='40' y='60' width='220' height='180' rx='30' fill='" +
                        std::string(c) +
                        "' fill-opacity='0.75' stroke='#333333' stroke-width='6'/>";
                break;
            default:
                shape = "<path d='M150 30 L270 250 L30 250 Z' fill='" + std::string(c) +
                        "' fill-opacity='0.65'/>";
                break;
        }
        std::ofstream(dir_ + "/art/item" + std::to_string(i) + ".svg")
            << "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='300'>" << shape
            << "</svg>";
    }
    std::string dir_;
};

Content& Items() {
    static Content content;
    return content;
}

struct Game {
    std::unique_ptr<Engine> engine;
    Renderer* renderer = nullptr;

    explicit Game(const std::string& scene) {
        RegisterRenderComponents();
        EngineConfig cfg;
        cfg.contentDir = Items().Dir();
        cfg.fixedDeltaTime = 1.0 / 60;
        engine = std::make_unique<Engine>(cfg);
        RendererConfig rc;
        rc.width = kWidth;
        rc.height = kHeight;
        auto made = Renderer::Create(*engine, rc);
        const std::string error = made.error();
        auto r = made ? std::move(made).value() : nullptr;
        if (!r) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        renderer = r.get();
        engine->AddModule(std::move(r));
        Result<> loaded = engine->LoadScene(scene);
        if (!loaded.ok()) {
            std::fprintf(stderr, "%s\n", loaded.errors().front().c_str());
            std::abort();
        }
    }
};

void SceneFrame(benchmark::State& state) {
    Game game(Items().Scene(static_cast<int>(state.range(0))));
    game.engine->Step();  // rasters and textures are made here, not measured
    for (auto _ : state) {
        game.renderer->RequestRedraw();
        game.engine->Step();
    }
    state.counters["sprites"] = game.renderer->SpritesDrawn();
}

void BareSdlFrame(benchmark::State& state) {
    Game game(Items().Scene(static_cast<int>(state.range(0))));
    game.engine->Step();
    // The renderer's own textures and places, in its drawing order.
    struct Copy {
        SDL_Texture* texture;
        SDL_Rect dst;
    };
    std::vector<Copy> copies;
    Camera* camera = Camera::Main(*game.engine);
    for (SpriteRenderer* r : game.engine->FindComponents<SpriteRenderer>()) {
        auto raster = r->GetSprite()->Source().RasterFor(1.f);
        Rect world = *r->WorldBounds();
        Vec3 a = camera->WorldToScreen({world.x, world.y + world.h, 0});
        copies.push_back({game.renderer->Textures().Get(raster),
                          SDL_Rect{static_cast<int>(std::lround(a.x)),
                                   static_cast<int>(std::lround(kHeight - a.y)), raster->width,
                                   raster->height}});
    }
    SDL_Renderer* sdl = game.renderer->Sdl();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 242, 230, 217, 255);
        SDL_RenderClear(sdl);
        for (const Copy& c : copies) SDL_RenderCopy(sdl, c.texture, nullptr, &c.dst);
        SDL_RenderFlush(sdl);
    }
    state.counters["sprites"] = static_cast<double>(copies.size());
}

void UnchangedFrame(benchmark::State& state) {
    Game game(Items().Scene(static_cast<int>(state.range(0))));
    game.engine->Step();
    uint64_t drawn = game.renderer->FramesDrawn();
    for (auto _ : state) game.engine->Step();
    if (game.renderer->FramesDrawn() != drawn)
        state.SkipWithError("an unchanged frame was drawn again");
}

void StartToFirstFrame(benchmark::State& state) {
    std::string scene = Items().Scene(60);
    for (auto _ : state) {
        // Images are shared only while something holds them: each round starts cold.
        Game game(scene);
        game.engine->Step();
        benchmark::DoNotOptimize(game.renderer->SpritesDrawn());
    }
}

const std::string kEyesLayer =
    std::string(DRESSUP_SOURCE_DIR) + "/content/art/items/eyes/eyes_almond_eyes.svg";

void ZoomedLayerWhole(benchmark::State& state) {
    Result<std::string> file = ReadWholeFile(kEyesLayer);
    if (!file) return state.SkipWithError("no eyes layer");
    const std::string& text = *file;
    for (auto _ : state) {
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 2304, 4096);
        SDL_RWclose(rw);
        if (!s) return state.SkipWithError(IMG_GetError());
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        benchmark::DoNotOptimize(detail::OpaqueBox(argb));
        state.counters["decodedPx"] = argb->w * argb->h;
        SDL_FreeSurface(argb);
        SDL_FreeSurface(s);
    }
}

void ZoomedLayerBox(benchmark::State& state) {
    bool boxKnown = state.range(0) == 1;
    for (auto _ : state) {
        auto image = ImageSource::Get(kEyesLayer, "eyes");
        if (boxKnown) {
            state.PauseTiming();
            image->RasterFor(1.f);
            state.ResumeTiming();
        }
        auto raster = image->RasterFor(4.f);
        if (!raster || raster->Empty()) return state.SkipWithError("no raster");
        state.counters["decodedPx"] = raster->decodedWidth * raster->decodedHeight;
        state.counters["scale"] = raster->scale;
    }
}

BENCHMARK(SceneFrame)->Arg(30)->Arg(222)->Unit(benchmark::kMillisecond);
BENCHMARK(BareSdlFrame)->Arg(30)->Arg(222)->Unit(benchmark::kMillisecond);
BENCHMARK(UnchangedFrame)->Arg(30)->Arg(222)->Unit(benchmark::kMicrosecond);
BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(ZoomedLayerWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(ZoomedLayerBox)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    platform::Log::SetTerminalEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Items();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
