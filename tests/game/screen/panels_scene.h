/*
 * Turns a PanelsSetup into the JSON text of a scene, starts the decorator on it and gives tests
 * hands and eyes for the result. Start writes the sprite files, passes the text from PanelsScene
 * to DecoratorTest::Start and then fetches the engine's input. From there Click feeds mouse events
 * and steps the engine, while SpriteOf, Active and ItemPanel read the live buttons back. Start has
 * to come before any click, because `input` is null until then. Node works on the document instead
 * of the live scene, so its place is inside a `tweak`.
 */
#pragma once
// The decorator with its panels: a canvas with a horizontal group panel and a vertical item
// panel (each a scroll view whose content holds a hidden template button), an event system,
// pages of groups (optionally with framing markers) and item templates. Tests change the
// scene through `tweak` before it is written, and press buttons with the mouse, as a player
// would: down and up over the button's middle, one frame each.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/dressup/decorator_scene.h"
#include "game/framework/scene_object_util.h"
#include "game/input/scene_pieces.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

namespace panels_test {

using namespace dressup_test;
using nlohmann::json;
using platform::Vec2;
using platform::Vec3;

struct Framing {
    Vec3 position;
    float size = 5;
    // Switches the "Frame" object itself; the camera component on it is written disabled either
    // way.
    bool active = true;
};

// Brace lists fill this by position: `{{"Free", "Locked"}}` is one group of two items without a
// marker, and `{}` is a group without items.
struct GroupSetup {
    std::vector<std::string> items;
    std::optional<Framing> framing = {};  // a disabled camera on a child "Frame"
};

// The name does three jobs: it names the template, is the entry a group lists in its items, and
// picks the icon file.
struct PanelItem {
    std::string name;
    std::vector<std::string> slots;
    bool defaultLock = false;
    bool icon = true;  // iconSprite art/icon_<name>.svg, tinted half red
};

// `pages[p][g]` becomes the object /Pages/P<p>/G<g>, so a test can work out a path from the two
// indices alone.
struct PanelsSetup {
    std::vector<PanelItem> items;
    std::vector<std::vector<GroupSetup>> pages;
    std::vector<std::string> defaults;
    std::vector<std::string> essential;
    float duration = 0;                // cameraTransitionDurationSec
    // Three states: unset puts no AdManager in the scene, false puts one there with ads on, true
    // one with ads removed.
    std::optional<bool> adsRemoved;    // an AdManager in the scene with this switch
    bool unlockPopup = false;          // canvas and popupUnlockTemplate set, with the template
    std::function<void(json&)> tweak;  // last changes to the whole scene document
};

using scene_pieces::AdManagerObject;
using scene_pieces::Binding;
using scene_pieces::Button;
using scene_pieces::EventSystem;
using scene_pieces::Image;
using scene_pieces::kGroupStub;
using scene_pieces::kItemStub;
using scene_pieces::Scene;
using scene_pieces::ScrollView;
using scene_pieces::UiBox;

// Builds the parts from the inside out: stubs, decorator fields, pages, templates, canvas, then
// the document. Each page path goes into the decorator's list in the same pass that makes the page
// object, so the two cannot drift apart.
inline std::string PanelsScene(const PanelsSetup& setup) {
    json groupStub =
        Button("GroupStub", {0, 0}, {100, 100}, {Binding("OnItemGroupBtnPressed", kGroupStub)},
               {UiBox("Icon", {10, 10}, {80, 80}, {Image(false)})});
    groupStub["active"] = false;
    // The lock mark sits deeper than a direct child: it is found anywhere in the button.
    json itemStub = Button("ItemStub", {0, 0}, {300, 100}, {Binding("OnItemBtnPressed", kItemStub)},
                           {UiBox("Icon", {10, 10}, {80, 80}, {Image(false)}),
                            UiBox("Corner", {250, 50}, {50, 50}, json::array(),
                                  {UiBox("UnlockIcon", {0, 0}, {40, 40}, {Image(false)})})});
    itemStub["active"] = false;

    // Every later key has to be added to this value before `objects` is built below, which takes
    // the fields as they are at that moment.
    json decorator = scene_pieces::DecoratorFields(setup.defaults, setup.essential);
    decorator["cameraTransitionDurationSec"] = setup.duration;

    json pages = json::array();
    for (size_t p = 0; p < setup.pages.size(); ++p) {
        const std::string page = "/Pages/P" + std::to_string(p);
        // push_back on a key that is still null makes it an array. Entries follow page order, so
        // list index 1 is /Pages/P1.
        decorator["itemGroupsLists"].push_back(page);
        json groups = json::array(), children = json::array();
        for (size_t g = 0; g < setup.pages[p].size(); ++g) {
            const GroupSetup& wanted = setup.pages[p][g];
            const std::string name = "G" + std::to_string(g);
            // The path carries the page because group names repeat: P0 and P1 may both hold a G0,
            // and both would use art/group_G0.svg.
            groups.push_back(page + "/" + name);
            json group =
                scene_pieces::GroupObject(name, "art/group_" + name + ".svg", wanted.items);
            if (wanted.framing) {
                const Framing& f = *wanted.framing;
                // The outermost braces make a one-element array, the next pair the object, and the
                // innermost its key-value pairs. Dropping a level would change the JSON type of
                // "children".
                group["children"] = {{{"name", "Frame"},
                                      {"active", f.active},
                                      {"position", {f.position.x, f.position.y, f.position.z}},
                                      {"components",
                                       {{{"component", "Camera"},
                                         {"enabled", false},
                                         {"fields", {{"orthographicSize", f.size}}}}}}}};
            }
            children.push_back(group);
        }
        pages.push_back(
            scene_pieces::PageObject("P" + std::to_string(p), "art/list.svg", groups, children));
    }

    json templates = json::array();
    for (const PanelItem& i : setup.items)
        templates.push_back(
            {{"name", i.name},
             {"components",
              {scene_pieces::ItemComponent(i.name, i.slots, i.defaultLock,
                                           i.icon ? json{1, 0, 0, 0.5} : json())}}});

    // Six group buttons 100 wide overfill the 400-wide strip and ten item buttons 100 high
    // overfill the 600-high list, which gives the scroll tests room to move.
    json canvasChildren = {ScrollView("GroupsView", {0, 1100}, {400, 100}, true, groupStub),
                           ScrollView("ItemsView", {0, 100}, {300, 600}, false, itemStub),
                           Button("ItemsUp", {400, 650}, {80, 80}, {Binding("ScrollUpItemsList")})};
    // One switch button per page, as a scene offers the other lists.
    for (size_t p = 0; p < setup.pages.size(); ++p)
        canvasChildren.push_back(
            Button("Page" + std::to_string(p), {400 + 90 * static_cast<float>(p), 900}, {80, 80},
                   {Binding("ViewItemGroupList", "/Pages/P" + std::to_string(p))}));

    if (setup.unlockPopup) {
        decorator["canvas"] = "/Canvas";
        decorator["popupUnlockTemplate"] = "template:/UnlockPopup";
        json slider = UiBox("Slider", {0, 0}, {300, 20},
                            {{{"component", "UiSlider"}, {"fields", {{"value", 0}}}}});
        // Goes among the templates, not the objects, so no popup is in the scene until the
        // decorator makes one from the `template:` path above.
        templates.push_back(UiBox(
            "UnlockPopup", {60, 400}, {600, 500}, {Image(), {{"component", "UnlockPopupUI"}}},
            {Button("Button_yes", {50, 50}, {200, 100}), Button("Button_no", {350, 50}, {200, 100}),
             UiBox("LoadingBar", {150, 300}, {300, 20}, json::array(), {slider})}));
    }

    // Order matters to tweaks that address by position: objects[1] is the event system, and the
    // camera object's components[2] holds the decorator's fields.
    json objects = {
        scene_pieces::DecoratorCamera({1, 2, -10}, 6.5, {{"component", "TouchScreen"}}, decorator),
        EventSystem(),
        {{"name", "Canvas"},
         {"components",
          {{{"component", "Canvas"}, {"fields", {{"scaleMode", "Constant"}}}},
           {{"component", "UiHitTester"}}}},
         {"children", canvasChildren}},
        {{"name", "Pages"}, {"children", pages}}};
    // Appended last so that the positions above stay the same with or without it.
    if (setup.adsRemoved) objects.push_back(AdManagerObject(*setup.adsRemoved));

    json doc = Scene(objects, templates);
    // Runs once everything is assembled, so a tweak can reach any part. An empty function tests
    // false and is skipped.
    if (setup.tweak) setup.tweak(doc);
    return doc.dump();
}

// The object at a slash path inside a scene document ("Canvas/ItemsView/Content/ItemStub").
inline json& Node(json& doc, const std::string& path) {
    json* list = &doc["objects"];
    json* found = nullptr;
    size_t at = 0;
    // One pass per path segment. For "Canvas/ItemsView" (16 characters) the first pass reads 0 to
    // 6 and moves `at` to 7; the second ends at 16, moves `at` to 17 and leaves the loop.
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(at, end - at);
        // Cleared for each level, so a missing child throws below instead of handing back its
        // parent. Among siblings of the same name the last one wins.
        found = nullptr;
        for (json& o : *list)
            if (o["name"] == name) found = &o;
        if (!found) throw std::runtime_error("no object " + path);
        at = end + 1;
        if (at > path.size()) break;
        // `at` throws when the object has no children, where `[]` would quietly add a null entry
        // to the document.
        list = &found->at("children");
    }
    return *found;
}

