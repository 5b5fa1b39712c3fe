// Where UI rectangles end up: anchors, pivots and sizes, the canvas scale factor, animation
// offsets on top of the layout, and layout groups with pooled children.
#include "ui_fixture.h"

namespace ui_test {
namespace {

// Loads small JSON scenes through the fixture and compares the rectangles and scale the UI reports
// with numbers worked out by hand. Two parameterized suites build on this fixture, one for anchors
// and one for screen sizes, while the other tests use it directly. Several tests change a property
// and read the result without stepping a frame, so they rely on a read bringing the layout up to
// date. Frames are stepped before a click and while layouts are counted. Because y grows upwards,
// the top edge of a rectangle is its y plus its height.
class UiLayoutTest : public UiFixture {};

struct RectCase {
    const char* name;
    // `size` is added to the span between the anchors. With equal anchors it is the whole size;
    // with anchors 0 and 1, a size of 0 fills the parent and a negative one insets it.
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect screen;  // expected, in screen pixels, on a canvas of scale 2 (360 x 640 units)
};

class UiRectPlacement : public UiLayoutTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(UiRectPlacement, FollowsAnchorsPivotAndSize) {
    const RectCase& c = GetParam();
    auto v = [](Vec2 p) { return "[" + Num(p.x) + ", " + Num(p.y) + "]"; };
    // The JSON is written out here because Box() fixes the anchors and the pivot at the
    // bottom-left corner, and those are what vary in these cases.
    std::string obj = R"({"name": "R", "components": [{"component": "UiRect", "fields": {
        "anchorMin": )" +
                      v(c.anchorMin) + R"(, "anchorMax": )" + v(c.anchorMax) + R"(, "pivot": )" +
                      v(c.pivot) + R"(, "anchoredPosition": )" + v(c.position) + R"(, "size": )" +
                      v(c.size) + "}}]}";
    ASSERT_TRUE(Load(Scene(obj, "", R"("scaleMode": "Constant", "scaleFactor": 2)")));
    auto r = Get<UiRect>("/Canvas/R")->ScreenRect();
    // Stops the test when there is no rectangle, since the next line dereferences it.
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, c.screen) << c.name << ": got " << r->x << ", " << r->y << ", " << r->w << ", "
                            << r->h;
}

// The top right case in numbers: the anchor is at (360, 640) units and the offset moves the pivot
// to (350, 620). With the pivot at its own top right, the 50 x 50 box starts at (300, 570), which
// scale 2 turns into pixel (600, 1140). The inset case spans 360 - 20 by 640 - 40 units, so 680 x
// 1200 pixels, and its centred pivot splits the inset evenly between opposite sides.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiRectPlacement,
    ::testing::Values(
        RectCase{"pinned at the centre",
                 {0.5f, 0.5f},
                 {0.5f, 0.5f},
                 {0.5f, 0.5f},
                 {0, 0},
                 {100, 50},
                 {260, 590, 200, 100}},
        RectCase{"stretched over the parent",
                 {0, 0},
                 {1, 1},
                 {0.5f, 0.5f},
                 {0, 0},
                 {0, 0},
                 {0, 0, 720, 1280}},
        RectCase{"stretched, inset by a negative size",
                 {0, 0},
                 {1, 1},
                 {0.5f, 0.5f},
                 {0, 0},
                 {-20, -40},
                 {20, 40, 680, 1200}},
        RectCase{"top right corner, pivot at its own top right",
                 {1, 1},
                 {1, 1},
                 {1, 1},
                 {-10, -20},
                 {50, 50},
                 {600, 1140, 100, 100}},
        RectCase{"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {0, 1160, 720, 120}}),
    [](const auto& info) { return std::to_string(info.index); });

struct ScaleCase {
    int width, height;
    // Replaces the canvas fields of Scene() entirely, including its default constant scale mode.
    const char* fields;
    float scale;
};

class UiCanvasScale : public UiLayoutTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(UiCanvasScale, FollowsTheScreenFromTheReferenceResolution) {
    const ScaleCase& c = GetParam();
    ASSERT_TRUE(Load(Scene("", "", c.fields)));
    // The screen changes after the scene has loaded and no frame runs before the reads, so a scale
    // worked out once at loading would fail here.
    engine_->Screen().width = c.width;
    engine_->Screen().height = c.height;
    auto* canvas = Get<Canvas>("/Canvas");
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4);
    EXPECT_NEAR(canvas->Size().x, c.width / c.scale, 1e-2);
}

