/*
 * Builds a dress-up scene as JSON, loads it into a real engine and gives tests short ways to look
 * at the result. CatalogueScene turns item specs, defaults, essential slots and pages into scene
 * text, and Start writes that text to a temporary content folder and returns the running
 * decorator. The remaining helpers read the current engine, the captured log or the save file, so
 * the ones that go through the engine need a Start first. A save file meant to be picked up at
 * startup must be written before Start is called.
 */
#pragma once
// A small dress-up scene for the decorator's tests: a camera object carrying the decorator, a
// catalogue of item templates in pages and groups, and a data folder for the save file. Scenes
// are written as JSON by the test; helpers read the slot table, the record and the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/decorator/slot_decorator.h"
#include "game/register.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/physics/colliders.h"
#include "platform/render/renderer.h"
#include "platform/storage/paths.h"
#include "support/bound_engine.h"

namespace dressup_test {

namespace fs = std::filesystem;
using namespace Quarn::SlotDecorator;
using platform::Engine;
using platform::SceneObject;

struct ItemSpec {
    std::string name;
    std::vector<std::string> slots;
};

// Renders a JSON array of strings: names A and B with prefix "template:/" become ["template:/A",
// "template:/B"], and an empty list becomes []. Nothing is escaped, so names must not contain
// quotes or backslashes.
inline std::string Quoted(const std::vector<std::string>& names, const std::string& prefix = "") {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", \"" : "\"") + prefix + names[i] + "\"";
    return "[" + out + "]";
}