class PanelsTest : public DecoratorTest {
  protected:
    void SetUp() override {
        DecoratorTest::SetUp();
        platform::RegisterUiComponents();
        // An ofstream does not create directories, so without this WriteArt would write nothing
        // and raise no error.
        fs::create_directories(root / "content/art");
    }

    // Every sprite the scene may name exists.
    void WriteArt(const PanelsSetup& setup) {
        std::vector<std::string> art = {"btn_item", "btn_item_equipped", "btn_item_group",
                                        "btn_item_group_selected", "list"};
        // Covers G0 to G11. A page with a thirteenth group would name a sprite that has no file.
        for (int g = 0; g < 12; ++g) art.push_back("group_G" + std::to_string(g));
        for (const PanelItem& i : setup.items) art.push_back("icon_" + i.name);
        for (const std::string& a : art)
            std::ofstream(root / "content/art" / (a + ".svg"))
                << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                   "<rect width='10' height='10' fill='#808080'/></svg>";
    }

    // The art has to be on disk before the scene that names it is loaded, and the input can be
    // fetched only from the engine that will run the test.
    SlotDecorator& Start(const PanelsSetup& setup) {
        WriteArt(setup);
        SlotDecorator& d = DecoratorTest::Start(PanelsScene(setup));
        input = &platform::Input::Of(*engine);
        return d;
    }

