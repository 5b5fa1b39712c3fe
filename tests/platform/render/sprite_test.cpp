/*
 * Checks how sprites and background materials are named in scene files, shared between components,
 * loaded and turned into textures. The tests write small images, materials and scenes into the
 * fixture's temp folder, load a scene and inspect the components found by object name. Field
 * values are spliced into scene text as raw JSON, so good and bad forms go through the same
 * loading path. The error tests are parameterized over pairs of input and expected message text.
 * Both fixtures start the engine in SetUp, since scene loading and texture creation depend on it.
 */
#include "platform/render/sprite.h"

#include "platform/render/material.h"
#include "render_fixture.h"

namespace render_test {
namespace {

// The shared image is 20 x 10 rather than square, so a swapped width and height shows up in the
// size checks.
class SpriteTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        WritePng("art/a.png", 20, 10, {{0, 0, 20, 10, kRed}});
        Start();
    }
    // A scene with one sprite renderer whose sprite field is `value`.
    static std::string OneSprite(const std::string& value) {
        // The value goes in unquoted, so a caller passing a path must include its JSON quotes;
        // that also lets it pass an object or a bare number such as 42.
        return R"({"objects": [{"name": "S", "components": [{"component": "SpriteRenderer", "fields": {"sprite": )" +
               value + "}}]}]}";
    }
};

// A and B spell the same sprite in two ways and must get one object; C differs in its parameters,
// so it needs its own even though the file is the same.
TEST_F(SpriteTest, FieldFormsShareOneSpritePerFileAndParameters) {
    ASSERT_TRUE(LoadSceneOk(R"({"objects": [
        {"name": "A", "components": [{"component": "SpriteRenderer", "fields": {"sprite": "art/a.png"}}]},
        {"name": "B", "components": [{"component": "SpriteRenderer", "fields": {"sprite": {"path": "art/a.png"}}}]},
        {"name": "C", "components": [{"component": "SpriteRenderer",
            "fields": {"sprite": {"path": "art/a.png", "pixelsPerUnit": 50, "pivot": [0, 1]}}}]},
        {"name": "D", "components": [{"component": "SpriteRenderer", "fields": {"sprite": null}}]}]})"));
    auto sprite = [&](const char* name) {
        return engine_->FindObject(name)->GetComponent<SpriteRenderer>()->GetSprite();
    };
    ASSERT_TRUE(sprite("A"));
    EXPECT_EQ(sprite("A"), sprite("B"));
    EXPECT_NE(sprite("A"), sprite("C"));
    EXPECT_FALSE(sprite("D"));
    EXPECT_EQ(sprite("A")->Path(), "art/a.png");
    EXPECT_EQ(sprite("A")->PixelSize(), (Vec2{20, 10}));
    // No pixelsPerUnit is given for A, so the default of 100 applies: 20 / 100 = 0.2 wide and 10 /
    // 100 = 0.1 high.
    EXPECT_EQ(sprite("A")->WorldSize(), (Vec2{0.2f, 0.1f}));
    EXPECT_EQ(sprite("A")->Pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(sprite("C")->WorldSize(), (Vec2{0.4f, 0.2f}));
    // At 50 pixels per unit the sprite is 0.4 x 0.2. Pivot [0, 1] puts its top left corner at the
    // object's origin, so the rectangle starts at x = 0 and reaches down to y = -0.2.
    EXPECT_EQ(sprite("C")->LocalRect(), (Rect{0, -0.2f, 0.4f, 0.2f}));

    // Validation sees the field as a reference that can be unset.
    const FieldInfo* f = TypeOf<SpriteRenderer>().FindField("sprite");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->otherKind, OtherKind::Reference);
    EXPECT_TRUE(f->access->IsUnset(*engine_->FindObject("D")->GetComponent<SpriteRenderer>()));
    EXPECT_FALSE(f->access->IsUnset(*engine_->FindObject("A")->GetComponent<SpriteRenderer>()));
}

// The value is raw JSON for the sprite field; the error is a fragment that the load's message must
// contain, not the whole message.
struct BadSprite {
    const char* value;
    const char* error;
};

class SpriteFieldErrorTest : public SpriteTest, public ::testing::WithParamInterface<BadSprite> {};