// A scene whose templates are `items`; `pages` lists, per page, per group, the item names.
inline std::string CatalogueScene(const std::vector<ItemSpec>& items,
                                  const std::vector<std::string>& defaults,
                                  const std::vector<std::string>& essential,
                                  const std::vector<std::vector<std::vector<std::string>>>& pages) {
    std::ostringstream s;
    std::vector<std::string> pagePaths;
    // These paths must match the object names written further down. Page 1 is /Pages/P1 and its
    // first group /Pages/P1/G0; the decorator and the page lists refer to them by path.
    for (size_t p = 0; p < pages.size(); ++p) pagePaths.push_back("/Pages/P" + std::to_string(p));
    s << R"({"objects": [{"name": "Main Camera", "position": [1, 2, -10], "components": [)"
      << R"({"component": "Camera", "fields": {"orthographicSize": 6.5}}, {"component": "TouchScreen"},)"
      << R"({"component": "SlotDecorator", "fields": {"slotsThatCantBeEmpty": )"
      << Quoted(essential) << R"(, "itemsEquippedByDefault": )" << Quoted(defaults, "template:/")
      << R"(, "itemGroupsLists": )" << Quoted(pagePaths) << "}}]}";
    s << R"(, {"name": "Pages", "children": [)";
    for (size_t p = 0; p < pages.size(); ++p) {
        std::vector<std::string> groupPaths;
        for (size_t g = 0; g < pages[p].size(); ++g)
            groupPaths.push_back(pagePaths[p] + "/G" + std::to_string(g));
        s << (p ? ", " : "") << R"({"name": "P)" << p
          << R"(", "components": [{"component": "ItemGroupList", "fields": {"groups": )"
          << Quoted(groupPaths) << R"(}}], "children": [)";
        for (size_t g = 0; g < pages[p].size(); ++g)
            s << (g ? ", " : "") << R"({"name": "G)" << g
              << R"(", "components": [{"component": "ItemGroup", "fields": {"items": )"
              << Quoted(pages[p][g], "template:/") << "}}]}";
        s << "]}";
    }
    s << R"(]}], "templates": [)";
    for (size_t i = 0; i < items.size(); ++i)
        s << (i ? ", " : "") << R"({"name": ")" << items[i].name
          << R"(", "position": [0, 1], "components": [{"component": "Item", "fields": {"neededSlots": )"
          << Quoted(items[i].slots) << "}}]}";
    s << "]}";
    return s.str();
}

class DecoratorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game::RegisterGameComponents();
        platform::RegisterRenderComponents();
        platform::RegisterPhysicsComponents();
        // mkdtemp replaces the X characters in place, so this has to be a writable array, and root
        // is taken from it after the call.
        char pattern[] = "/tmp/dressup_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "content");
        fs::create_directories(root / "data");
    }
    void TearDown() override {
        // The engine goes first, so it is gone before the folders it was configured with are
        // deleted.
        engine.reset();
        fs::remove_all(root);
    }

    std::string DataDir() const { return (root / "data").string(); }
    std::string SavePath() const { return DataDir() + "/DressUpSaveData"; }

    // Loads the scene (creation runs, so the decorator starts up) and checks it loaded.
    SlotDecorator& Start(const std::string& sceneJson) {
        const std::string path = (root / "content/scene.json").string();
        std::ofstream(path) << sceneJson;
        platform::EngineConfig config;
        config.contentDir = (root / "content").string();
        config.dataDir = DataDir();
        config.fixedDeltaTime = 0.2;
        // Destroys the previous engine before building the next. The data folder is left alone, so
        // a second Start in one test acts as a restart that finds the earlier save file.
        // References and item pointers from the first run must not be used afterwards.
        engine.reset();
        engine = std::make_unique<Engine>(config);
        auto result = engine->LoadScene(path);
        // ASSERT macros return without a value, so a function that returns a reference has to use
        // EXPECT here.
        EXPECT_TRUE(result.ok()) << (result.errors().empty() ? "" : result.errors().front());
        SlotDecorator* d = engine->FindComponent<SlotDecorator>();
        EXPECT_NE(d, nullptr);
        return *d;
    }

    // Looks the decorator up on each call, so after a second Start it follows the new engine.
    SlotDecorator& D() { return *engine->FindComponent<SlotDecorator>(); }
    // Gives the Item on the template itself, not on a displayed copy; null when there is no such
    // template or it has no Item.
    Item* T(const std::string& name) {
        SceneObject* o = engine->FindByPath("template:/" + name);
        return o ? o->GetComponent<Item>() : nullptr;
    }

    // The slot table as "Slot=Item" in slot order.
    std::vector<std::string> Held() {
        std::vector<std::string> out;
        // The table comes back as a map keyed by Slot, so the order is that of the enum and not of
        // equipping: Hat_1 comes after Skin.
        for (auto& [slot, name] : D().GetAllEquippedItems())
            out.push_back(std::string(SlotName(slot)) + "=" + name);
        return out;
    }
    // The record as "Slot=Item" in list order.
    std::vector<std::string> Record() {
        std::vector<std::string> out;
        // A record entry with a missing name shows up as "-" instead of being dropped, so a
        // comparison still notices it.
        for (auto& e : D().savedProperties.equippedItems)
            out.push_back(e.slotName.value_or("-") + "=" + e.itemName.value_or("-"));
        return out;
    }
    // Live copies on screen under this name (displayed instances sit at the root).
    int OnScreen(const std::string& name) {
        auto roots = engine->Roots();
        return static_cast<int>(std::count_if(roots.begin(), roots.end(),
                                              [&](SceneObject* o) { return o->Name() == name; }));
    }
    // Counts saves by the first of the lines a save logs. The item count line shares the tag but
    // not the rest of the prefix, so one save counts once.
    int Saves() { return Count("[SaveGameStatus] 게임 데이터 저장: "); }
    // Lines starting with `prefix`.
    int Count(const std::string& prefix) {
        int n = 0;
        // rfind with position 0 can match only at the start of the line; the comparison adds 0 or
        // 1.
        for (auto& m : log->Messages()) n += m.rfind(prefix, 0) == 0;
        return n;
    }
    // Lines starting with `prefix`, in order.
    std::vector<std::string> Lines(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& m : log->Messages())
            if (m.rfind(prefix, 0) == 0) out.push_back(m);
        return out;
    }
    // A failed read gives the same empty text as an empty file.
    std::string FileText() { return platform::ReadWholeFile(SavePath()).value_or(""); }
    void WriteSaveFile(const std::string& text) {
        std::ofstream(SavePath(), std::ios::binary) << text;
    }
    // A save file naming these "Slot=Item" pairs.
    void WriteOutfit(const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string list;
        // The pair Hair and R becomes {"slotName":"Hair","itemName":"R"}, with a comma before each
        // entry but the first. Pairs are written in the order given and unescaped.
        for (auto& [slot, item] : entries)
            list += (list.empty() ? "" : ",") + std::string(R"({"slotName":")") + slot +
                    R"(","itemName":")" + item + "\"}";
        WriteSaveFile(
            R"({"musicVolume":1.0,"fxVolume":1.0,"highScore":0,"lives":0,"isRemoveAdsPurchased":false,"equippedItems":[)" +
            list + "]}");
    }

    fs::path root;
    // Members are destroyed in reverse order, so with the log declared before the engine the
    // capture is still there while an engine shuts down.
    platform::ScopedLogCapture log;
    game_test::BoundEngine engine;
};

}  // namespace dressup_test
