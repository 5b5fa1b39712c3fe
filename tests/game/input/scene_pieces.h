#pragma once
// JSON pieces of the UI and decorator scenes that the input and screen fixtures build alike, so
// a change to the decorator's fields or the canvas layout is made once for all of them.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace scene_pieces {

using nlohmann::json;
using platform::Vec2;
using platform::Vec3;

// The decorator's panels: a group row and an item list, each a scroll view whose content holds
// a hidden template button.
inline const char* kGroupStub = "/Canvas/GroupsView/Content/GroupStub";
inline const char* kItemStub = "/Canvas/ItemsView/Content/ItemStub";

// A rectangle hanging from its parent's bottom-left corner: `at` is its own bottom-left corner
// in the parent's units.
inline json Rect(Vec2 at, Vec2 size) {
    return {{"component", "UiRect"},
            {"fields",
             {{"anchorMin", {0, 0}},
              {"anchorMax", {0, 0}},
              {"pivot", {0, 0}},
              {"anchoredPosition", {at.x, at.y}},
              {"size", {size.x, size.y}}}}};
}

// A UI object placed by Rect, with `components` after the rectangle.
inline json UiBox(const std::string& name, Vec2 at, Vec2 size, json components = json::array(),
                  json children = json::array()) {
    components.insert(components.begin(), Rect(at, size));
    json o = {{"name", name}, {"components", components}};
    if (!children.empty()) o["children"] = children;
    return o;
}

inline json Image(bool hitTestable = true) {
    return {{"component", "UiImage"}, {"fields", {{"hitTestable", hitTestable}}}};
}

// A press binding that calls the decorator on "/Main Camera".
inline json Binding(const std::string& method, const json& argument = nullptr) {
    return {{"target", {{"object", "/Main Camera"}, {"component", "SlotDecorator"}}},
            {"method", method},
            {"argument", argument}};
}

// A button with an image; `bindings` may be empty (listeners added in code).
inline json Button(const std::string& name, Vec2 at, Vec2 size, json bindings = json::array(),
                   json children = json::array()) {
    return UiBox(name, at, size,
                 {Image(), {{"component", "UiButton"}, {"fields", {{"onPress", bindings}}}}},
                 children);
}

// A scroll view along one axis whose content is a stack holding `stub`; a horizontal content
// runs from the left edge, a vertical one hangs from the top.
inline json ScrollView(const std::string& name, Vec2 at, Vec2 size, bool horizontal,
                       const json& stub) {
    json rect = horizontal
                    ? json{{"anchorMin", {0, 0}}, {"anchorMax", {0, 1}}, {"pivot", {0, 0.5}}}
                    : json{{"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 1}}};
    rect["size"] = {0, 0};
    json stack =
        horizontal ? json{{"axis", "Horizontal"}, {"fitWidth", true}} : json{{"fitHeight", true}};
    json content = {{"name", "Content"},
                    {"components",
                     {{{"component", "UiRect"}, {"fields", rect}},
                      {{"component", "UiStackLayout"}, {"fields", stack}}}},
                    {"children", {stub}}};
    return UiBox(name, at, size,
                 {Image(),
                  {{"component", "UiScrollView"},
                   {"fields",
                    {{"content", "/Canvas/" + name + "/Content"},
                     {"horizontal", horizontal},
                     {"vertical", !horizontal}}}}},
                 {content});
}

inline json EventSystem(const std::string& name = "Events") {
    return {{"name", name}, {"components", {{{"component", "UiEvents"}}}}};
}

// An ad manager with the identifiers of the stated forms.
inline json AdManagerObject(bool removeAds) {
    return {{"name", "Ads"},
            {"components",
             {{{"component", "AdManager"},
               {"fields",
                {{"bannerAdUnitId", "bnr0000000000001"},
                 {"interstitialAdUnitId", "int0000000000001"},
                 {"rewardedAdUnitId", "rwd0000000000001"},
                 {"vantorAppKey", "a1b2c3d4e"},
                 {"_isRemoveAds", removeAds}}}}}}};
}

inline json Scene(json objects, json templates = json::array()) {
    return {{"objects", objects}, {"templates", templates}};
}

// "template:/<name>" for each name, as item and default lists refer to templates.
inline json TemplateRefs(const std::vector<std::string>& names) {
    json out = json::array();
    for (const std::string& n : names) out.push_back("template:/" + n);
    return out;
}

// The decorator's fields for the panels above, its defaults and essential slots, and no pages
// yet: the fixtures add pages and their own extras.
inline json DecoratorFields(const std::vector<std::string>& defaults,
                            const std::vector<std::string>& essential) {
    return {{"slotsThatCantBeEmpty", essential},
            {"itemsEquippedByDefault", TemplateRefs(defaults)},
            {"itemGroupsLists", json::array()},
            {"panelItemGroups", "/Canvas/GroupsView/Content"},
            {"btnStubItemGroup", kGroupStub},
            {"panelItems", "/Canvas/ItemsView/Content"},
            {"btnStubItem", kItemStub},
            {"scrollRectItemGroups", "/Canvas/GroupsView"},
            {"scrollRectItems", "/Canvas/ItemsView"},
            {"btn_item", "art/btn_item.svg"},
            {"btn_item_equipped", "art/btn_item_equipped.svg"},
            {"btn_item_group", "art/btn_item_group.svg"},
            {"btn_item_group_selected", "art/btn_item_group_selected.svg"}};
}

// "Main Camera": the camera, the gesture source and the decorator, in that order (tests edit
// them by index).
inline json DecoratorCamera(const json& position, const json& orthographicSize,
                            const json& touchScreen, const json& decorator) {
    return {{"name", "Main Camera"},
            {"position", position},
            {"components",
             {{{"component", "Camera"}, {"fields", {{"orthographicSize", orthographicSize}}}},
              touchScreen,
              {{"component", "SlotDecorator"}, {"fields", decorator}}}}};
}

// An item's component; a null `iconColor` leaves it without an icon sprite.
inline json ItemComponent(const std::string& name, const std::vector<std::string>& slots,
                          bool defaultLock, const json& iconColor) {
    json fields = {{"neededSlots", slots}, {"defaultLock", defaultLock}};
    if (!iconColor.is_null()) {
        fields["iconSprite"] = "art/icon_" + name + ".svg";
        fields["iconColor"] = iconColor;
    }
    return {{"component", "Item"}, {"fields", fields}};
}

// A group of item templates, and a page (list) holding such groups as children.
inline json GroupObject(const std::string& name, const std::string& icon,
                        const std::vector<std::string>& items) {
    return {{"name", name},
            {"components",
             {{{"component", "ItemGroup"},
               {"fields", {{"icon", icon}, {"items", TemplateRefs(items)}}}}}}};
}
inline json PageObject(const std::string& name, const std::string& icon, const json& groupPaths,
                       const json& groups) {
    return {
        {"name", name},
        {"components",
         {{{"component", "ItemGroupList"}, {"fields", {{"icon", icon}, {"groups", groupPaths}}}}}},
        {"children", groups}};
}

}  // namespace scene_pieces