// At 1080 x 1280 against 720 x 1280 the width ratio is 1.5 and the height ratio 1. A match of 0
// takes the first, 1 takes the second, and 0.5 gives their geometric mean, sqrt(1.5 * 1) = 1.2247,
// not the average 1.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiCanvasScale,
    ::testing::Values(
        ScaleCase{720, 1280, R"("referenceResolution": [720, 1280])", 1},
        ScaleCase{1440, 2560, R"("referenceResolution": [720, 1280], "match": 0.5)", 2},
        ScaleCase{1080, 1280, R"("referenceResolution": [720, 1280], "match": 0)", 1.5f},
        ScaleCase{1080, 1280, R"("referenceResolution": [720, 1280], "match": 1)", 1},
        ScaleCase{1080, 1280, R"("referenceResolution": [720, 1280], "match": 0.5)", 1.2247449f},
        ScaleCase{500, 500, R"("scaleMode": "Constant", "scaleFactor": 1.25)", 1.25f}));

TEST_F(UiLayoutTest, LocalPositionRotationAndScaleAnimateAboutThePivot) {
    ASSERT_TRUE(Load(Scene(Box("R", {100, 100, 200, 100}))));
    SceneObject* o = At("/Canvas/R");
    auto* rect = Get<UiRect>("/Canvas/R");
    o->SetLocalPosition({30, -10, 0});
    EXPECT_EQ(*rect->ScreenRect(), (Rect{130, 90, 200, 100}));
    // Each transform is put back before the next one, so every expected rectangle shows a single
    // effect.
    o->SetLocalPosition({});
    o->SetLocalScale({0.5f, 0.5f, 1});  // about the pivot, the bottom-left corner
    EXPECT_EQ(*rect->ScreenRect(), (Rect{100, 100, 100, 50}));
    o->SetLocalScale({1, 1, 1});
    o->SetLocalRotation(90);
    // The screen rectangle encloses the turned shape. A quarter turn anticlockwise about (100,
    // 100) sends the 200 wide side upwards and the 100 high side to the left, so x runs from 0 to
    // 100.
    Rect turned = *rect->ScreenRect();
    EXPECT_NEAR(turned.x, 0, 1e-3);
    EXPECT_NEAR(turned.w, 100, 1e-3);
    EXPECT_NEAR(turned.h, 200, 1e-3);
    EXPECT_EQ(rect->RectSize(), (Vec2{200, 100})) << "the size read is the layout's, unturned";
}

// A column of pooled buttons copied from a switched-off stub, as the game's pools make them.
TEST_F(UiLayoutTest, HidingPooledButtonsInAColumnClosesTheGaps) {
    ASSERT_TRUE(Load(Scene(Box(
        "Content", {0, 1280, 300, 0},
        R"({"component": "UiStackLayout", "fields": {"spacing": 10, "paddingTop": 5, "paddingBottom": 5,
                                                     "fitHeight": true}})",
        Button("Stub", {0, 0, 300, 80}, "/Canvas/Content/Stub", "", false)))));
    // Hang the content from the top of the screen, growing downwards.
    auto* content = Get<UiRect>("/Canvas/Content");
    // The box was placed with its bottom-left corner at y 1280 and no height. With the pivot on
    // the top edge, that edge stays at 1280 while the fitted height extends downwards.
    content->SetPivot({0, 1});
    Steps();
    std::vector<SceneObject*> pool;
    for (int i = 0; i < 5; ++i) {
        // The stub's button names the stub itself as its argument. The click at the end reports
        // B2, so a copy's reference to its own source has to point at the copy.
        SceneObject* b = engine_->Instantiate(*At("/Canvas/Content/Stub"), At("/Canvas/Content"));
        b->SetName("B" + std::to_string(i));
        b->SetActive(true);
        // Sibling order is the order in the column, so B0 to B4 run from top to bottom.
        b->SetAsLastSibling();
        pool.push_back(b);
    }
    auto top = [&](int i) {
        return Get<UiRect>("/Canvas/Content/B" + std::to_string(i))->ScreenRect()->y + 80;
    };
    // Each step is 80 of button plus 10 of spacing. The inactive stub takes neither, or the height
    // below would be 90 more than 450.
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(top(i), 1280 - 5 - 90 * i) << i;
    EXPECT_FLOAT_EQ(content->Height(), 5 + 5 * 80 + 4 * 10 + 5);

    pool[1]->SetActive(false);
    pool[3]->SetActive(false);
    EXPECT_FLOAT_EQ(top(0), 1275);
    EXPECT_FLOAT_EQ(top(2), 1275 - 90);
    EXPECT_FLOAT_EQ(top(4), 1275 - 180);
    EXPECT_FLOAT_EQ(content->Height(), 5 + 3 * 80 + 2 * 10 + 5);

    // B1 comes back at its old place among the siblings, between B0 and B2, and not at the end.
    pool[1]->SetActive(true);
    EXPECT_FLOAT_EQ(top(1), 1275 - 90);
    EXPECT_FLOAT_EQ(top(2), 1275 - 180);
    // The shown ones are pressable where they now stand.
    Steps();
    // The middle of B2. While B1 and B3 were hidden this point lay on B4, so the hit shows that
    // the pointer follows the new layout too.
    Click({150, 1275 - 180 - 40});
    EXPECT_THAT(Calls(), ::testing::ElementsAre("Hit /Canvas/Content/B2"));
}