TEST_P(SpriteFieldErrorTest, SceneLoadFailsNamingTheProblem) {
    // The text file has to exist, or its case would fail as a missing file instead of as a wrong
    // file type.
    WriteFile("art/notes.txt", "hello");
    platform::Result<> r = LoadScene(OneSprite(GetParam().value));
    EXPECT_FALSE(r.ok());
    ASSERT_EQ(r.errors().size(), 1u);
    EXPECT_NE(r.errors()[0].find("field \"sprite\""), std::string::npos) << r.errors()[0];
    EXPECT_NE(r.errors()[0].find(GetParam().error), std::string::npos) << r.errors()[0];
    // A failed load must leave no root objects behind, not even the one whose field was bad.
    EXPECT_TRUE(engine_->Roots().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, SpriteFieldErrorTest,
    ::testing::Values(BadSprite{R"("art/missing.svg")",
                                R"(asset file "art/missing.svg" is missing)"},
                      BadSprite{R"("/etc/hat.png")", "must be relative"},
                      BadSprite{R"("../art/a.png")", "climbs out"},
                      BadSprite{R"("art/notes.txt")", "not an image file"},
                      BadSprite{R"({"path": "art/a.png", "pixelsPerUnit": 0})", "pixelsPerUnit"},
                      BadSprite{R"({"path": "art/a.png", "pivot": [1]})", "pivot"},
                      BadSprite{R"({"path": "art/a.png", "size": 3})", R"(unknown key "size")"},
                      BadSprite{R"({"pixelsPerUnit": 50})", R"(needs a "path")"},
                      BadSprite{"42", "expected a sprite"}));

// Naming many sprites costs nothing until one is drawn; a broken one then says so once.
TEST_F(SpriteTest, ImagesAreReadOnFirstDrawAndABrokenOneLogsOnce) {
    WriteFile("art/broken.png", "not a png");
    std::string objects = R"({"name": "Main Camera", "components": [{"component": "Camera"}]})";
    // Forty objects share two files: number 7 names the broken one and the other 39 the good one.
    for (int i = 0; i < 40; ++i)
        objects += R"(, {"name": "S)" + std::to_string(i) +
                   R"(", "components": [{"component": "SpriteRenderer", "fields": {"sprite": ")" +
                   (i == 7 ? "art/broken.png" : "art/a.png") + R"("}}]})";
    ScopedLogCapture log;
    ASSERT_TRUE(LoadSceneOk(R"({"objects": [)" + objects + "]}"));
    SpritePtr good = engine_->FindObject("S0")->GetComponent<SpriteRenderer>()->GetSprite();
    SpritePtr bad = engine_->FindObject("S7")->GetComponent<SpriteRenderer>()->GetSprite();
    // Loading the scene has decoded nothing yet, so the good sprite has no rasters and the broken
    // one isn't known to have failed.
    EXPECT_TRUE(good->Source().Rasters().empty());
    EXPECT_FALSE(bad->Source().Failed());
    EXPECT_TRUE(log->Entries().empty());

    engine_->Step();
    EXPECT_FALSE(good->Source().Rasters().empty());
    EXPECT_EQ(log->Count("[render] cannot load image art/broken.png"), 1);
    EXPECT_EQ(renderer_->SpritesDrawn(), 39);
    // Moving an object makes the next step draw a new frame. Without a change no second frame
    // would be drawn, and the check that the error isn't logged again would prove nothing.
    engine_->FindObject("S1")->SetLocalPosition({0.1f, 0});
    engine_->Step();
    EXPECT_EQ(renderer_->FramesDrawn(), 2u);
    EXPECT_EQ(log->Count("[render] cannot load image"), 1);
}

