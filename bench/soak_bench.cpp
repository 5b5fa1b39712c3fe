// A long headless session on the main scene at 720x1280: 30,000 frames (SOAK_FRAMES to change)
// of random button presses (items, groups, lists: every group press glides the camera), random
// taps and drags anywhere on the screen, and an interstitial or a rewarded ad every 10 seconds;
// never the exit button, and a run in which the game quits anyway fails.
// What it measures is memory: the resident size after the first frame (the baseline, in the
// same process), sampled every 1,000 frames, at the end, and the peak. A budget that holds keeps
// the samples flat after the first few thousand frames; a leak shows as a steady climb.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/engine_startup.h"
#include "game/ads/ad_manager.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"

namespace {

double ResidentMb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void Soak(benchmark::State& state) {
    const long frames = std::getenv("SOAK_FRAMES") ? std::atol(std::getenv("SOAK_FRAMES")) : 30000;
    platform::Log::SetTerminalEnabled(false);
    app::RegisterAllComponents();
    for (auto _ : state) {
        bench_support::DataFolder data;
        std::string error;
        auto engine = bench_support::StartUp(bench_support::kMainScene, true, data.path, error);
        if (!engine) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto* input = engine->GetModule<platform::Input>();
        const double baseline = ResidentMb();
        std::mt19937 random(20261226);
        std::vector<double> samples;
        long presses = 0, drags = 0, ads = 0;
        for (long frame = 1; frame <= frames; ++frame) {
            // About three inputs a second at 60 frames a second.
            if (random() % 20 == 0) {
                int what = static_cast<int>(random() % 10);
                if (what < 6) {
                    std::vector<std::string> buttons;
                    // Every button but the one that quits the game.
                    for (platform::UiButton* b : engine->FindComponents<platform::UiButton>())
                        if (b->Object().ActiveInHierarchy() && b->Object().Name() != "ExitButton")
                            buttons.push_back(b->Object().Path());
                    if (!buttons.empty()) {
                        platform::ReplayEvent e;
                        e.kind = platform::ReplayKind::ClickObject;
                        e.object = buttons[random() % buttons.size()];
                        input->Push(e);
                        ++presses;
                    }
                } else {
                    // A tap or a drag from one random point to another over a few frames.
                    float x0 = float(random() % 720), y0 = float(random() % 1280);
                    float x1 = float(random() % 720), y1 = float(random() % 1280);
                    // The exit button sits in the top right corner: taps keep out of it.
                    if (x0 >= 590 && y0 <= 130) x0 -= 300;
                    if (x1 >= 590 && y1 <= 130) x1 -= 300;
                    uint64_t at = engine->Time().frameCount + 1;
                    int steps = what < 8 ? 0 : 6;
                    auto push = [&](platform::ReplayKind kind, float x, float y, uint64_t f) {
                        platform::ReplayEvent e;
                        e.kind = kind;
                        e.x = x;
                        e.y = y;
                        e.frame = f;
                        input->Push(e);
                    };
                    push(platform::ReplayKind::MouseDown, x0, y0, at);
                    for (int s = 1; s <= steps; ++s)
                        push(platform::ReplayKind::MouseMove, x0 + (x1 - x0) * s / steps,
                             y0 + (y1 - y0) * s / steps, at + s);
                    push(platform::ReplayKind::MouseUp, steps ? x1 : x0, steps ? y1 : y0,
                         at + steps + 1);
                    ++drags;
                }
            }
            if (frame % 600 == 300) {
                if (auto* manager = AdManager::Instance()) {
                    if (random() % 2)
                        manager->ShowInterstitial();
                    else
                        manager->ShowReward();
                    ++ads;
                }
            }
            engine->Step();
            if (engine->Finished()) {
                state.SkipWithError(("the game quit at frame " + std::to_string(frame)).c_str());
                return;
            }
            if (frame % 1000 == 0) samples.push_back(ResidentMb());
        }
        const double end = ResidentMb();
        state.counters["frames"] = double(frames);
        state.counters["presses"] = double(presses);
        state.counters["taps_drags"] = double(drags);
        state.counters["ads"] = double(ads);
        state.counters["rss_first_frame_MB"] = baseline;
        state.counters["rss_end_MB"] = end;
        state.counters["growth_MB"] = end - baseline;
        state.counters["peak_MB"] = PeakMb();
        std::string trail;
        for (size_t i = 0; i < samples.size(); ++i)
            trail += (i ? " " : "") + std::to_string(static_cast<int>(samples[i] + 0.5));
        state.SetLabel("resident MB every 1000 frames: " + trail);
    }
}

}  // namespace

BENCHMARK(Soak)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
