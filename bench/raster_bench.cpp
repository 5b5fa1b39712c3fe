// The main scene's drawing costs at 720x1280 on the headless software renderer, through the
// game as the program starts it (an engine made in code: frames do not wait for sharp rasters,
// as in a window). Each benchmark is one session; its figures are counters, in milliseconds
// and megabytes:
//   Glides          every framing of every group list, twice: the longest frame of the glide
//                   to the closest (face) framing the first time and again, the median frame
//                   of all glides, the longest frame of any glide, and how many of the
//                   glides' frames were drawn from composed pictures
//   ItemPress       an item press to its first drawn frame, and to its sharp frame, at the
//                   full view, a group zoom and the face; of the first frame, the press
//                   call itself (the game's logic) and the share of the screen drawn again
//   ForcedRedraw    a full redraw with nothing changed, at the full view and at the face,
//                   against one full-screen blend of a 720x1280 texture on the same renderer
//   Memory          every framing visited twice: the process's peak and current resident
//                   memory and the rasters' and textures' bytes (run it alone for the peak)
//   ColourPress     a colour chosen on the strip for a worn top at its group's framing: the
//                   press to its first drawn frame and to its sharp frame, for a colour the
//                   first time (its recoloured picture is new) and again (it is kept); beside
//                   an item press at the same framing
//   LongSession     frames of presses and glides: resident memory after the first round of
//                   every framing and at the end
// Built with RASTER_BENCH_BASELINE against the engine as it was before rasters were cut,
// budgeted and made on workers, the same sessions give the baseline.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <vector>

#include "bench/engine_startup.h"
#include "game/decorator/slot_decorator.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/image_source.h"
#include "platform/render/renderer.h"
#ifndef RASTER_BENCH_BASELINE
#include "platform/render/worker_pool.h"
#endif
#include "platform/input/input.h"
#include "vendor_sim/ads/ad_simulator.h"

using namespace Quarn::SlotDecorator;
using platform::Camera;
using platform::ImageSource;
using platform::Renderer;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// VmRSS or VmHWM in megabytes.
double ProcMb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field) + 1)) / 1024;
    return 0;
}

double KeptMb() {
#ifdef RASTER_BENCH_BASELINE
    return 0;
#else
    return ImageSource::KeptBytes() / 1048576.0;
#endif
}

