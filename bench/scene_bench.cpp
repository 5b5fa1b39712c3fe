// Scene loading and copying: a 5,000-object scene file, and a 50-object template copied 1,000
// times (as pooled buttons and displayed items are).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"

using namespace platform;

namespace {

// Payload for both benchmarks: a string, a float, a colour and a reference to another object, so
// loading and copying deal with more than plain numbers. The names given in Describe are the keys
// that Object writes under "fields", so the two must change together.
class Tagged : public Component {
    PLATFORM_COMPONENT(Tagged, Component)
    static void Describe(FieldTable<Tagged>& t) {
        t.Field("label", &Tagged::label);
        t.Field("weight", &Tagged::weight);
        t.Field("tint", &Tagged::tint);
        t.Field("buddy", &Tagged::buddy);
    }
    std::string label;
    float weight = 0;
    Color tint;
    Ref<SceneObject> buddy;
};

// Builds one object and, by calling itself with children = 0, one level below it. Object(3, 9, "")
// has a null buddy, and its children Object0 to Object8 get the buddy "/Object3". Child names
// repeat under every root, so the path starts from the root's name.
nlohmann::json Object(int i, int children, const std::string& parentPath) {
    nlohmann::json o;
    o["name"] = "Object" + std::to_string(i);
    o["position"] = {i * 0.01, 1.0};
    o["components"] = nlohmann::json::array(
        {{{"component", "Tagged"},
          {"fields",
           {{"label", "item"},
            {"weight", 1.5},
            {"tint", "#ff8040ff"},
            {"buddy", parentPath.empty() ? nullptr : nlohmann::json(parentPath)}}}}});
    if (children > 0) {
        std::string path = parentPath + "/" + o["name"].get<std::string>();
        for (int c = 0; c < children; ++c) o["children"].push_back(Object(c, 0, path));
    }
    return o;
}

std::string WriteScene(int roots, int childrenEach) {
    nlohmann::json doc;
    doc["objects"] = nlohmann::json::array();
    for (int i = 0; i < roots; ++i) doc["objects"].push_back(Object(i, childrenEach, ""));
    std::string path = (std::filesystem::temp_directory_path() / "bench_scene.json").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // caller loads it.
    std::ofstream(path) << doc.dump();
    return path;
}

void LoadScene5000(benchmark::State& state) {
    RegisterComponent<Tagged>();
    std::string path = WriteScene(500, 9);  // 500 roots with 9 children each: 5,000 objects
    for (auto _ : state) {
        // Built and destroyed inside the loop, so engine setup and teardown count towards the
        // time.
        Engine e;
        auto r = e.LoadScene(path);
        if (!r.ok()) state.SkipWithError("scene did not load");
        benchmark::DoNotOptimize(e.Roots().size());
    }
    // Must match the WriteScene arguments: 500 * (1 + 9).
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(LoadScene5000)->Unit(benchmark::kMillisecond);

void CopyTemplate50Times1000(benchmark::State& state) {
    RegisterComponent<Tagged>();
    std::unique_ptr<Engine> engine;
    for (auto _ : state) {
        state.PauseTiming();
        engine.reset();  // the previous round's teardown is not timed
        engine = std::make_unique<Engine>();
        Engine& e = *engine;
        SceneObject* tpl = e.CreateTemplate("Tpl");
        tpl->AddComponent<Tagged>();
        // 49 parts plus the root make 50 objects; each part's buddy points back into the template.
        for (int i = 0; i < 49; ++i) {
            SceneObject* c = e.CreateTemplate("Part" + std::to_string(i));
            c->SetParent(tpl);
            c->AddComponent<Tagged>()->buddy = Ref<SceneObject>(tpl);
        }
        state.ResumeTiming();
        for (int n = 0; n < 1000; ++n) benchmark::DoNotOptimize(e.Instantiate(*tpl));
    }
    // Counts copies, not objects: one round makes 1,000 items but 50,000 objects.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(CopyTemplate50Times1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
