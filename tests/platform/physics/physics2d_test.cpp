/*
 * Builds small scenes in fresh engines, in code or from a JSON file, and asks Physics2D which
 * colliders cover a world point. The tests check shape geometry under an object's transform, then
 * which colliders take part and in what order, then how scene files set collider fields and report
 * bad values. Place and Add build the objects, and Names turns a query's result into text, so that
 * one comparison checks both the members and their order. No test steps the engine, so each query
 * must reflect the changes made just before it.
 */
#include "platform/physics/physics2d.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/loop/engine.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

SceneObject* Place(Engine& e, const char* name, Vec3 position, float degrees = 0,
                   Vec3 scale = {1, 1, 1}, SceneObject* parent = nullptr) {
    SceneObject* o = e.CreateObject(name, parent);
    o->SetLocalPosition(position);
    o->SetLocalRotation(degrees);
    o->SetLocalScale(scale);
    return o;
}

// Returns the concrete collider type, so that the caller can go on to set the size, radius or
// points that the base class does not offer here.
template <class C>
C* Add(SceneObject* o, Vec2 offset = {}) {
    C* c = o->AddComponent<C>();
    c->offset = offset;
    return c;
}

// Keeps the query's order and gives entries such as "root.BoxCollider". It reads through the
// pointers, so call it before any of the colliders is destroyed.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> out;
    for (Collider* c : colliders) out.push_back(c->Object().Name() + "." + c->Type().name);
    return out;
}

}  // namespace

