// UI costs on the headless 720x1280 software renderer, through the engine's whole frame:
//   UiFrameUnchanged      200 buttons (sprite and label) in two scroll views, nothing changed:
//                         the UI is neither laid out nor drawn again
//   UiFrameColourChanged  the same with one button's colour changed each frame: a layout and
//                         a full redraw (the buttons outside the viewports are culled)
//   UiHitTest             the event system's hit test through the canvas at a list button
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

namespace {

using namespace platform;

// Builds the JSON for one scroll view and its buttons, with no trailing comma so that the caller
// can join columns. The name goes in unescaped and also forms the content path
// "/Canvas/<name>/Content", so it must be plain text, and the column must sit directly under an
// object named Canvas.
std::string Column(const std::string& name, float x, int buttons) {
    std::string items;
    for (int i = 0; i < buttons; ++i) {
        std::string n = name + "_" + std::to_string(i);
        // The comma goes before every item but the first, so the list is valid JSON for any count,
        // zero included.
        items += std::string(i ? ", " : "") + R"({"name": ")" + n + R"(", "components": [
            {"component": "UiRect", "fields": {"size": [300, 80]}},
            {"component": "UiImage", "fields": {"sprite": "art/button.svg"}},
            {"component": "UiButton"}], "children": [
            {"name": "Label", "components": [
              {"component": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-20, 0]}},
              {"component": "UiText", "fields": {"text": ")" +
                 n + R"(", "fontSize": 28, "alignment": "Left", "hitTestable": false}}]}]})";
    }
    // The viewport is 340 by 1000 while the content grows with its buttons: 100 of them take 10 +
    // 100 * 80 + 99 * 10 = 9000 units, so about a ninth of a column shows at once.
    return R"({"name": ")" + name + R"(", "components": [
        {"component": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                           "anchoredPosition": [)" +
           std::to_string(x) + R"(, 100], "size": [340, 1000]}},
        {"component": "UiImage", "fields": {"color": "#303848"}},
        {"component": "UiScrollView", "fields": {"content": "/Canvas/)" +
           name + R"(/Content", "horizontal": false}}], "children": [
        {"name": "Content", "components": [
          {"component": "UiRect", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [0, 0]}},
          {"component": "UiStackLayout", "fields": {"spacing": 10, "paddingLeft": 20, "paddingTop": 10,
                                                    "fitHeight": true}}],
         "children": [)" +
           items + "]}]}";
}

// Owns a temporary content folder and a running engine loaded from it. Each benchmark builds its
// own before its timed loop, so the set-up cost stays out of the figures.
class UiScene {
  public:
    UiScene() {
        Log::SetTerminalEnabled(false);
        // The scene file names its components as text, so both sets are registered before
        // LoadScene runs.
        RegisterRenderComponents();
        RegisterUiComponents();
        // mkdtemp writes the chosen name over the X's, so this must be a writable array, and dir_
        // is taken from it only afterwards.
        char pattern[] = "/tmp/ui_bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        dir_ = pattern;
        std::filesystem::create_directories(dir_ + "/art");
        std::ofstream(dir_ + "/art/button.svg")
            << "<svg xmlns='http://www.w3.org/2000/svg' width='240' height='80'><rect x='2' y='2' "
               "width='236' height='76' rx='18' fill='#6fcf97' stroke='#219653' "
               "stroke-width='4'/></svg>";
        // The stream is a temporary that closes at the end of the statement, so the whole file is
        // on disk before LoadScene opens it.
        std::ofstream(dir_ + "/scene.json")
            << R"({"objects": [{"name": "Events", "components": [{"component": "UiEvents"}]},
                 {"name": "Canvas", "components": [{"component": "Canvas"}, {"component": "UiHitTester"}],
                  "children": [)" +
                   Column("Left", 10, 100) + ", " + Column("Right", 370, 100) + "]}]}";
        EngineConfig cfg;
        cfg.contentDir = dir_;
        cfg.fixedDeltaTime = 1.0 / 60;
        engine_ = std::make_unique<Engine>(cfg);
        engine_->AddModule(std::make_unique<Input>(*engine_));
        RendererConfig rc;
        auto made = Renderer::Create(*engine_, rc);
        const std::string error = made.error();
        auto r = made ? std::move(made).value() : nullptr;
        if (!r) std::abort();
        // The engine takes ownership here; the pointer kept is for reading the draw count and is
        // valid only while engine_ lives.
        renderer_ = static_cast<Renderer*>(engine_->AddModule(std::move(r)));
        if (!engine_->LoadScene(dir_ + "/scene.json").ok()) std::abort();
        // These steps let the first layout and drawing happen before a benchmark takes its
        // starting count; UiFrameUnchanged fails if a later step still draws.
        for (int i = 0; i < 3; ++i) engine_->Step();
    }
    ~UiScene() {
        // The engine goes first, while its content folder still exists; left to member
        // destruction, it would outlive the folder.
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }
    Engine& Get() { return *engine_; }
    Renderer& Drawing() { return *renderer_; }

  private:
    std::string dir_;
    std::unique_ptr<Engine> engine_;
    Renderer* renderer_ = nullptr;
};

void UiFrameUnchanged(benchmark::State& state) {
    UiScene scene;
    uint64_t drawn = scene.Drawing().FramesDrawn();
    for (auto _ : state) scene.Get().Step();
    // A single drawn frame would mean the loop timed something other than idle steps, so the run
    // is reported as an error.
    if (scene.Drawing().FramesDrawn() != drawn) state.SkipWithError("an unchanged frame was drawn");
}
BENCHMARK(UiFrameUnchanged)->Unit(benchmark::kMicrosecond);

void UiFrameColourChanged(benchmark::State& state) {
    UiScene scene;
    // Left_3 starts 10 + 3 * 90 = 280 units below the content's top, inside the 1000-unit
    // viewport, so its change is not culled. The path must match the names Column makes.
    auto* image = scene.Get().FindByPath("/Canvas/Left/Content/Left_3")->GetComponent<UiImage>();
    bool red = false;
    uint64_t drawn = scene.Drawing().FramesDrawn();
    for (auto _ : state) {
        // Flipping first gives every step a colour different from the previous iteration's, so no
        // iteration sets the same value twice.
        red = !red;
        image->SetColor(red ? Color{1, 0.5f, 0.5f, 1} : Color{1, 1, 1, 1});
        scene.Get().Step();
    }
    // Compare this with the iteration count to see whether each colour change led to a drawn
    // frame.
    state.counters["redraws"] = static_cast<double>(scene.Drawing().FramesDrawn() - drawn);
}
BENCHMARK(UiFrameColourChanged)->Unit(benchmark::kMillisecond);

void UiHitTest(benchmark::State& state) {
    UiScene scene;
    UiEvents* events = UiEvents::Current(scene.Get());
    PointerEventRecord record(events);
    // In scene units the left column's buttons span x from 10 + 20 = 30 to 330, so 200 lies well
    // inside them.
    record.position = {200, 1000};
    std::vector<UiHit> hits;
    for (auto _ : state) {
        events->HitTestAll(record, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    // An empty result would mean the point missed the list and the timing covers only a miss.
    if (hits.empty()) state.SkipWithError("the hit test found nothing");
}
BENCHMARK(UiHitTest);

}  // namespace

BENCHMARK_MAIN();