TEST_F(SpriteTest, CopiesOfAnObjectKeepItsSprite) {
    ASSERT_TRUE(LoadSceneOk(R"({"objects": [], "templates": [{"name": "Hat", "components": [
        {"component": "SpriteRenderer", "fields": {"sprite": "art/a.png", "color": [1, 0, 0, 0.5], "sortingOrder": 3}}]}]})"));
    // The scene has no live objects, only the template, so the sprite, colour and order on the
    // copy can only have come from it.
    SceneObject* copy = engine_->Instantiate(*engine_->FindByPath("template:/Hat"));
    auto* original = engine_->FindByPath("template:/Hat")->GetComponent<SpriteRenderer>();
    auto* r = copy->GetComponent<SpriteRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetSprite(), original->GetSprite());
    EXPECT_EQ(r->GetColor(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(r->SortingOrder(), 3);
}

TEST_F(SpriteTest, TextureForAnIconBoxKeepsTrimPlacement) {
    SpritePtr corner =
        Sprite::FromFile(WritePng("art/corner.png", 100, 100, {{60, 10, 20, 20, kRed}}));
    SpriteTexture t = corner->TextureAt(renderer_->Sdl(), 50, 50);
    ASSERT_NE(t.texture, nullptr);
    // The 100 px image is fitted to a 50 px box, a factor of 0.5. The opaque square at (60, 10),
    // 20 px wide, lands at (30, 5), 10 px wide, and the transparent margin shows only as this
    // offset.
    EXPECT_EQ(t.placement, (Rect{30, 5, 10, 10}));

    // An SVG is rasterized for the box, not at its nominal size.
    SpritePtr square = Sprite::FromFile(WriteSquareSvg("art/sq.svg", 50, "#00ff00"));
    SpriteTexture big = square->TextureAt(renderer_->Sdl(), 200, 200);
    ASSERT_NE(big.texture, nullptr);
    int w = 0, h = 0;
    SDL_QueryTexture(big.texture, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(big.placement, (Rect{0, 0, 200, 200}));
    // A box without width yields a null texture, which callers have to expect.
    EXPECT_EQ(square->TextureAt(renderer_->Sdl(), 0, 10).texture, nullptr);
}

class MaterialTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        WriteSquareSvg("art/sky.svg", 10, "#00ffff");
        Start();
    }
    // Both cameras name the same file, which serves the sharing test and also means that a bad
    // file is met by two fields.
    static std::string TwoCameras(const std::string& material) {
        return R"({"objects": [
            {"name": "A", "components": [{"component": "Camera", "fields": {"backgroundMaterial": ")" +
               material + R"("}}]},
            {"name": "B", "components": [{"component": "Camera", "fields": {"backgroundMaterial": ")" +
               material + R"("}}]}]})";
    }
};

TEST_F(MaterialTest, FieldsNamingOneFileShareOneMaterial) {
    WriteFile("materials/sky.json", R"({"textures": {"_FrontTex": "art/sky.svg"}})");
    ASSERT_TRUE(LoadSceneOk(TwoCameras("materials/sky.json")));
    MaterialPtr a = engine_->FindObject("A")->GetComponent<Camera>()->BackgroundMaterial();
    MaterialPtr b = engine_->FindObject("B")->GetComponent<Camera>()->BackgroundMaterial();
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    ASSERT_TRUE(a->GetTexture("_FrontTex"));
    EXPECT_EQ(a->GetTexture("_FrontTex")->Path(), "art/sky.svg");
    // A texture name the material file doesn't set reads as null.
    EXPECT_FALSE(a->GetTexture("_BackTex"));

    uint64_t before = engine_->ChangeCount();
    SpritePtr other =
        Sprite::FromFile(WriteSquareSvg("art/night.svg", 10, "#000080"), "art/night.svg");
    // The change is made through A's material and must show through B's. It must also raise the
    // engine's change count.
    a->SetTexture(*engine_, "_FrontTex", other);
    EXPECT_EQ(b->GetTexture("_FrontTex"), other);
    EXPECT_GT(engine_->ChangeCount(), before);
}

struct BadMaterial {
    const char* file;  // the material file's text; null: no file
    const char* error;
};

class MaterialErrorTest : public MaterialTest, public ::testing::WithParamInterface<BadMaterial> {};

TEST_P(MaterialErrorTest, SceneLoadFailsNamingTheFile) {
    // With a null text the file is never written, which produces the missing file case.
    if (GetParam().file) WriteFile("materials/bad.json", GetParam().file);
    platform::Result<> r = LoadScene(TwoCameras("materials/bad.json"));
    EXPECT_FALSE(r.ok());
    // Two fields refer to the bad file, so the number of errors is left open and only the first is
    // examined.
    ASSERT_FALSE(r.errors().empty());
    EXPECT_NE(r.errors()[0].find("materials/bad.json"), std::string::npos) << r.errors()[0];
    EXPECT_NE(r.errors()[0].find(GetParam().error), std::string::npos) << r.errors()[0];
}

// The cases go from no file, through broken JSON and valid JSON of the wrong shape, to an unknown
// key and a well formed material whose texture file is absent.
INSTANTIATE_TEST_SUITE_P(
    Files, MaterialErrorTest,
    ::testing::Values(BadMaterial{nullptr, "is missing"},
                      BadMaterial{"{\"textures\": ", "not valid JSON"},
                      BadMaterial{"[1, 2]", "expected {\"textures\""},
                      BadMaterial{R"({"textures": {}, "shader": "x"})", R"(unknown key "shader")"},
                      BadMaterial{R"({"textures": {"_FrontTex": "art/gone.svg"}})",
                                  R"(texture "_FrontTex": asset file "art/gone.svg" is missing)"}));

}  // namespace
}  // namespace render_test