TEST(Physics2D, ShapesContainTheirPointsUnderTheObjectsWorldTransform) {
    struct Case {
        const char* name;
        // Returns the collider that every inside point must find; no other collider may be added
        // to the engine it is given.
        std::function<Collider*(Engine&)> build;
        std::vector<Vec2> inside, outside;
    };
    const std::vector<Case> cases = {
        {"box moved, with an offset",
         [](Engine& e) {
             // Centre (10, 5) + (1, 0) = (11, 5), so the 4 x 2 box spans x 9 to 13 and y 4 to 6.
             // Without the offset, (12.9, 5) would miss and (8.9, 5) would hit.
             auto* b = Add<BoxCollider>(Place(e, "o", {10, 5}), {1, 0});
             b->size = {4, 2};
             return b;
         },
         {{11, 5.9f}, {9.1f, 4.1f}, {12.9f, 5}},
         {{8.9f, 5}, {11, 6.1f}, {10, 3.9f}}},
        {"box turned a quarter",
         [](Engine& e) {
             // The 4 x 2 box now stands 2 wide and 4 tall: (1.5, 0) would be inside only if the
             // turn were ignored.
             auto* b = Add<BoxCollider>(Place(e, "o", {}, 90));
             b->size = {4, 2};
             return b;
         },
         {{0, 1.9f}, {0.9f, -1.9f}},
         {{1.5f, 0}, {0, 2.1f}}},
        {"box turned 45 degrees",
         [](Engine& e) {
             // The corners now lie on the axes, about 1.414 from the centre, while the sides are
             // still 1 away. (0.8, 0.8) is about 1.13 along a diagonal, so it is outside although
             // an upright box would hold it.
             auto* b = Add<BoxCollider>(Place(e, "o", {}, 45));
             b->size = {2, 2};
             return b;
         },
         {{0, 1.4f}, {1.4f, 0}},
         {{0.8f, 0.8f}, {-0.75f, 0.75f}}},
        {"box edge and corner count as inside",
         [](Engine& e) {
             auto* b = Add<BoxCollider>(Place(e, "o", {}));
             b->size = {2, 2};
             return b;
         },
         {{1, 0}, {-1, -1}},
         {{1.0001f, 0}}},
        {"circle stretched into an ellipse",
         [](Engine& e) {
             // The half axes become 2 and 1. (-1.2, 0.7) gives 0.36 + 0.49 = 0.85, inside; (1.5,
             // 0.8) gives about 0.56 + 0.64 = 1.2, outside.
             auto* c = Add<CircleCollider>(Place(e, "o", {}, 0, {2, 1, 1}));
             c->radius = 1;
             return c;
         },
         {{1.9f, 0}, {0, 0.9f}, {-1.2f, 0.7f}},
         {{0, 1.1f}, {1.5f, 0.8f}, {2.1f, 0}}},
        {"circle on a child of a turned, stretched parent",
         [](Engine& e) {
             // Parent: scale (2, 1) then turn 90 degrees; the child at local (1, 0) lands on (0, 2)
             // and its unit circle becomes an ellipse 2 tall and 1 wide.
             SceneObject* parent = Place(e, "parent", {}, 90, {2, 1, 1});
             // The sizes above are half axes: the ellipse spans x -1 to 1 and y 0 to 4. Turning
             // before scaling would put it elsewhere.
             auto* c = Add<CircleCollider>(Place(e, "child", {1, 0}, 0, {1, 1, 1}, parent));
             c->radius = 1;
             return c;
         },
         {{0, 3.9f}, {0.9f, 2}, {0, 0.1f}},
         {{1.1f, 2}, {0, 4.1f}, {1.5f, 0}}},
        {"triangle moved, with an offset",
         [](Engine& e) {
             // The corners land on (11, 1), (15, 1) and (11, 5), so the long side is x + y = 16:
             // (12, 2) is inside, (14, 3) is not, and the corner (11, 1) itself counts.
             auto* p = Add<PolygonCollider>(Place(e, "o", {10, 0}), {1, 1});
             p->points = {{0, 0}, {4, 0}, {0, 4}};
             return p;
         },
         {{11.5f, 1.5f}, {12, 2}, {11, 1}},
         {{14, 3}, {10.5f, 1.5f}, {12, 0.5f}}},
        {"concave outline, wound clockwise",
         [](Engine& e) {
             // An L shape. (1.5, 1.5) lies in the notch, where a test of the bounding box would
             // wrongly accept it, and (1, 1.5) lies on the notch's side and counts as inside.
             auto* p = Add<PolygonCollider>(Place(e, "o", {}));
             p->points = {{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {0, 0}};
             return p;
         },
         {{0.5f, 1.5f}, {1.5f, 0.5f}, {1, 1.5f}},
         {{1.5f, 1.5f}, {2.5f, 0.5f}, {-0.1f, 1}}},
        {"triangle mirrored and stretched",
         [](Engine& e) {
             // Mirroring reverses the winding and puts the corners at (0, 0), (-1, 0) and (0, 2);
             // the answer must not depend on the winding.
             auto* p = Add<PolygonCollider>(Place(e, "o", {}, 0, {-1, 2, 1}));
             p->points = {{0, 0}, {1, 0}, {0, 1}};
             return p;
         },
         {{-0.2f, 0.2f}, {-0.1f, 1.7f}},
         {{0.2f, 0.2f}, {-0.6f, 1}}},
        {"object squashed flat has no area",
         [](Engine& e) {
             // A zero scale has no inverse to bring a world point back into the object's space.
             // Even the object's own position must miss, although edges count as inside elsewhere.
             auto* b = Add<BoxCollider>(Place(e, "o", {}, 0, {0, 1, 1}));
             b->size = {2, 2};
             return b;
         },
         {},
         {{0, 0}, {0, 0.5f}}},
        {"outline of two points has no area",
         [](Engine& e) {
             // (0.5, 0.5) lies on the line between the two points and must still miss: the edge
             // rule needs an outline with an area.
             auto* p = Add<PolygonCollider>(Place(e, "o", {}));
             p->points = {{0, 0}, {1, 1}};
             return p;
         },
         {},
         {{0, 0}, {0.5f, 0.5f}}},
    };
    for (auto& c : cases) {
        // A new engine for each case, so that colliders of earlier cases cannot answer.
        Engine e;
        Collider* collider = c.build(e);
        for (Vec2 p : c.inside)
            EXPECT_EQ(Physics2D::OverlapPoint(e, p), collider)
                << c.name << ": (" << p.x << ", " << p.y << ") is inside";
        for (Vec2 p : c.outside)
            EXPECT_EQ(Physics2D::OverlapPoint(e, p), nullptr)
                << c.name << ": (" << p.x << ", " << p.y << ") is outside";
    }
}

TEST(Physics2D, OnlyEnabledCollidersOfActiveLiveObjectsAnswerInSceneOrder) {
    Engine e;
    SceneObject* late = Place(e, "late", {});
    SceneObject* root = Place(e, "root", {});
    // No collider in this test is given a shape, so it relies on the default shapes covering their
    // object's origin.
    Add<CircleCollider>(late);
    Add<BoxCollider>(root);
    Add<CircleCollider>(root);
    SceneObject* kid = Place(e, "kid", {}, 0, {1, 1, 1}, root);
    Add<PolygonCollider>(kid);
    Add<BoxCollider>(Place(e, "off", {}, 0, {1, 1, 1}, root))->SetEnabled(false);
    SceneObject* hidden = Place(e, "hidden", {}, 0, {1, 1, 1}, root);
    Add<BoxCollider>(Place(e, "underHidden", {}, 0, {1, 1, 1}, hidden));
    hidden->SetActive(false);
    // A template sits at the origin too, but must stay out of the results until it is
    // instantiated.
    SceneObject* stored = e.CreateTemplate("stored");
    Add<BoxCollider>(stored);
    Add<BoxCollider>(Place(e, "far", {5, 5}));
    // Creation order differs from scene order: "late" now comes after "root".
    late->SetAsLastSibling();

    // Components of one object come in the order they were added, then its children, then its next
    // sibling. "underHidden" is active itself but left out because its parent is not.
    EXPECT_EQ(Names(Physics2D::OverlapPointAll(e, {0, 0})),
              (std::vector<std::string>{"root.BoxCollider", "root.CircleCollider",
                                        "kid.PolygonCollider", "late.CircleCollider"}));
    EXPECT_EQ(Physics2D::OverlapPoint(e, {0, 0})->Object().Name(), "root");

    // Three changes at once: a subtree comes back in its old place, the copy joins at the end of
    // the scene, and the destroyed component is gone from the very next query.
    hidden->SetActive(true);
    e.Instantiate(*stored);
    e.Destroy(root->GetComponent<CircleCollider>());
    EXPECT_EQ(Names(Physics2D::OverlapPointAll(e, {0, 0})),
              (std::vector<std::string>{"root.BoxCollider", "kid.PolygonCollider",
                                        "underHidden.BoxCollider", "late.CircleCollider",
                                        "stored.BoxCollider"}));
    // The copy and its template share the name "stored", so the names above cannot tell which of
    // them answered.
    for (Collider* c : Physics2D::OverlapPointAll(e, {0, 0}))
        EXPECT_FALSE(c->Object().IsTemplate());
    EXPECT_TRUE(Physics2D::OverlapPointAll(e, {3, 3}).empty());
    EXPECT_EQ(Physics2D::OverlapPoint(e, {3, 3}), nullptr);
}

TEST(Physics2D, SceneFilesPlaceCollidersAndSetTheirFields) {
    RegisterPhysicsComponents();
    char tmpl[] = "/tmp/physics_test_XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the buffer must be a writable array and not
    // a string literal.
    fs::path dir = mkdtemp(tmpl);
    std::string path = (dir / "scene.json").string();
    // The stream is a temporary: it is flushed and closed at the end of the statement, before
    // LoadScene reads the file.
    std::ofstream(path) << R"({
      "objects": [
        {"name": "Hat", "position": [100, 50], "components": [
          {"component": "BoxCollider", "fields": {"size": [20, 10], "offset": [5, 0]}},
          {"component": "CircleCollider", "enabled": false, "fields": {"radius": 30}},
          {"component": "PolygonCollider", "fields": {"points": [[0, 0], [10, 0], [0, 10]], "offset": [-20, -20]}}
        ]},
        {"name": "Scarf", "position": [300, 0], "components": [
          {"component": "PolygonCollider", "fields": {"points": "0,0 10,0\n 10 , 10,-0.5e1, 5"}}
        ]}
      ],
      "templates": [
        {"name": "Stored", "position": [100, 50], "components": [{"component": "CircleCollider", "fields": {"radius": 100}}]}
      ]
    })";
    Engine e;
    Result<> r = e.LoadScene(path);
    ASSERT_TRUE(r.ok()) << (r.errors().empty() ? "" : r.errors()[0]);
    // The offset moves the box to x 95 to 115, y 45 to 55; without it the box would end at 110.
    // The disabled circle and the template's circle also reach this point and must not answer.
    EXPECT_EQ(Names(Physics2D::OverlapPointAll(e, {114, 54})),
              std::vector<std::string>{"Hat.BoxCollider"});
    // The offset puts the outline's corners at (80, 30), (90, 30) and (80, 40).
    EXPECT_EQ(Names(Physics2D::OverlapPointAll(e, {82, 32})),
              std::vector<std::string>{"Hat.PolygonCollider"});
    EXPECT_TRUE(Physics2D::OverlapPointAll(e, {100, 75}).empty())
        << "the circle is disabled, the template never counts";
    // The outline written as one text: commas and spaces alike, numbers as JSON writes them.
    auto* scarf = e.FindObject("Scarf")->GetComponent<PolygonCollider>();
    // Any mix of commas, spaces and line breaks separates the numbers, which are then taken in
    // pairs; -0.5e1 reads as -5.
    EXPECT_EQ(scarf->points, (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {-5, 5}}));

    // Kinds first, fields after: a file with an unknown kind never reaches its fields.
    struct Bad {
        const char* components;
        const char* error;
    };
    // Each error is a part of the expected message. Entries count from zero, so "entry 1" is the
    // second point, and 1e99 is refused because it is beyond a float's range.
    const std::vector<Bad> bad = {
        {R"({"component": "Collider"})", "component kind \"Collider\" is abstract"},
        {R"({"component": "CircleCollider", "fields": {"radius": "big"}})",
         "field \"radius\": expected a number"},
        {R"({"component": "PolygonCollider", "fields": {"points": [[0, 0], [1]]}})",
         "field \"points\": entry 1:"},
        {R"({"component": "BoxCollider", "fields": {"size": 3}})",
         "field \"size\": expected a list of 2 numbers"},
        {R"({"component": "PolygonCollider", "fields": {"points": "0,0 1,0 1"}})",
         "field \"points\": point text: 5 numbers do not make x, y pairs"},
        {R"({"component": "PolygonCollider", "fields": {"points": "0,0 1,x"}})",
         "field \"points\": point text: \"x\" is not a number"},
        {R"({"component": "PolygonCollider", "fields": {"points": "0,0 1e99,0"}})",
         "\"1e99\" is not a number"},
    };
    for (auto& b : bad) {
        std::string badPath = (dir / "bad.json").string();
        std::ofstream(badPath) << R"({"objects": [{"name": "X", "components": [)" << b.components
                               << "]}]}";
        Result<> r = e.CheckScene(badPath);
        EXPECT_FALSE(r.ok()) << b.components;
        // Exactly one error: a bad value must not set off further messages. The assertion also
        // guards the index into the list below.
        ASSERT_EQ(r.errors().size(), 1u) << b.components;
        EXPECT_NE(r.errors()[0].find(b.error), std::string::npos) << r.errors()[0];
    }
    fs::remove_all(dir);
}