TEST_F(UiLayoutTest, RowAlignsItsChildrenAndCanStretchThem) {
    std::string kids = Box("A", {0, 0, 50, 20}) + ", " + Box("B", {0, 0, 100, 40}) + ", " +
                       Box("C", {0, 0, 50, 20});
    ASSERT_TRUE(Load(Scene(Box("Row", {0, 0, 400, 100},
                               R"({"component": "UiStackLayout", "fields": {"axis": "Horizontal",
                                   "spacing": 10, "childAlignment": "Center"}})",
                               kids))));
    auto rect = [&](const char* n) {
        return *Get<UiRect>(std::string("/Canvas/Row/") + n)->ScreenRect();
    };
    // The children and two gaps take 50 + 100 + 50 + 20 = 220 of 400, leaving 90 on each side.
    // Across the row each child is centred by its own height: (100 - 20) / 2 = 40 for A and (100 -
    // 40) / 2 = 30 for B.
    EXPECT_EQ(rect("A"), (Rect{90, 40, 50, 20}));
    EXPECT_EQ(rect("B"), (Rect{150, 30, 100, 40}));
    EXPECT_EQ(rect("C"), (Rect{260, 40, 50, 20}));
    // Stretching fills the row's height only; A keeps its x and its width.
    Get<UiStackLayout>("/Canvas/Row")->SetStretchCross(true);
    EXPECT_EQ(rect("A"), (Rect{90, 0, 50, 100}));
}

TEST_F(UiLayoutTest, GridFillsRowsWrapsAndGrowsToFit) {
    std::string kids;
    for (int i = 0; i < 7; ++i)
        kids += (i ? ", " : "") + Box("C" + std::to_string(i), {0, 0, 1, 1});
    // Three cells and two gaps need 320 of the 330 units, and a fourth would need 430. The
    // children's own 1 x 1 size gives way to the cell size.
    ASSERT_TRUE(Load(Scene(Box("Grid", {0, 0, 330, 10},
                               R"({"component": "UiGridLayout", "fields": {"cellSize": [100, 50],
                                   "spacing": [10, 5], "fitHeight": true}})",
                               kids))));
    auto* grid = Get<UiRect>("/Canvas/Grid");
    EXPECT_FLOAT_EQ(grid->Height(), 3 * 50 + 2 * 5) << "three to a row, three rows";
    auto rect = [&](int i) {
        return *Get<UiRect>("/Canvas/Grid/C" + std::to_string(i))->ScreenRect();
    };
    // The grid grows upwards from its bottom-left pivot; rows run from its top.
    EXPECT_EQ(rect(0), (Rect{0, 110, 100, 50}));
    EXPECT_EQ(rect(2), (Rect{220, 110, 100, 50}));
    EXPECT_EQ(rect(3), (Rect{0, 55, 100, 50}));
    EXPECT_EQ(rect(6), (Rect{0, 0, 100, 50}));
    // Two to a row puts seven cells in four rows, although the width has room for three.
    Get<UiGridLayout>("/Canvas/Grid")->SetCount(2);
    EXPECT_FLOAT_EQ(grid->Height(), 4 * 50 + 3 * 5);
}

TEST_F(UiLayoutTest, AnIdleUiLaysNothingOutAgain) {
    ASSERT_TRUE(Load(Scene(Box("Column", {0, 0, 300, 0},
                               R"({"component": "UiStackLayout", "fields": {"fitHeight": true}})",
                               Box("A", {0, 0, 300, 80}) + ", " + Box("B", {0, 0, 300, 80})))));
    // Lets the first layout and the changes it causes settle, so that the counts below start from
    // a UI at rest.
    Steps(3);
    auto* canvas = Get<Canvas>("/Canvas");
    uint64_t layouts = canvas->LayoutCount(), changes = engine_->ChangeCount();
    Steps(10);
    EXPECT_EQ(canvas->LayoutCount(), layouts);
    EXPECT_EQ(engine_->ChangeCount(), changes);
}

}  // namespace
}  // namespace ui_test
