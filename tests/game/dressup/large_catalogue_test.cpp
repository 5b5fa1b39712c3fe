// A catalogue large enough that the loader builds it on worker threads: every item, its layers,
// hit shapes, palette and sprites come out exactly as the shipped scene, read in one pass,
// has them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/registry.h"
#include "game/dressup/item.h"
#include "game/looks_screen/item_colours.h"
#include "platform/loop/engine.h"
#include "platform/physics/colliders.h"
#include "platform/render/sprite_renderer.h"
#include "support/main_scene.h"

using namespace platform;
namespace fs = std::filesystem;
using Quarn::SlotDecorator::Item;
using Quarn::SlotDecorator::ItemPalette;

namespace {

// Every field the tables can read generically, then what they cannot (sprites by identity,
// points, colours, slot lists).
void ExpectSameComponent(const Component& a, const Component& b) {
    // The kinds must agree before the casts below run, since a dynamic_cast to a reference throws
    // when b is of another class. A failed ASSERT returns from this function alone, so
    // ExpectSameTree goes on to the next component.
    ASSERT_EQ(&a.Type(), &b.Type());
    for (const FieldInfo* f : a.Type().AllFields()) {
        SCOPED_TRACE(f->name);
        EXPECT_EQ(f->access->Number(a), f->access->Number(b));
        EXPECT_EQ(f->access->Text(a), f->access->Text(b));
        EXPECT_EQ(f->access->IsUnset(a), f->access->IsUnset(b));
        EXPECT_EQ(f->access->ArrayLength(a), f->access->ArrayLength(b));
    }
    if (auto* ia = dynamic_cast<const Item*>(&a)) {
        auto& ib = dynamic_cast<const Item&>(b);
        EXPECT_EQ(ia->neededSlots, ib.neededSlots);
        EXPECT_EQ(ia->iconSprite, ib.iconSprite);
        EXPECT_EQ(ia->iconColor, ib.iconColor);
        EXPECT_EQ(ia->customBtnBg, ib.customBtnBg);
        EXPECT_EQ(ia->defaultLock, ib.defaultLock);
    } else if (auto* ra = dynamic_cast<const SpriteRenderer*>(&a)) {
        auto& rb = dynamic_cast<const SpriteRenderer&>(b);
        EXPECT_EQ(ra->GetSprite(), rb.GetSprite());
        EXPECT_EQ(ra->GetColor(), rb.GetColor());
        EXPECT_EQ(ra->SortingLayer(), rb.SortingLayer());
        EXPECT_EQ(ra->SortingOrder(), rb.SortingOrder());
    } else if (auto* pa = dynamic_cast<const PolygonCollider*>(&a)) {
        auto& pb = dynamic_cast<const PolygonCollider&>(b);
        EXPECT_EQ(pa->points, pb.points);
        EXPECT_EQ(pa->offset, pb.offset);
    } else if (auto* ca = dynamic_cast<const ItemPalette*>(&a)) {
        EXPECT_EQ(ca->colours, dynamic_cast<const ItemPalette&>(b).colours);
    }
}

// Walks both trees in step and compares them pairwise. root is true for the outermost pair, whose
// names may differ: the template "X" is also compared with "XCopy3". Below the root the names must
// match, because a copy renames nothing but the template itself.
void ExpectSameTree(const SceneObject& a, const SceneObject& b, bool root) {
    SCOPED_TRACE(b.Path());
    if (!root) {
        EXPECT_EQ(a.Name(), b.Name());
    }
    EXPECT_EQ(a.ActiveSelf(), b.ActiveSelf());
    EXPECT_EQ(a.LocalPosition(), b.LocalPosition());
    EXPECT_EQ(a.LocalRotation(), b.LocalRotation());
    EXPECT_EQ(a.LocalScale(), b.LocalScale());
    std::vector<Component*> ca = a.Components(), cb = b.Components();
    // Components are paired by position, so their order counts too. The sizes are asserted first
    // because the loop indexes both lists with one counter.
    ASSERT_EQ(ca.size(), cb.size());
    for (size_t i = 0; i < ca.size(); ++i) {
        EXPECT_EQ(ca[i]->Enabled(), cb[i]->Enabled());
        ExpectSameComponent(*ca[i], *cb[i]);
    }
    std::vector<SceneObject*> ka = a.Children(), kb = b.Children();
    ASSERT_EQ(ka.size(), kb.size());
    for (size_t i = 0; i < ka.size(); ++i) ExpectSameTree(*ka[i], *kb[i], false);
}

}  // namespace

TEST(LargeCatalogueTest, EveryItemOfALargeCatalogueIsTheShippedItem) {
    app::RegisterAllComponents();
    const std::string shipped = game_test::kShippedContent + "/scenes/main.json";
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(shipped));
    nlohmann::json& templates = scene["templates"];
    std::vector<std::string> items;
    for (const auto& t : templates)
        for (const auto& c : t["components"])
            if (c["component"] == "Item") items.push_back(t["name"]);
    constexpr int kCopies = 8;  // with the originals, past a thousand templates
    // Guards the premise of the test: with 9 sets of each item, 123 items give 1107 and pass,
    // while 122 give 1098 and stop here, before anything is compared.
    ASSERT_GT(items.size() * (kCopies + 1), 1100u);
    // Taken before copying starts, because push_back grows the same array; looping to
    // templates.size() would go on to copy the copies.
    const size_t originals = templates.size();
    for (int k = 1; k <= kCopies; ++k)
        for (size_t i = 0; i < originals; ++i) {
            // Templates without an Item component stay single, which is why the expected total
            // further down multiplies items.size() and not the number of originals.
            if (std::find(items.begin(), items.end(), templates[i]["name"]) == items.end())
                continue;
            // A deep copy made before push_back, which may move the array's elements and would
            // leave a reference into it dangling.
            nlohmann::json copy = templates[i];
            copy["name"] = copy["name"].get<std::string>() + "Copy" + std::to_string(k);
            templates.push_back(std::move(copy));
        }
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/large_catalogue_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string large = std::string(folder) + "/large.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the engine opens it.
    std::ofstream(large) << scene.dump();

    EngineConfig config;
    config.contentDir = game_test::kShippedContent;
    // Both engines get the shipped content folder, although the large scene itself lies in a
    // temporary one.
    Engine one(config), many(config);
    ASSERT_TRUE(one.LoadScene(shipped, /*runCreation=*/false).ok());
    Result<> loaded = many.LoadScene(large, /*runCreation=*/false);
    // Removed before the result is asserted, so a failed load doesn't leave the folder behind.
    fs::remove_all(folder);
    ASSERT_TRUE(loaded.ok()) << ::testing::PrintToString(loaded.errors());
    ASSERT_EQ(many.Templates().size(), originals + items.size() * kCopies);
    for (const std::string& name : items) {
        SceneObject* original = one.FindByPath("template:/" + name);
        ASSERT_NE(original, nullptr);
        // k = 0 is the original name without a suffix, so the originals inside the large scene are
        // compared as well as their 8 copies.
        for (int k = 0; k <= kCopies; ++k) {
            std::string copy = "template:/" + name + (k ? "Copy" + std::to_string(k) : "");
            SceneObject* built = many.FindByPath(copy);
            ASSERT_NE(built, nullptr) << copy;
            ExpectSameTree(*original, *built, true);
        }
    }
    // The live catalogue's groups name the same items, in the same order.
    SceneObject* groups = many.FindByPath("/Catalogue");
    ASSERT_NE(groups, nullptr);
    ExpectSameTree(*one.FindByPath("/Catalogue"), *groups, true);
}
