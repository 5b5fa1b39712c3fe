/*
 * Checks how an Item finds its icon, which item a sprite renderer belongs to, and how slot names
 * in scene files are read. The tests write their own scene text instead of using CatalogueScene,
 * because they need nested children, inactive objects or invalid names and no decorator. The first
 * two load it into a local engine, while the last stores the engine in the fixture so that T() can
 * find the loaded template. Sprites are told apart by path.
 */
#include "game/dressup/item.h"

#include <gtest/gtest.h>

#include "game/dressup/decorator_scene.h"
#include "platform/render/sprite_renderer.h"

namespace dressup_test {
namespace {

using platform::Color;
using platform::SpritePtr;
using platform::SpriteRenderer;

class ItemTest : public DecoratorTest {
  protected:
    void SetUp() override {
        DecoratorTest::SetUp();
        fs::create_directories(root / "content/art");
        for (const char* f : {"icon", "a", "b", "c"})
            std::ofstream(root / "content/art" / (std::string(f) + ".svg")) << "<svg/>";
    }
};

// Start() expects a decorator; these scenes have none.
SlotDecorator* NoDecorator(Engine& e) {
    return e.FindComponent<SlotDecorator>();
}

TEST_F(ItemTest, IconComesFromTheFieldElseTheFirstActiveRendererElseStaysPreset) {
    const std::string renderer =
        R"({"component": "SpriteRenderer", "fields": {"sprite": "art/%s.svg", "color": [0.5, 0.5, 0.5, 1]}})";
    // Works on a copy of the renderer text, so the placeholder is still there for the next call.
    auto r = [&](const char* art) {
        std::string s = renderer;
        return s.replace(s.find("%s"), 2, art);
    };
    // WithIcon has both an icon field and a renderer, to show that the field wins. FromTree puts
    // an inactive renderer first, then a nested one, then a shallower one. Bare has just an
    // inactive renderer, so there is nothing to find.
    const std::string scene = std::string(R"([
      {"name": "WithIcon", "components": [{"component": "Item", "fields": {"neededSlots": ["Hat"], "iconSprite": "art/icon.svg", "iconColor": [1, 0, 0, 0.5]}},)") +
                              r("a") + R"(]},
      {"name": "FromTree", "components": [{"component": "Item", "fields": {"neededSlots": ["Hat"]}}], "children": [
        {"name": "Off", "active": false, "components": [)" +
                              r("a") + R"(]},
        {"name": "Layer", "children": [{"name": "Deep", "components": [)" +
                              r("b") + R"(]}]},
        {"name": "Later", "components": [)" +
                              r("c") + R"(]}]},
      {"name": "Bare", "components": [{"component": "Item", "fields": {"neededSlots": ["Hat"]}}], "children": [
        {"name": "Off", "active": false, "components": [)" +
                              r("a") + R"(]}]}
    ])";
    const std::string path = (root / "content/scene.json").string();
    std::ofstream(path) << R"({"objects": [], "templates": )" + scene + "}";
    platform::EngineConfig config;
    config.contentDir = (root / "content").string();
    // This engine is local to the test, and the fixture's own stays unset, so D() and T() cannot
    // be used here.
    Engine e(config);
    auto result = e.LoadScene(path);
    ASSERT_TRUE(result.ok()) << result.errors().front();
    EXPECT_EQ(NoDecorator(e), nullptr);

    auto icon = [&](const std::string& name) {
        SpritePtr sprite;
        // Starts from no sprite and white. GetIcon writes through the references when it finds
        // something, so for Bare these presets come back unchanged.
        Color color{1, 1, 1, 1};
        e.FindByPath("template:/" + name)->GetComponent<Item>()->GetIcon(sprite, color);
        return std::make_pair(sprite ? sprite->Path() : std::string("none"), color);
    };
    EXPECT_EQ(icon("WithIcon"), std::make_pair(std::string("art/icon.svg"), Color{1, 0, 0, 0.5f}));
    // Depth first, the switched-off child skipped.
    EXPECT_EQ(icon("FromTree"),
              std::make_pair(std::string("art/b.svg"), Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(icon("Bare"), std::make_pair(std::string("none"), Color{1, 1, 1, 1}));
}

TEST_F(ItemTest, ASpriteBelongsToTheNearestItemAbove) {
    const std::string path = (root / "content/scene.json").string();
    std::ofstream(path) << R"({"objects": [
      {"name": "Outer", "components": [{"component": "Item", "fields": {"neededSlots": ["Hat"]}}], "children": [
        {"name": "Inner", "components": [{"component": "Item", "fields": {"neededSlots": ["Hair"]}},
                                         {"component": "SpriteRenderer"}], "children": [
          {"name": "A", "children": [{"name": "B", "components": [{"component": "SpriteRenderer"}]}]}]}]},
      {"name": "Loose", "children": [{"name": "Kid", "components": [{"component": "SpriteRenderer"}]}]}
    ]})";
    platform::EngineConfig config;
    config.contentDir = (root / "content").string();
    Engine e(config);
    ASSERT_TRUE(e.LoadScene(path).ok());
    Item* inner = e.FindByPath("/Outer/Inner")->GetComponent<Item>();
    auto owner = [&](const char* p) {
        return Item::GetEquippableItemToWhichSpriteBelongs(
            e.FindByPath(p)->GetComponent<SpriteRenderer>());
    };
    // The renderer sits on the same object as the Item, so the search starts at the renderer's own
    // object and not at its parent.
    EXPECT_EQ(owner("/Outer/Inner"), inner);
    // The climb goes from B through A to Inner and stops there, although Outer further up also has
    // an Item.
    EXPECT_EQ(owner("/Outer/Inner/A/B"), inner);
    EXPECT_EQ(owner("/Loose/Kid"), nullptr);
    EXPECT_EQ(Item::GetEquippableItemToWhichSpriteBelongs(nullptr), nullptr);
}

// Scene files name slots by exact member name; NUM_OF_1..5 are slots like any other.
TEST_F(ItemTest, SceneFilesNameSlotsExactly) {
    const std::string path = (root / "content/scene.json").string();
    auto load = [&](const std::string& slots) {
        std::ofstream(path)
            << R"({"templates": [{"name": "I", "components": [{"component": "Item", "fields": {"neededSlots": )" +
                   slots + "}}]}]}";
        platform::EngineConfig config;
        config.contentDir = (root / "content").string();
        // Stored in the fixture, replacing the engine of the previous load, so T() below reads the
        // scene just loaded.
        engine = std::make_unique<Engine>(config);
        return engine->LoadScene(path);
    };
    auto ok = load(R"(["HandLeftZ_1", "NUM_OF_1", "NUM_OF_5", "Hat"])");
    ASSERT_TRUE(ok.ok());
    // The slots keep the order of the file and are not sorted: Hat was written last and stays
    // last.
    EXPECT_EQ(T("I")->neededSlots,
              (std::vector<Slot>{Slot::HandLeftZ_1, Slot::NUM_OF_1, Slot::NUM_OF_5, Slot::Hat}));
    // A suffixed name that is not a member, a name in the wrong case, and a number in place of a
    // string. Each makes the load fail with an error that gives the field and the index of the bad
    // entry, 0 here.
    for (const char* bad : {R"(["HandLeft_1"])", R"(["hat"])", R"([3])"}) {
        auto r = load(bad);
        EXPECT_FALSE(r.ok()) << bad;
        ASSERT_FALSE(r.errors().empty());
        EXPECT_NE(r.errors().front().find("field \"neededSlots\": entry 0"), std::string::npos)
            << r.errors().front();
    }
}

}  // namespace
}  // namespace dressup_test