    // --- the mouse ---
    void Push(platform::ReplayKind kind, Vec2 screen) {
        platform::ReplayEvent e;
        e.kind = kind;
        e.x = screen.x;
        // Screen rectangles count y from the bottom and replay events from the top: on a screen
        // 1000 high, y = 150 is sent as 850.
        e.y = static_cast<float>(engine->Screen().height) - screen.y;
        input->Push(e);
    }
    // Down over the middle of `button`, a frame, up, a frame.
    void Click(SceneObject* button) {
        // A failed ASSERT leaves only Click, not the calling test, which goes on to its next line.
        ASSERT_NE(button, nullptr);
        // Measured once, before the press, so the release lands on the same point even if the
        // first frame moves the button.
        auto r = engine->ScreenRectOf(*button);
        ASSERT_TRUE(r) << button->Path() << " shows nowhere";
        const Vec2 middle{r->x + r->w / 2, r->y + r->h / 2};
        Push(platform::ReplayKind::MouseDown, middle);
        engine->Step();
        Push(platform::ReplayKind::MouseUp, middle);
        engine->Step();
    }
    // An unknown path yields null, which Click reports as a failure.
    void ClickPath(const std::string& path) { Click(engine->FindByPath(path)); }

    // --- what the panels show ---
    static std::string SpriteOf(const SceneObject* o) {
        // No object, no image and no sprite all give "-", so a test can compare without checking
        // for null first.
        auto* image = o ? o->GetComponent<platform::UiImage>() : nullptr;
        return image && image->GetSprite() ? image->GetSprite()->Path() : "-";
    }
    // Null when there are no children, which SpriteOf accepts; `o` itself must not be null.
    static SceneObject* FirstChild(const SceneObject* o) {
        auto c = o->Children();
        return c.empty() ? nullptr : c.front();
    }
    static SceneObject* LockMark(SceneObject* button) {
        return Velmora::SceneObjectUtil::FindSceneObjectByName(button, "UnlockIcon", true);
    }
    // How many buttons of a pool are active.
    static int Active(const std::vector<platform::Ref<SceneObject>>& pool) {
        // Adds 0 or 1 per entry; an empty Ref counts as 0.
        int n = 0;
        for (auto& b : pool) n += b && b->ActiveSelf();
        return n;
    }
    // Per active item button: its background, "!" when its lock mark shows.
    std::vector<std::string> ItemPanel() {
        // Hidden buttons are left out, so an index here equals the pool index only while the
        // active buttons come first, as they do after a fill.
        std::vector<std::string> out;
        for (auto& b : D().btnItems)
            if (b && b->ActiveSelf()) {
                std::string s = SpriteOf(b.Get());
                SceneObject* mark = LockMark(b.Get());
                // "art/btn_item.svg" becomes "btn_item.svg". For "-" rfind gives npos, and npos +
                // 1 is 0, so the text stays whole.
                out.push_back(s.substr(s.rfind('/') + 1) + (mark && mark->ActiveSelf() ? "!" : ""));
            }
        return out;
    }
    std::vector<std::string> ErrorLines() {
        std::vector<std::string> out;
        for (auto& e : log->Entries())
            if (e.level == platform::LogLevel::Error) out.push_back(e.message);
        return out;
    }

    Vec3 CameraPos() { return engine->FindByPath("/Main Camera")->WorldPosition(); }
    float CameraSize() {
        return engine->FindByPath("/Main Camera")
            ->GetComponent<platform::Camera>()
            ->OrthographicSize();
    }

    // Not owned: points into the engine that Start set up.
    platform::Input* input = nullptr;
};

}  // namespace panels_test
