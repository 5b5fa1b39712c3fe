// The decorator screen's costs on the software renderer at 720x1280, with the whole shipped
// catalogue (every item, group and list of content/catalogue/manifest.json, the default outfit
// on): an item press through the mouse and the event system to the redrawn frame, including
// the save file writes of the equip; and a group press (item panel refill and camera jump) to
// its redrawn frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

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
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

using namespace Quarn::SlotDecorator;
using nlohmann::json;
// An engine the game's lookups find (singletons, sound switches), as the program binds its own.
struct Engine : platform::Engine {
    explicit Engine(const platform::EngineConfig& config) : platform::Engine(config) {
        // The binding takes the engine itself, so it is made in the constructor's body, once the
        // base engine is complete.
        binding.emplace(*this);
    }
    // Held as a member of the derived struct, so it is destroyed before the base engine it was
    // made from.
    std::optional<Velmora::GameEngineBinding> binding;
};
using platform::SceneObject;
namespace fs = std::filesystem;

namespace {

const std::string kContent = std::string(DRESSUP_SOURCE_DIR) + "/content";

// Both anchors and the pivot are zero, so x and y place the rectangle's own (0, 0) corner relative
// to the parent's. The two strips rely on this to stay apart: items take y 20 to 180, groups 190
// to 300.
json Rect(float x, float y, float w, float h) {
    return {{"component", "UiRect"},
            {"fields",
             {{"anchorMin", {0, 0}},
              {"anchorMax", {0, 0}},
              {"pivot", {0, 0}},
              {"anchoredPosition", {x, y}},
              {"size", {w, h}}}}};
}

// Icons and lock marks pass false for hitTestable: they lie over a button and must not take the
// press meant for it.
json Image(const std::string& sprite, bool hitTestable = true) {
    return {{"component", "UiImage"},
            {"fields", {{"sprite", sprite}, {"hitTestable", hitTestable}}}};
}

// A horizontal strip of pooled buttons: a scroll view whose content holds the hidden template.
json Strip(const std::string& name, float y, float h, const std::string& method, float button,
           bool lockMark) {
    // The decorator's stub and panel fields in BuildScene spell out the same paths, so a renamed
    // Content or Stub has to change there too.
    const std::string stubPath = "/Canvas/" + name + "/Content/Stub";
    // The outer braces make an array holding one child, which lets the lock mark be appended
    // below. The icon leaves 10 free on each side: on a 140 button it spans 10 to 130.
    json stubChildren = {
        {{"name", "Icon"},
         {"components",
          {Rect(10, 10, button - 20, button - 20), Image("art/ui/btn_item.svg", false)}}}};
    // The mark sits near the corner away from the origin: on a 140 button it spans 100 to 136 both
    // ways, 4 short of the edges.
    if (lockMark)
        stubChildren.push_back(
            {{"name", "UnlockIcon"},
             {"components",
              {Rect(button - 40, button - 40, 36, 36), Image("art/ui/lock.svg", false)}}});
    // The press handler is bound by text alone: object path, component name and method name must
    // match the camera object in BuildScene and a method of the decorator.
    json stub = {{"name", "Stub"},
                 {"active", false},
                 {"components",
                  {Rect(0, 0, button, button),
                   Image("art/ui/btn_item.svg"),
                   {{"component", "UiButton"},
                    {"fields",
                     {{"onPress",
                       {{{"target", {{"object", "/Main Camera"}, {"component", "SlotDecorator"}}},
                         {"method", method},
                         {"argument", stubPath}}}}}}}}},
                 {"children", stubChildren}};
    // The vertical anchors run from 0 to 1 with a height of 0, so the content is as tall as its
    // strip. Its width also starts at 0 and is left to fitWidth. With 140 wide buttons and a
    // spacing of 10, neighbours start 150 apart.
    json content = {
        {"name", "Content"},
        {"components",
         {{{"component", "UiRect"},
           {"fields",
            {{"anchorMin", {0, 0}}, {"anchorMax", {0, 1}}, {"pivot", {0, 0.5}}, {"size", {0, 0}}}}},
          {{"component", "UiStackLayout"},
           {"fields",
            {{"axis", "Horizontal"}, {"fitWidth", true}, {"spacing", 10}, {"paddingLeft", 10}}}}}},
        {"children", {stub}}};
    return {{"name", name},
            {"components",
             {Rect(0, y, 720, h),
              Image("art/ui/panel_items.svg"),
              {{"component", "UiScrollView"},
               {"fields",
                {{"content", "/Canvas/" + name + "/Content"},
                 {"horizontal", true},
                 {"vertical", false}}}}}},
            {"children", {content}}};
}

// The scene: the manifest's catalogue as pages, groups with their framing markers and item
// templates with one sprite renderer per layer, under a camera carrying the decorator.
std::string BuildScene() {
    std::ifstream in(kContent + "/catalogue/manifest.json");
    // With exceptions off, a missing or malformed file gives a discarded value, which is no
    // object. The empty string returned then tells Screen to give up. The fields read further down
    // are not checked, so the manifest must have them.
    json manifest = json::parse(in, nullptr, false);
    if (!manifest.is_object()) return {};
    const float ppu = manifest["canvas"]["pixelsPerUnit"].get<float>();

    json pages = json::array(), lists = json::array(), templates = json::array();
    json defaults = json::array();
    int p = 0;
    for (const json& list : manifest["lists"]) {
        // Pages and groups are named by their position, so sibling names cannot clash whatever the
        // manifest calls them. Group numbers start again on each page: the first group of the
        // second list is /Pages/P1/G0.
        const std::string page = "P" + std::to_string(p++);
        json groups = json::array(), children = json::array();
        int g = 0;
        for (const json& group : list["groups"]) {
            const std::string gname = "G" + std::to_string(g++);
            json items = json::array();
            for (const json& item : group["items"]) {
                const std::string name = item["name"];
                // Items are referred to by template name only, without page or group, because all
                // templates go into one flat list. Two items of the same name would therefore
                // share one reference.
                items.push_back("template:/" + name);
                if (item.value("default", false)) defaults.push_back("template:/" + name);
                json layers = json::array();
                for (const json& layer : item["layers"])
                    layers.push_back(
                        {{"name", layer["slot"]},
                         {"components",
                          {{{"component", "SpriteRenderer"},
                            {"fields",
                             {{"sprite", {{"path", layer["svg"]}, {"pixelsPerUnit", ppu}}},
                              {"sortingOrder", layer["sortingOrder"]}}}}}}});
                templates.push_back({{"name", name},
                                     {"components",
                                      {{{"component", "Item"},
                                        {"fields",
                                         {{"neededSlots", item["neededSlots"]},
                                          {"iconSprite", item["icon"]},
                                          {"defaultLock", item.value("defaultLock", false)}}}}}},
                                     {"children", layers}});
            }
            // The marker's camera is disabled, as it only carries a position and an orthographic
            // size for the decorator to take over. Main Camera stays the one enabled camera in the
            // scene.
            const json& framing = group["framing"];
            children.push_back(
                {{"name", gname},
                 {"components",
                  {{{"component", "ItemGroup"},
                    {"fields", {{"icon", group["icon"]}, {"items", items}}}}}},
                 {"children",
                  {{{"name", "Framing"},
                    {"position", {framing["center"][0], framing["center"][1], -10}},
                    {"components",
                     {{{"component", "Camera"},
                       {"enabled", false},
                       {"fields", {{"orthographicSize", framing["orthographicSize"]}}}}}}}}}});
            // This path has to repeat the names given to the page and group objects, since the
            // list finds its groups through it.
            groups.push_back("/Pages/" + page + "/" + gname);
        }
        // Lists keep the manifest's order, which is what makes the list and group numbers in the
        // benchmark arguments meaningful.
        lists.push_back("/Pages/" + page);
        pages.push_back({{"name", page},
                         {"components",
                          {{{"component", "ItemGroupList"},
                            {"fields", {{"icon", list["icon"]}, {"groups", groups}}}}}},
                         {"children", children}});
    }

    // Object references are plain paths into the scene built below. The transition time of 0
    // spares the camera a glide over several frames, so the redraw after a press already shows the
    // final framing.
    json decorator = {{"itemGroupsLists", lists},
                      {"itemsEquippedByDefault", defaults},
                      {"slotsThatCantBeEmpty", manifest["slotsThatCantBeEmpty"]},
                      {"panelItemGroups", "/Canvas/Groups/Content"},
                      {"btnStubItemGroup", "/Canvas/Groups/Content/Stub"},
                      {"panelItems", "/Canvas/Items/Content"},
                      {"btnStubItem", "/Canvas/Items/Content/Stub"},
                      {"scrollRectItemGroups", "/Canvas/Groups"},
                      {"scrollRectItems", "/Canvas/Items"},
                      {"btn_item", "art/ui/btn_item.svg"},
                      {"btn_item_equipped", "art/ui/btn_item_equipped.svg"},
                      {"btn_item_group", "art/ui/btn_group.svg"},
                      {"btn_item_group_selected", "art/ui/btn_group_selected.svg"},
                      {"cameraTransitionDurationSec", 0}};
    json doc = {{"objects",
                 {{{"name", "Main Camera"},
                   {"position", {0, 0, -10}},
                   {"components",
                    {{{"component", "Camera"},
                      {"fields", {{"orthographicSize", 6.4}, {"backgroundColor", "#dfe8f5"}}}},
                     {{"component", "TouchScreen"}},
                     {{"component", "SlotDecorator"}, {"fields", decorator}}}}},
                  {{"name", "Events"}, {"components", {{{"component", "UiEvents"}}}}},
                  {{"name", "Canvas"},
                   {"components", {{{"component", "Canvas"}}, {{"component", "UiHitTester"}}}},
                   {"children",
                    {Strip("Groups", 190, 110, "OnItemGroupBtnPressed", 90, false),
                     Strip("Items", 20, 160, "OnItemBtnPressed", 140, true)}}},
                  {{"name", "Pages"}, {"children", pages}},
                  // Ads removed: no banner or interstitial covers the panels while the loop runs.
                  {{"name", "Ads"},
                   {"components",
                    {{{"component", "AdManager"},
                      {"fields",
                       {{"bannerAdUnitId", "bnr0000000000001"},
                        {"interstitialAdUnitId", "int0000000000001"},
                        {"rewardedAdUnitId", "rwd0000000000001"},
                        {"vantorAppKey", "a1b2c3d4e"},
                        {"_isRemoveAds", true}}}}}}}}},
                {"templates", templates}};
    return doc.dump();
}

// Owns a temporary folder and an engine running the built scene in it. Construction can stop at
// several points, and each of them leaves the decorator null, so callers must check Ready before
// using anything else.
class Screen {
  public:
    Screen() {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char pattern[] = "/tmp/screen_bench-XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir_ = pattern;
        const std::string scene = BuildScene();
        if (scene.empty()) return;
        // The stream is a temporary, closed at the end of this statement, so the whole scene is on
        // disk before LoadScene reads it.
        std::ofstream(dir_ + "/scene.json") << scene;
        platform::EngineConfig config;
        config.contentDir = kContent;
        config.dataDir = dir_;
        config.fixedDeltaTime = 1.0 / 60;
        engine_ = std::make_unique<Engine>(config);
        // The engine takes ownership of the module; the pointer kept here is only for pushing
        // events.
        input_ = static_cast<platform::Input*>(
            engine_->AddModule(std::make_unique<platform::Input>(*engine_)));
        platform::RendererConfig rc;  // headless, 720x1280
        auto made = platform::Renderer::Create(*engine_, rc);
        const std::string error = made.error();
        auto renderer = made ? std::move(made).value() : nullptr;
        if (!renderer) return;
        renderer_ = static_cast<platform::Renderer*>(engine_->AddModule(std::move(renderer)));
        if (!engine_->LoadScene(dir_ + "/scene.json").ok()) return;
        decorator_ = engine_->FindComponent<SlotDecorator>();
        // Runs the first frames here, so that their one-off work stays out of the timed loops.
        for (int i = 0; i < 3; ++i) engine_->Step();
    }
    ~Screen() {
        // The engine goes first because the folder is its data folder. Left to the members' own
        // destruction, it would outlive the files removed on the next line.
        engine_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    bool Ready() const { return decorator_ != nullptr; }
    SlotDecorator& Decorator() { return *decorator_; }
    Engine& Get() { return *engine_; }
    platform::Renderer& Drawing() { return *renderer_; }
    std::string SaveFile() const { return dir_ + "/" + SlotDecorator::SaveFileName; }

    // Mouse down over the button's middle in one frame, up in the next: the click and its
    // work happen in the second frame, which is then drawn.
    bool Click(SceneObject* button) {
        // A button without a screen rectangle returns false before any event is pushed or any
        // frame is run.
        auto r = engine_->ScreenRectOf(*button);
        if (!r) return false;
        const float x = r->x + r->w / 2, y = r->y + r->h / 2;
        for (auto kind : {platform::ReplayKind::MouseDown, platform::ReplayKind::MouseUp}) {
            platform::ReplayEvent e;
            e.kind = kind;
            e.x = x;
            // The mouse counts y from the opposite edge to the rectangle: on a screen 1280 high, a
            // middle at 100 becomes 1180.
            e.y = static_cast<float>(engine_->Screen().height) - y;
            input_->Push(e);
            // Stepping after each event keeps down and up in separate frames, so one click costs
            // two steps.
            engine_->Step();
        }
        return true;
    }

  private:
    std::string dir_;
    std::unique_ptr<Engine> engine_;
    // These three point at objects that live in the engine and are valid only as long as it is.
    platform::Input* input_ = nullptr;
    platform::Renderer* renderer_ = nullptr;
    SlotDecorator* decorator_ = nullptr;
};

// Has to run before a Screen is made, since the scene names its components by text. The library
// may call a benchmark function several times, so the registrations must bear being repeated.
void Quiet() {
    game::RegisterGameComponents();
    platform::RegisterRenderComponents();
    platform::RegisterUiComponents();
    platform::Log::SetTerminalEnabled(false);
}

// Presses two items of the same group in turn: each press takes the other off (a save) and
// puts itself on (a save), then the frame is drawn again.
void ItemPressToRedrawnFrame(benchmark::State& state) {
    Quiet();
    Screen s;
    if (!s.Ready()) return state.SkipWithError("the scene did not load");
    SlotDecorator& d = s.Decorator();
    // The group given by (list, group) in the manifest's order; its first two items must need
    // the same slots, so that each press displaces the other one.
    const int32_t list = static_cast<int32_t>(state.range(0));
    const size_t group = static_cast<size_t>(state.range(1));
    d.ViewItemGroupList(list);
    // The list index is compared after the call, so a list number that was not accepted ends here
    // instead of timing another list.
    if (d.viewedItemGroupListIndex != list || group >= d.viewedItemGroups.size())
        return state.SkipWithError("no such list or group");
    const ItemGroup* ig = d.viewedItemGroups[group].Get();
    if (!ig || ig->items.size() < 2 || !ig->items[0] || !ig->items[1] ||
        ig->items[0]->neededSlots != ig->items[1]->neededSlots)
        return state.SkipWithError("the group's first two items do not share their slots");
    s.Get().Step();
    // The click selects the group and fills the item buttons, so the button and item pointers
    // below may only be taken after it.
    if (!s.Click(d.btnItemGroups[group].Get()))
        return state.SkipWithError("the group button shows nowhere");
    SceneObject* buttons[2] = {d.btnItems[0].Get(), d.btnItems[1].Get()};
    // Item 1 on and item 0 off, so that every timed press equips (a default may hold either).
    Item* second = d.itemsInSelectedGroup[1].Get();
    // The call toggles, so it must be skipped when the item is already on, or it would take it
    // off.
    if (!d.HasItemTemplateEquipped(second)) d.ToggleItemEquippedState(second);
    for (int i = 0; i < 3; ++i) s.Get().Step();
    // The count runs on from the start of the renderer, so the setup's frames are subtracted
    // later.
    const uint64_t drawnBefore = s.Drawing().FramesDrawn();
    int k = 0;
    for (auto _ : state) {
        if (!s.Click(buttons[k])) return state.SkipWithError("the item button shows nowhere");
        k = 1 - k;
    }
    // After the loop k names the next button, so 1 - k is the last one pressed. After three
    // presses, 0, 1, 0, k is 1 and item 0 must be on.
    if (!d.HasItemTemplateEquipped(d.itemsInSelectedGroup[1 - k].Get()))
        return state.SkipWithError("the last press did not equip its item");
    // A press runs two steps, so a value of 2 means that both were drawn, and 1 that only one was.
    state.counters["frames_drawn_per_press"] =
        static_cast<double>(s.Drawing().FramesDrawn() - drawnBefore) /
        static_cast<double>(state.iterations());
    state.counters["sprites_drawn"] = s.Drawing().SpritesDrawn();
    // This overload throws when the file is missing; the equips before it are what put the save
    // there.
    state.counters["save_bytes"] = static_cast<double>(fs::file_size(s.SaveFile()));
    if (const platform::Camera* camera = s.Get().FindComponent<platform::Camera>())
        state.counters["ortho_size"] = camera->OrthographicSize();
}
// Backgrounds (the whole view), Tops (a 2x close-up) and Makeup (the face, 3.7x).
BENCHMARK(ItemPressToRedrawnFrame)
    ->Args({3, 0})
    ->Args({1, 1})
    ->Args({0, 5})
    ->ArgNames({"list", "group"})
    ->Unit(benchmark::kMillisecond);

// Presses two groups in turn: the item panel is refilled from the pool and the camera jumps to
// the group's framing.
void GroupPressToRedrawnFrame(benchmark::State& state) {
    Quiet();
    Screen s;
    if (!s.Ready()) return state.SkipWithError("the scene did not load");
    SlotDecorator& d = s.Decorator();
    if (d.btnItemGroups.size() < 2) return state.SkipWithError("fewer than two groups");
    SceneObject* buttons[2] = {d.btnItemGroups[0].Get(), d.btnItemGroups[1].Get()};
    // Both groups once, so that their icons and framings have been drawn before timing.
    s.Click(buttons[1]);
    // Ending on group 0 makes the first timed press, on group 1, a real change of group.
    s.Click(buttons[0]);
    // Taken after both groups have been shown, so the pool already covers the larger one and
    // buttons made while timed should read 0.
    const size_t pool = d.btnItems.size();
    int k = 1;
    for (auto _ : state) {
        if (!s.Click(buttons[k])) return state.SkipWithError("the group button shows nowhere");
        k = 1 - k;
    }
    // As above, 1 - k is the last button pressed: after a single press k is 0 and group 1 must be
    // selected.
    if (d.selectedItemGroupIndex != 1 - k)
        return state.SkipWithError("the last press selected nothing");
    state.counters["item_buttons"] = static_cast<double>(d.btnItems.size());
    state.counters["buttons_made_while_timed"] = static_cast<double>(d.btnItems.size() - pool);
}
BENCHMARK(GroupPressToRedrawnFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
