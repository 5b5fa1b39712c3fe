// The dress-up model's costs: an item press that displaces two items (three durable saves)
// against three bare durable writes of the same file; the start-up of a 10,000-item catalogue
// restoring a 222-slot outfit; and a name search over 10,000 templates.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/decorator/slot_decorator.h"
#include "game/framework/game_engine.h"
#include "game/register.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/render/renderer.h"
#include "platform/storage/paths.h"

using namespace Quarn::SlotDecorator;
// An engine the game's lookups find (singletons, sound switches), as the program binds its own.
struct Engine : platform::Engine {
    explicit Engine(const platform::EngineConfig& config) : platform::Engine(config) {
        binding.emplace(*this);
    }
    std::optional<Velmora::GameEngineBinding> binding;
};
namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path root;
    Folder() {
        char pattern[] = "/tmp/dressup_bench-XXXXXX";
        root = mkdtemp(pattern);
        fs::create_directories(root / "content");
        fs::create_directories(root / "data");
    }
    ~Folder() { fs::remove_all(root); }
    std::string Data() const { return (root / "data").string(); }
    std::string SaveFile() const { return Data() + "/" + SlotDecorator::SaveFileName; }
};

void Quiet() {
    game::RegisterGameComponents();
    platform::RegisterRenderComponents();
    platform::Log::SetTerminalEnabled(false);
}

std::unique_ptr<Engine> Load(const Folder& f, const std::string& scenePath) {
    platform::EngineConfig config;
    config.contentDir = (f.root / "content").string();
    config.dataDir = f.Data();
    config.fixedDeltaTime = 0.02;
    auto e = std::make_unique<Engine>(config);
    if (!e->LoadScene(scenePath).ok()) return nullptr;
    return e;
}

nlohmann::json Decorator(const nlohmann::json& defaults, const nlohmann::json& pages) {
    return {{"name", "Main Camera"},
            {"position", {0, 0, -10}},
            {"components",
             {{{"component", "Camera"}},
              {{"component", "TouchScreen"}},
              {{"component", "SlotDecorator"},
               {"fields",
                {{"itemsEquippedByDefault", defaults},
                 {"itemGroupsLists", pages},
                 {"slotsThatCantBeEmpty", {"Skin"}}}}}}}};
}

