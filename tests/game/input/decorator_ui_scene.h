#pragma once
// The decorator as a player meets it, for tests that touch the figure and press its controls:
// "Main Camera" (camera at the origin, 128 screen pixels a world unit, so world (0, 0) is the
// screen's middle) with the gesture source and the decorator; an event system; a canvas with the
// item panel along the bottom (buttons 80 pixels wide, left to right), the group panel above
// it, a reset button, the unequip question and, as a stored template, the unlock popup; and item
// templates whose sprites carry colliders.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/decorator/slot_decorator.h"
#include "game/input/gesture_fixture.h"

namespace gesture_test {

struct SceneItem {
    std::string name;
    std::vector<std::string> slots;
    Vec2 at{0, 0};    // world position of the item's object
    int order = 1;    // sorting order of its sprite
    Vec2 size{1, 1};  // its collider, around the item's position
    bool defaultLock = false;
    // The sprite and collider sit on a grandchild of the item's object, not on a child.
    bool nested = false;
};

struct DecoratorSpec {
    std::vector<SceneItem> items;
    std::vector<std::vector<std::string>> groups;  // one page of groups, by item name
    std::vector<std::string> defaults;
    std::vector<std::string> essential;
    std::optional<bool> removeAds;     // an ad manager in the scene, with this switch
    std::function<void(json&)> tweak;  // last changes to the whole document
};

using scene_pieces::kGroupStub;
using scene_pieces::kItemStub;
inline const char* kQuestion = "/Canvas/Question";

// The unlock popup template with every part it must contain.
inline json UnlockPopupTemplate() {
    json bar = UiBox("LoadingBar", {50, 200}, {300, 40}, {Image(false)},
                     {UiBox("Slider", {0, 0}, {300, 40},
                            {{{"component", "UiSlider"}, {"fields", {{"value", 0.25}}}}})});
    bar["scale"] = 0.5;
    json yes = Button("Button_yes", {40, 40}, {120, 80});
    json no = Button("Button_no", {240, 40}, {120, 80});
    return UiBox("UnlockPopup", {160, 500}, {400, 400}, {Image(), {{"component", "UnlockPopupUI"}}},
                 {yes, no, bar});
}

inline json DecoratorScene(const DecoratorSpec& setup) {
    json itemStub = Button("ItemStub", {0, 0}, {80, 200}, {Binding("OnItemBtnPressed", kItemStub)},
                           {UiBox("Icon", {10, 60}, {60, 60}, {Image(false)}),
                            UiBox("UnlockIcon", {50, 150}, {30, 30}, {Image(false)})});
    itemStub["active"] = false;
    json groupStub =
        Button("GroupStub", {0, 0}, {100, 100}, {Binding("OnItemGroupBtnPressed", kGroupStub)},
               {UiBox("Icon", {10, 10}, {80, 80}, {Image(false)})});
    groupStub["active"] = false;
    json question = UiBox("Question", {160, 900}, {400, 300}, {Image()},
                          {UiBox("Icon", {150, 150}, {100, 100}, {Image(false)}),
                           Button("Yes", {20, 20}, {150, 80}, {Binding("OnUnequipItemAYes")}),
                           Button("No", {230, 20}, {150, 80}, {Binding("OnUnequipItemANo")})});
    json canvas = CanvasObject(
        "Canvas", 1,
        {scene_pieces::ScrollView("ItemsView", {0, 0}, {720, 200}, true, itemStub),
         scene_pieces::ScrollView("GroupsView", {0, 200}, {720, 100}, true, groupStub),
         Button("Reset", {600, 1180}, {100, 100}, {Binding("OnBtnResetPressed")}), question});

    json decorator = scene_pieces::DecoratorFields(setup.defaults, setup.essential);
    decorator["canvas"] = "/Canvas";
    decorator["popupUnequipQ"] = kQuestion;
    decorator["imgItemToUnequip"] = std::string(kQuestion) + "/Icon";
    decorator["popupUnlockTemplate"] = "template:/UnlockPopup";
    if (!setup.groups.empty()) decorator["itemGroupsLists"].push_back("/Pages/P0");

    json groups = json::array(), groupRefs = json::array();
    for (size_t g = 0; g < setup.groups.size(); ++g) {
        const std::string name = "G" + std::to_string(g);
        groupRefs.push_back("/Pages/P0/" + name);
        groups.push_back(scene_pieces::GroupObject(name, "art/icon.svg", setup.groups[g]));
    }
    json objects = {
        scene_pieces::DecoratorCamera(
            {0, 0, -10}, 5,
            {{"component", "TouchScreen"}, {"fields", {{"rootUICanvas", "/Canvas"}}}}, decorator),
        EventSystem(), canvas};
    if (!setup.groups.empty())
        objects.push_back(
            {{"name", "Pages"},
             {"children", {scene_pieces::PageObject("P0", "art/icon.svg", groupRefs, groups)}}});
    if (setup.removeAds) objects.push_back(AdManagerObject(*setup.removeAds));

    json templates = {UnlockPopupTemplate()};
    for (const SceneItem& i : setup.items) {
        json layer = {
            {"name", "Layer"},
            {"components",
             {{{"component", "SpriteRenderer"},
               {"fields", {{"sprite", "art/icon.svg"}, {"sortingOrder", i.order}}}},
              {{"component", "BoxCollider"}, {"fields", {{"size", {i.size.x, i.size.y}}}}}}}};
        json child = i.nested ? json{{"name", "Holder"}, {"children", {layer}}} : layer;
        templates.push_back(
            {{"name", i.name},
             {"position", {i.at.x, i.at.y}},
             {"components",
              {scene_pieces::ItemComponent(i.name, i.slots, i.defaultLock, {1, 0.5, 0, 1})}},
             {"children", {child}}});
    }
    json doc = Scene(objects, templates);
    if (setup.tweak) setup.tweak(doc);
    return doc;
}

// World position to the screen pixel the camera above shows it at.
inline Vec2 ScreenOf(Vec2 world) {
    return {360 + world.x * 128, 640 + world.y * 128};
}

class DecoratorFixture : public GestureFixture {
  protected:
    // Writes the art the scene names and starts it; the decorator has started up on return.
    Quarn::SlotDecorator::SlotDecorator& StartDecorator(
        const DecoratorSpec& setup, std::optional<platform::ads::SimulatorSettings> ads = {},
        double dt = 0.1) {
        for (const char* art : {"art/icon.svg", "art/btn_item.svg", "art/btn_item_equipped.svg",
                                "art/btn_item_group.svg", "art/btn_item_group_selected.svg"})
            WriteArt(art);
        for (const SceneItem& i : setup.items) WriteArt("art/icon_" + i.name + ".svg");
        EXPECT_TRUE(Start(DecoratorScene(setup), ads, dt));
        return D();
    }
    Quarn::SlotDecorator::SlotDecorator& D() {
        return *engine->FindByPath("/Main Camera")
                    ->GetComponent<Quarn::SlotDecorator::SlotDecorator>();
    }
    Quarn::SlotDecorator::Item* T(const std::string& name) {
        platform::SceneObject* o = engine->FindByPath("template:/" + name);
        return o ? o->GetComponent<Quarn::SlotDecorator::Item>() : nullptr;
    }
    // Displayed instances (live copies at the root) of this name.
    int OnScreen(const std::string& name) {
        int n = 0;
        for (platform::SceneObject* o : engine->Roots()) n += o->Name() == name;
        return n;
    }
    // A touch that begins and ends at a world point, one frame each.
    void TouchWorld(Vec2 world) {
        Touch(platform::ReplayKind::TouchBegin, ScreenOf(world));
        Touch(platform::ReplayKind::TouchEnd, ScreenOf(world));
    }
    bool QuestionShowing() { return At(kQuestion)->ActiveSelf(); }
};

}  // namespace gesture_test
