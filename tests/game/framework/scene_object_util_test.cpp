/*
 * Checks finding objects and components by name, and re-parenting, on small scenes loaded from
 * JSON. Expected objects are taken by full path and compared as pointers, which matters because
 * kTree holds two objects named Target: one below a switched-off parent with a Probe, one below an
 * active parent without. Which of the two comes back shows the search order and whether inactive
 * branches were entered.
 */
#include "game/framework/scene_object_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scene_fixture.h"
#include "support/test_components.h"

using namespace platform;
using Velmora::SceneObjectUtil;

namespace {

// Root
//   Off (switched off)
//     Target          <- holds a Probe
//   On
//     Target
//       Deep
constexpr const char* kTree = R"({"objects": [{"name": "Root", "children": [
    {"name": "Off", "active": false, "children": [{"name": "Target", "components": [{"component": "Probe"}]}]},
    {"name": "On", "children": [{"name": "Target", "children": [{"name": "Deep"}]}]}]}]})";

struct SceneObjectUtilTest : game_test::SceneFixture {
    void SetUp() override {
        SceneFixture::SetUp();
        // Done before a test loads kTree, since that scene names Probe by its string.
        testing_support::RegisterTestComponents();
    }
};

TEST_F(SceneObjectUtilTest, SearchesDepthFirstAndHonoursSwitchedOffAncestors) {
    Engine& e = Load(kTree);
    SceneObject* root = e.FindByPath("/Root");
    SceneObject* hidden = e.FindByPath("/Root/Off/Target");
    SceneObject* shown = e.FindByPath("/Root/On/Target");
    struct Case {
        SceneObject* current;
        const char* name;
        bool includeDeactive;
        SceneObject* expected;
    } cases[] = {
        {root, "Target", true, hidden},  // pre-order: the switched-off branch comes first
        {root, "Target", false, shown},  // nothing below a switched-off object matches
        {root, "Deep", false, e.FindByPath("/Root/On/Target/Deep")},
        {shown, "Target", false, shown},  // the object itself matches at once
        {e.FindByPath("/Root/Off"), "Off", false, nullptr},
        {e.FindByPath("/Root/Off"), "Off", true, e.FindByPath("/Root/Off")},
        {root, "target", true, nullptr},    // case-sensitive
        {nullptr, "Target", false, shown},  // no root: the engine's lookup of an active object
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.includeDeactive ? " incl" : " active"));
        EXPECT_EQ(SceneObjectUtil::FindSceneObjectByName(c.current, c.name, c.includeDeactive),
                  c.expected);
    }
    // One check after the loop covers the whole table, so misses and the null starting object must
    // stay silent too.
    EXPECT_THAT(log->Messages(), ::testing::IsEmpty());
}

TEST_F(SceneObjectUtilTest, DestroyedObjectsAreNeverFound) {
    Engine& e = Load(kTree);
    SceneObject* root = e.FindByPath("/Root");
    SceneObject* shown = e.FindByPath("/Root/On/Target");
    // No Step follows, so the search has to skip the object as soon as Destroy returns. Pre-order
    // reaches this Target first, so the answer moves on to the other one.
    e.Destroy(e.FindByPath("/Root/Off/Target"));
    EXPECT_EQ(SceneObjectUtil::FindSceneObjectByName(root, "Target", true), shown);
    e.Destroy(shown);
    EXPECT_EQ(SceneObjectUtil::FindSceneObjectByName(root, "Target", true), nullptr);
}

TEST_F(SceneObjectUtilTest, FindComponentByNameIncludesSwitchedOffObjects) {
    Engine& e = Load(kTree);
    SceneObject* root = e.FindByPath("/Root");
    // The first Target in pre-order is switched off and has the Probe; a search of active objects
    // only would reach the other Target, which has none.
    EXPECT_EQ(SceneObjectUtil::FindComponentByName<testing_support::Probe>(root, "Target"),
              e.FindByPath("/Root/Off/Target")->GetComponent<testing_support::Probe>());
    EXPECT_EQ(SceneObjectUtil::FindComponentByName<testing_support::Probe>(root, "Deep"), nullptr);
    EXPECT_EQ(SceneObjectUtil::FindComponentByName<testing_support::Probe>(root, "Nowhere"),
              nullptr);
}

TEST_F(SceneObjectUtilTest, AttachNodeKeepsTheLocalPlacement) {
    Engine& e = Load(R"({"objects": [{"name": "Parent", "position": [10, 20], "scale": 2},
                                     {"name": "Child", "position": [1, 2], "rotation": 30}]})");
    SceneObject* parent = e.FindByPath("/Parent");
    SceneObject* child = e.FindByPath("/Child");
    SceneObjectUtil::AttachNode(parent, child);
    EXPECT_EQ(e.FindByPath("/Parent/Child"), child);
    EXPECT_EQ(child->LocalPosition(), (Vec3{1, 2, 0}));
    EXPECT_EQ(child->LocalRotation(), 30);
    // Parent scale 2 and position (10, 20) applied to local (1, 2): 10 + 2 * 1 = 12 and 20 + 2 * 2
    // = 24. Keeping the world placement instead would have changed the local position to (-4.5,
    // -9).
    EXPECT_EQ(child->WorldPosition(), (Vec3{12, 24, 0}));
    SceneObjectUtil::AttachNode(parent, nullptr);  // nothing to move: no crash, no change
    EXPECT_EQ(parent->ChildCount(), 1u);
}

}  // namespace