// Where resident memory goes: the heap's blocks in use (mapped ones too), the heap's free
// memory it keeps, and the process's anonymous and file-backed pages.
void MemoryBreakdown(benchmark::State& state, const std::string& at) {
#ifdef __GLIBC__
    struct mallinfo2 m = mallinfo2();
    state.counters[at + "_heap_used_mb"] = (m.uordblks + m.hblkhd) / 1048576.0;
    state.counters[at + "_heap_free_mb"] = m.fordblks / 1048576.0;
#endif
    state.counters[at + "_anon_mb"] = ProcMb("RssAnon:");
    state.counters[at + "_file_mb"] = ProcMb("RssFile:");
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Session {
    bench_support::DataFolder data;
    std::unique_ptr<bench_support::GameEngine> engine;
    SlotDecorator* d = nullptr;
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;
    double startMs = 0;
    int composedFrames = 0;  // frames drawn from composed pictures (glide frames)

    Session() {
        platform::Log::SetTerminalEnabled(false);
        std::string error;
        auto t0 = Clock::now();
        engine = bench_support::StartUp(bench_support::kMainScene, true, data.path, error);
        startMs = Ms(t0, Clock::now());
        if (!engine) {
            std::fprintf(stderr, "raster_bench: %s\n", error.c_str());
            std::abort();
        }
        d = engine->FindComponent<SlotDecorator>();
        renderer = engine->GetModule<Renderer>();
        camera = Camera::Main(*engine);
        Settle();
    }

    double Step() {
        auto t0 = Clock::now();
        engine->Step();
        return Ms(t0, Clock::now());
    }
#ifdef RASTER_BENCH_BASELINE
    // The code before rasters were made on workers draws every frame from rasters it has made.
    bool Sharp() const {
        return true;
    }
#else
    bool Sharp() const {
        return !renderer->ShowsStandIns() && !ImageSource::AnyBusy();
    }
#endif
    // Frames until the camera rests and every picture is sharp; the times of those drawn.
    std::vector<double> Settle(int most = 600) {
        std::vector<double> times;
        float size = -1;
        platform::Vec3 at{};
        for (int i = 0; i < most; ++i) {
            uint64_t drawn = renderer->FramesDrawn();
            double t = Step();
            // Frames that drew; the ones between (nothing changed) cost microseconds.
            bool drew = renderer->FramesDrawn() != drawn;
            if (drew) times.push_back(t);
#ifndef RASTER_BENCH_BASELINE
            if (drew && renderer->ShowsComposed()) ++composedFrames;
#endif
            bool still = camera->OrthographicSize() == size && camera->Position().x == at.x &&
                         camera->Position().y == at.y;
            size = camera->OrthographicSize();
            at = camera->Position();
            if (still && !drew && Sharp()) break;
        }
        return times;
    }
    // A shown ad is closed through its close control, as a player does (frames not counted).
    void CloseAds() {
        auto* sim = engine->GetModule<platform::ads::AdSimulator>();
        auto* input = engine->GetModule<platform::Input>();
        for (int i = 0; sim && input && i < 2000; ++i) {
            if (!sim->Showing()) break;
            if (auto close = sim->CloseControl(); close && i % 4 == 0) {
                platform::Vec2 p = engine->Screen().ScreenToPicture(
                    {close->x + close->w / 2, close->y + close->h / 2, 0});
                for (uint64_t later : {1, 2}) {
                    platform::ReplayEvent e;
                    e.frame = engine->Time().frameCount + later;
                    e.kind = later == 1 ? platform::ReplayKind::MouseDown
                                        : platform::ReplayKind::MouseUp;
                    e.x = p.x;
                    e.y = p.y;
                    input->Push(e);
                }
            }
            engine->Step();
        }
        Settle();
    }
    // Every (list, group) of the catalogue's panels.
    std::vector<std::pair<int, int>> Framings() {
        std::vector<std::pair<int, int>> out;
        int lists = 0;
        while (true) {
            int before = d->viewedItemGroupListIndex;
            d->ViewItemGroupList(lists);
            if (d->viewedItemGroupListIndex != lists) break;
            CloseAds();
            for (size_t g = 0; g < d->viewedItemGroups.size(); ++g) out.push_back({lists, int(g)});
            ++lists;
            (void)before;
            if (lists > 64) break;
        }
        d->ViewItemGroupList(0);
        CloseAds();
        return out;
    }
    void Select(std::pair<int, int> f) {
        if (d->viewedItemGroupListIndex != f.first) {
            d->ViewItemGroupList(f.first);
            CloseAds();
        }
        d->OnItemGroupBtnPressed(d->btnItemGroups[f.second].Get());
    }
};

void Glides(benchmark::State& state) {
    for (auto _ : state) {
        Session s;
        auto framings = s.Framings();
        // The closest framing is the face's.
        std::pair<int, int> face{0, 0}, full{0, 0};
        float smallest = 1e9f, largest = 0;
        for (auto f : framings) {
            s.Select(f);
            s.Settle();
            float size = s.camera->OrthographicSize();
            if (size < smallest) smallest = size, face = f;
            if (size > largest) largest = size, full = f;
        }
        std::vector<double> all;
        double longestAny = 0;
        int composedBefore = s.composedFrames;
        for (int round = 0; round < 2; ++round)
            for (auto f : framings) {
                s.Select(f);
                auto t = s.Settle();
                all.insert(all.end(), t.begin(), t.end());
                if (!t.empty())
                    longestAny = std::max(longestAny, *std::max_element(t.begin(), t.end()));
            }
        int composed = s.composedFrames - composedBefore;
        // To the face from the full view, first time (its rasters evicted by the rounds
        // above as the budget requires) and again at once.
        s.Select(full);
        s.Settle();
        s.Select(face);
        auto first = s.Settle();
        s.Select(full);
        s.Settle();
        s.Select(face);
        auto again = s.Settle();
        auto longest = [](const std::vector<double>& v) {
            return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
        };
        state.counters["face_first_longest_ms"] = longest(first);
        state.counters["face_again_longest_ms"] = longest(again);
        state.counters["glide_frames"] = double(all.size());
        // Of the rounds' drawn frames, those drawn from composed pictures.
        state.counters["glide_composed_frames"] = double(composed);
        state.counters["glide_median_ms"] = Median(all);
        state.counters["glide_longest_ms"] = longestAny;
        state.counters["framings"] = double(framings.size());
        state.counters["face_ortho"] = smallest;
#ifndef RASTER_BENCH_BASELINE
        state.counters["workers"] = platform::WorkerPool::Shared().Threads();
#endif
    }
}

// What the last press's first frame cost: the press itself (the game's logic) and the share
// of the screen drawn again.
struct PressParts {
    double logicMs = 0;
    double redrawnShare = 0;
};
PressParts gLastPress;

// Presses the first item of the selected group that is not worn and not locked: the time to
// its first drawn frame and to the frame where every picture is sharp.
std::pair<double, double> PressAnItem(Session& s) {
    // From a screen at rest: Settle's frames pass in microseconds when nothing is drawn, and
    // may end while a worker still makes a sharp raster, whose arrival the press would pay for.
    for (int i = 0; i < 5000 && !s.Sharp(); ++i) {
        s.engine->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (size_t k = 0; k < s.d->itemsInSelectedGroup.size() && k < s.d->btnItems.size(); ++k) {
        Item* item = s.d->itemsInSelectedGroup[k].Get();
        if (!item || item->defaultLock || s.d->HasItemTemplateEquipped(item)) continue;
        auto t0 = Clock::now();
        s.d->OnItemBtnPressed(s.d->btnItems[k].Get());
        gLastPress.logicMs = Ms(t0, Clock::now());
        s.engine->Step();
        double first = Ms(t0, Clock::now());
#ifndef RASTER_BENCH_BASELINE
        gLastPress.redrawnShare = double(s.renderer->LastRedrawnArea()) / (720.0 * 1280.0);
#endif
        for (int i = 0; i < 2000 && !s.Sharp(); ++i) s.engine->Step();
        return {first, Ms(t0, Clock::now())};
    }
    return {-1, -1};
}

void ItemPress(benchmark::State& state) {
    for (auto _ : state) {
        Session s;
        auto framings = s.Framings();
        std::pair<int, int> face{0, 0}, full{0, 0}, group{0, 0};
        float smallest = 1e9f, largest = 0;
        std::vector<std::pair<float, std::pair<int, int>>> sizes;
        for (auto f : framings) {
            s.Select(f);
            s.Settle();
            float size = s.camera->OrthographicSize();
            sizes.push_back({size, f});
            if (size < smallest) smallest = size, face = f;
            if (size > largest) largest = size, full = f;
        }
        // A group zoom: a framing between the two.
        std::sort(sizes.begin(), sizes.end());
        group = sizes[sizes.size() / 2].second;
        const std::pair<const char*, std::pair<int, int>> where[] = {
            {"full", full}, {"group", group}, {"face", face}};
        for (auto& [name, f] : where) {
            std::vector<double> firsts, sharps, logic, share;
            for (int i = 0; i < 5; ++i) {
                s.Select(f);
                s.Settle();
                auto [first, sharp] = PressAnItem(s);
                if (first < 0) break;
                firsts.push_back(first);
                sharps.push_back(sharp);
                logic.push_back(gLastPress.logicMs);
                share.push_back(gLastPress.redrawnShare);
                s.Settle();
            }
            state.counters[std::string(name) + "_first_ms"] = Median(firsts);
            state.counters[std::string(name) + "_sharp_ms"] = Median(sharps);
            state.counters[std::string(name) + "_logic_ms"] = Median(logic);
            state.counters[std::string(name) + "_redrawn_share"] = Median(share);
        }
    }
}

void ForcedRedraw(benchmark::State& state) {
    for (auto _ : state) {
        Session s;
        auto framings = s.Framings();
        std::pair<int, int> face{0, 0}, full{0, 0};
        float smallest = 1e9f, largest = 0;
        for (auto f : framings) {
            s.Select(f);
            s.Settle();
            float size = s.camera->OrthographicSize();
            if (size < smallest) smallest = size, face = f;
            if (size > largest) largest = size, full = f;
        }
        for (auto& [name, f] : {std::pair{"full", full}, std::pair{"face", face}}) {
            s.Select(f);
            s.Settle();
            std::vector<double> t;
            for (int i = 0; i < 15; ++i) {
                s.renderer->RequestRedraw();
                t.push_back(s.Step());
            }
            state.counters[std::string(name) + "_redraw_ms"] = Median(t);
        }
        // One full-screen blend on the same renderer, for scale.
        SDL_Renderer* sdl = s.renderer->Sdl();
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(surface, nullptr, 0x80406080);
        SDL_Texture* tex = SDL_CreateTextureFromSurface(sdl, surface);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        std::vector<double> t;
        for (int i = 0; i < 15; ++i) {
            auto t0 = Clock::now();
            SDL_RenderCopy(sdl, tex, nullptr, nullptr);
            SDL_RenderFlush(sdl);
            t.push_back(Ms(t0, Clock::now()));
        }
        SDL_DestroyTexture(tex);
        SDL_FreeSurface(surface);
        state.counters["one_blend_ms"] = Median(t);
        s.renderer->RequestRedraw();
        s.Step();
    }
}

void Memory(benchmark::State& state) {
    for (auto _ : state) {
        state.counters["before_rss_mb"] = ProcMb("VmRSS:");
        Session s;
        state.counters["start_rss_mb"] = ProcMb("VmRSS:");
        MemoryBreakdown(state, "start");
        state.counters["start_rasters_mb"] = KeptMb();
        auto framings = s.Framings();
        double kept = 0;
        for (int round = 0; round < 2; ++round)
            for (auto f : framings) {
                s.Select(f);
                s.Settle();
                kept = std::max(kept, KeptMb());
            }
        state.counters["peak_rss_mb"] = ProcMb("VmHWM:");
        state.counters["rss_mb"] = ProcMb("VmRSS:");
        state.counters["rasters_max_mb"] = kept;
        state.counters["rasters_mb"] = KeptMb();
        MemoryBreakdown(state, "end");
#ifndef RASTER_BENCH_BASELINE
        state.counters["budget_mb"] = ImageSource::Budget() / 1048576.0;
#endif
    }
}

void LongSession(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Session s;
        auto framings = s.Framings();
        int frame = 0;
        double afterFirstRound = 0, peakAfter = 0;
        size_t f = 0;
        while (frame < frames) {
            s.Select(framings[f % framings.size()]);
            frame += static_cast<int>(s.Settle().size());
            PressAnItem(s);
            frame += static_cast<int>(s.Settle().size());
            // Idle frames between presses, as a player looks.
            for (int i = 0; i < 40; ++i, ++frame) s.engine->Step();
            ++f;
            if (f == framings.size()) afterFirstRound = ProcMb("VmRSS:");
            if (f > framings.size()) peakAfter = std::max(peakAfter, ProcMb("VmRSS:"));
        }
        state.counters["frames"] = frame;
        state.counters["rss_after_first_round_mb"] = afterFirstRound;
        state.counters["rss_max_later_mb"] = peakAfter;
        state.counters["rss_end_mb"] = ProcMb("VmRSS:");
    }
}

#ifndef RASTER_BENCH_BASELINE
void ColourPress(benchmark::State& state) {
    for (auto _ : state) {
        Session s;
        std::pair<int, int> tops{-1, -1};
        for (auto f : s.Framings()) {
            if (s.d->viewedItemGroupListIndex != f.first) {
                s.d->ViewItemGroupList(f.first);
                s.CloseAds();
            }
            if (s.d->viewedItemGroups[f.second]->Object().Name() == "Tops") tops = f;
        }
        if (tops.first < 0) return state.SkipWithError("no Tops group");
        s.Select(tops);
        s.Settle();
        std::vector<double> itemFirst, itemSharp;
        for (int i = 0; i < 3; ++i) {
            auto [first, sharp] = PressAnItem(s);
            itemFirst.push_back(first);
            itemSharp.push_back(sharp);
            s.Settle();
        }
        for (size_t k = 0; k < s.d->itemsInSelectedGroup.size(); ++k)
            if (Item* item = s.d->itemsInSelectedGroup[k].Get();
                item->Object().Name() == "TeeStripes" && !s.d->HasItemTemplateEquipped(item))
                s.d->OnItemBtnPressed(s.d->btnItems[k].Get());
        s.Settle();
        std::vector<double> firsts[2], sharps[2];
        for (int round = 0; round < 2; ++round)
            for (int k : {1, 2, 3, 0}) {
                platform::SceneObject* swatch = s.engine->FindByPath(
                    "/Canvas/SafeArea/ColourStrip/Swatches/ColourSwatch" + std::to_string(k));
                if (!swatch) return state.SkipWithError("no colour strip");
                auto t0 = Clock::now();
                s.d->OnColourSwatchPressed(swatch);
                s.engine->Step();
                firsts[round].push_back(Ms(t0, Clock::now()));
                for (int i = 0; i < 2000 && !s.Sharp(); ++i) s.engine->Step();
                sharps[round].push_back(Ms(t0, Clock::now()));
                s.Settle();
            }
        state.counters["item_first_ms"] = Median(itemFirst);
        state.counters["item_sharp_ms"] = Median(itemSharp);
        state.counters["colour_new_first_ms"] = Median(firsts[0]);
        state.counters["colour_new_sharp_ms"] = Median(sharps[0]);
        state.counters["colour_again_first_ms"] = Median(firsts[1]);
        state.counters["colour_again_sharp_ms"] = Median(sharps[1]);
    }
}
#endif

}  // namespace

BENCHMARK(Glides)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ItemPress)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ForcedRedraw)->Unit(benchmark::kMillisecond)->Iterations(1);
#ifndef RASTER_BENCH_BASELINE
BENCHMARK(ColourPress)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif
BENCHMARK(Memory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LongSession)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    app::RegisterAllComponents();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