// "prefix" followed by n (a helper that also keeps g++ 12's -Wrestrict false alarm away).
std::string Numbered(const char* prefix, int n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

nlohmann::json Template(const std::string& name, const nlohmann::json& slots) {
    return {{"name", name},
            {"components", {{{"component", "Item"}, {"fields", {{"neededSlots", slots}}}}}}};
}

// --- an item press with its saves ------------------------------------------------------

// The outfit holds 200 one-slot items besides the two that X displaces, so the file is about
// the size of a well-dressed figure's (about 10 KB).
struct PressScene {
    Folder folder;
    std::unique_ptr<Engine> engine;
    SlotDecorator* d = nullptr;
    Item *x = nullptr, *hat = nullptr, *hair = nullptr;

    PressScene() {
        nlohmann::json doc;
        nlohmann::json items = nlohmann::json::array(), templates = nlohmann::json::array();
        templates.push_back(Template("X", {"Hat", "Hair"}));
        templates.push_back(Template("HatOnly", {"Hat"}));
        templates.push_back(Template("HairOnly", {"Hair"}));
        for (int s = 2; s < 202; ++s) {
            std::string slot(SlotName(static_cast<Slot>(s)));
            templates.push_back(Template("Worn_" + slot, {slot}));
        }
        for (auto& t : templates) items.push_back("template:/" + t["name"].get<std::string>());
        doc["objects"] = {
            Decorator(nlohmann::json::array(), {"/Page"}),
            {{"name", "Page"},
             {"components",
              {{{"component", "ItemGroupList"}, {"fields", {{"groups", {"/Page/Group"}}}}}}},
             {"children",
              {{{"name", "Group"},
                {"components", {{{"component", "ItemGroup"}, {"fields", {{"items", items}}}}}}}}}}};
        doc["templates"] = templates;
        const std::string path = (folder.root / "content/press.json").string();
        std::ofstream(path) << doc.dump();
        engine = Load(folder, path);
        d = engine->FindComponent<SlotDecorator>();
        auto item = [&](const std::string& n) {
            return engine->FindByPath("template:/" + n)->GetComponent<Item>();
        };
        x = item("X"), hat = item("HatOnly"), hair = item("HairOnly");
        for (int s = 2; s < 202; ++s)
            d->EquipItemTemplate(item("Worn_" + std::string(SlotName(static_cast<Slot>(s)))),
                                 false);
        Undo();
    }
    // Back to the outfit before the press, without saving.
    void Undo() {
        d->UnequipItemTemplate(x, false);
        d->EquipItemTemplate(hat, false);
        d->EquipItemTemplate(hair, false);
        d->RefreshSavedPropertiesAndSave();
        engine->Step();  // frees the destroyed copies
    }
};

void ItemPressDisplacingTwo(benchmark::State& state) {
    Quiet();
    PressScene s;
    if (!s.d) return state.SkipWithError("the scene did not load");
    for (auto _ : state) {
        s.d->ToggleItemEquippedState(s.x);
        state.PauseTiming();
        s.Undo();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(s.folder.SaveFile()));
}
BENCHMARK(ItemPressDisplacingTwo)->Unit(benchmark::kMicrosecond);

void ThreeBareDurableWrites(benchmark::State& state) {
    Quiet();
    PressScene s;
    if (!s.d) return state.SkipWithError("the scene did not load");
    s.d->ToggleItemEquippedState(s.x);
    std::string text = platform::ReadWholeFile(s.folder.SaveFile()).value_or("");
    for (auto _ : state)
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(platform::WriteFileAtomically(s.folder.SaveFile(), text));
    state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(ThreeBareDurableWrites)->Unit(benchmark::kMicrosecond);

// The two above, interleaved so that the disk's changing mood falls on both alike: each
// iteration times one press and three bare writes of the file it left; the counters give
// their mean times and the ratio (the goal is at most 1.1).
void PressOverBareWrites(benchmark::State& state) {
    Quiet();
    PressScene s;
    if (!s.d) return state.SkipWithError("the scene did not load");
    using Clock = std::chrono::steady_clock;
    double press = 0, bare = 0;
    std::string text;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.d->ToggleItemEquippedState(s.x);
        auto t1 = Clock::now();
        text = platform::ReadWholeFile(s.folder.SaveFile()).value_or("");
        auto t2 = Clock::now();
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(platform::WriteFileAtomically(s.folder.SaveFile(), text));
        auto t3 = Clock::now();
        press += std::chrono::duration<double, std::micro>(t1 - t0).count();
        bare += std::chrono::duration<double, std::micro>(t3 - t2).count();
        s.Undo();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["press_us"] = press / n;
    state.counters["bare_us"] = bare / n;
    state.counters["ratio"] = bare > 0 ? press / bare : 0;
}
BENCHMARK(PressOverBareWrites)->Unit(benchmark::kMillisecond);

// The text of a record naming all 222 slots, without the write.
void RecordTextOf222Slots(benchmark::State& state) {
    SavedProperties p;
    for (int s = 0; s < kSlotCount; ++s)
        p.equippedItems.emplace_back(std::string(SlotName(static_cast<Slot>(s))),
                                     Numbered("Item_", s));
    for (auto _ : state) {
        platform::save::JsonWriter w;
        benchmark::DoNotOptimize(ToSaveJson(p, w));
        benchmark::DoNotOptimize(w.Text().data());
    }
}
BENCHMARK(RecordTextOf222Slots)->Unit(benchmark::kMicrosecond);

// --- a large catalogue -----------------------------------------------------------------

// 100 pages of 10 groups of 10 items, none with sprites; item i needs slot i mod 222. The save
// file names all 222 slots, each held by an item spread through the catalogue. `nested` stores
// each page's 100 templates as children of one template object instead of 10,000 stored roots.
std::string WriteLargeCatalogue(const Folder& f, bool nested) {
    constexpr int kPages = 100, kGroups = 10, kItems = 10;
    nlohmann::json templates = nlohmann::json::array(), pages = nlohmann::json::array();
    nlohmann::json pageObjects = nlohmann::json::array();
    int n = 0;
    for (int p = 0; p < kPages; ++p) {
        const std::string page = Numbered("P", p);
        const std::string pagePath = std::string("/Pages/").append(page);
        const std::string holder =
            std::string("template:/").append(nested ? Numbered("Shelf", p) + "/" : "");
        nlohmann::json groups = nlohmann::json::array(), groupObjects = nlohmann::json::array();
        nlohmann::json shelf = nlohmann::json::array();
        for (int g = 0; g < kGroups; ++g) {
            const std::string group = Numbered("G", g);
            nlohmann::json items = nlohmann::json::array();
            for (int i = 0; i < kItems; ++i, ++n) {
                const std::string name = Numbered("item_", n);
                (nested ? shelf : templates)
                    .push_back(
                        Template(name, {std::string(SlotName(static_cast<Slot>(n % kSlotCount)))}));
                items.push_back(holder + name);
            }
            groups.push_back(pagePath + "/" + group);
            groupObjects.push_back(
                {{"name", group},
                 {"components", {{{"component", "ItemGroup"}, {"fields", {{"items", items}}}}}}});
        }
        if (nested) templates.push_back({{"name", Numbered("Shelf", p)}, {"children", shelf}});
        pages.push_back(pagePath);
        pageObjects.push_back(
            {{"name", page},
             {"components", {{{"component", "ItemGroupList"}, {"fields", {{"groups", groups}}}}}},
             {"children", groupObjects}});
    }
    nlohmann::json doc;
    doc["objects"] = {Decorator({nested ? "template:/Shelf0/item_36" : "template:/item_36"}, pages),
                      {{"name", "Pages"}, {"children", pageObjects}}};
    doc["templates"] = templates;
    const std::string path = (f.root / "content/large.json").string();
    std::ofstream(path) << doc.dump();

    // Slot s is held by item s + 222 * (s mod 45): every slot, spread over the whole catalogue.
    nlohmann::ordered_json record = {{"musicVolume", 1.0},
                                     {"fxVolume", 1.0},
                                     {"highScore", 0},
                                     {"lives", 0},
                                     {"isRemoveAdsPurchased", false},
                                     {"equippedItems", nlohmann::ordered_json::array()}};
    for (int s = 0; s < kSlotCount; ++s)
        record["equippedItems"].push_back(
            {{"slotName", std::string(SlotName(static_cast<Slot>(s)))},
             {"itemName", Numbered("item_", s + kSlotCount * (s % 45))}});
    std::ofstream(f.SaveFile()) << record.dump();
    return path;
}

// Arg 0: the templates stored flat, arg 1: nested under one template per page.
void StartUpLargeCatalogue(benchmark::State& state) {
    Quiet();
    Folder f;
    const std::string path = WriteLargeCatalogue(f, state.range(0) == 1);
    size_t held = 0;
    for (auto _ : state) {
        // Engine creation, scene load and the decorator's start-up (it runs inside the load).
        std::unique_ptr<Engine> e = Load(f, path);
        state.PauseTiming();
        if (!e) return state.SkipWithError("the scene did not load");
        held = e->FindComponent<SlotDecorator>()->GetAllEquippedItems().size();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["slots_held"] = static_cast<double>(held);
    state.SetLabel(state.range(0) ? "nested templates" : "flat templates");
}
BENCHMARK(StartUpLargeCatalogue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void FindItemByName10000(benchmark::State& state) {
    Quiet();
    Folder f;
    std::unique_ptr<Engine> e = Load(f, WriteLargeCatalogue(f, false));
    if (!e) return state.SkipWithError("the scene did not load");
    SlotDecorator* d = e->FindComponent<SlotDecorator>();
    // The last template, a middle one and a name that is nowhere.
    const std::string names[] = {"item_9999", "item_5000", "nothing"};
    const std::string& name = names[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(d->FindItemByName(name));
    state.SetLabel(name);
}
BENCHMARK(FindItemByName10000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
