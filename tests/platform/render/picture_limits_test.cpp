// Pictures from outside files: sizes and complexity past the limits are refused from the file's
// own header, by name and once, and sprites drawn far larger than the screen are cut before
// SDL sees them.
#include "platform/render/picture_limits.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "platform/render/image_source.h"
#include "platform/storage/paths.h"
#include "render_fixture.h"

namespace render_test {
namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
    return std::string(DRESSUP_SOURCE_DIR) + "/tests/fixtures/hostile/" + name;
}

class PictureLimitsTest : public RenderFixture {
  protected:
    // Puts a fixture into the test's content folder under `rel` and returns its full path, ready
    // for AddSprite; scenes name the same file by `rel`. A fixture that can't be read fails the
    // test, but the helper goes on and writes an empty file.
    std::string Copy(const std::string& fixture, const std::string& rel) {
        Result<std::string> bytes = ReadWholeFile(Fixture(fixture));
        EXPECT_TRUE(bytes) << fixture;
        return WriteFile(rel, bytes.value_or(""));
    }
    // Captures the whole frame anew on each call, so it shows what the last Step drew. PixelOf
    // checks no bounds: x and y must lie within the size given to Start.
    SDL_Color At(int x, int y) {
        SurfacePtr s = renderer_->Capture();
        return PixelOf(s.get(), x, y);
    }
};

TEST_F(PictureLimitsTest, HostilePicturesAreRefusedFromWhatTheirFilesSay) {
    // 300,000 points: seconds of rasterizing for every size it is drawn at.
    std::string polygon =
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><polygon points='";
    // Each point adds two numbers, so the polygon holds 600,000 of them, three times the limit of
    // 200,000 named in the expected message.
    for (int i = 0; i < 300000; ++i)
        polygon += std::to_string(i % 100) + "," + std::to_string(i % 97) + " ";
    // The length is given because the fifth byte is zero: built from the bare literal, the string
    // would end after four bytes.
    const std::string jpeg(
        "\xFF\xD8\xFF\xC0\x00\x11\x08\x4E\x20\x4E\x20\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 21);
    const std::string fifo = dir_ + "/art/fifo.png";
    // WriteFile makes its own parent folders, but mkfifo does not, and it runs before the first
    // WriteFile below.
    fs::create_directories(dir_ + "/art");
    // No process ever writes to this FIFO, so an ordinary blocking open for reading would hang the
    // test instead of failing it. The refusal has to come from the kind of file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Each case pairs a path with a part of the message it must give. The files are written while
    // this array is built. In nul.svg the length of 46 counts 28 characters, the NUL and 17 more,
    // so the nested width of -1 stands behind the NUL; the expected reason is the NUL, not the
    // negative width.
    const std::pair<std::string, std::string> cases[] = {
        {Fixture("width_100000000.svg"),
         "it is 100000000 x 100000000 pixels, past the limit of 16384 a side"},
        {Fixture("size_12000.svg"), "it is 12000 x 12000 pixels, past the limit"},
        {Fixture("claims_30000x30000.png"), "it is 30000 x 30000 pixels, past the limit"},
        {Fixture("negative_size.svg"), "its width or height is negative"},
        {WriteFile("art/polygon.svg", polygon + "'/></svg>"), "it holds more than 200000 numbers"},
        {WriteFile("art/big.jpg", jpeg), "it is 20000 x 20000 pixels"},
        {WriteFile("art/text.png", "no picture here"), "not an SVG file"},
        {WriteFile("art/cut.png", "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR"),
         "its PNG header is broken or cut short"},
        {fifo, "is a FIFO, not a regular file"},
        {WriteFile("art/nul.svg",
                   std::string("<svg width='10' height='10'>\0<svg width='-1'/>", 46)),
         "it holds a NUL byte"},
        // The rasterizer takes a nested <svg>'s size too.
        {WriteFile("art/nested.svg",
                   "<svg width='10' height='10'><svg width='100000000' height='9'/></svg>"),
         "it is 100000000 x 9 pixels, past the limit"},
    };
    // EXPECT rather than ASSERT in the loop lets the remaining cases run after one goes wrong, and
    // the trace tells which path it was.
    for (auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        Result<PictureHeader> inspected = InspectPictureFile(path);
        EXPECT_FALSE(inspected);
        EXPECT_THAT(inspected.error(), ::testing::HasSubstr(why));
    }
    // Every picture the game ships passes, with the size its header gives.
    int checked = 0;
    for (auto& e : fs::recursive_directory_iterator(std::string(DRESSUP_SOURCE_DIR) + "/content")) {
        std::string ext = e.path().extension().string();
        // The comparison is exact, so a picture with another ending, such as .jpeg or .PNG, is
        // passed over without a check.
        if (ext != ".svg" && ext != ".png" && ext != ".jpg") continue;
        Result<PictureHeader> inspected = InspectPictureFile(e.path().string());
        EXPECT_TRUE(inspected) << e.path() << ": " << inspected.error();
        ++checked;
    }
    // Keeps the loop from passing by finding nothing: at least 11 pictures must have been
    // inspected.
    EXPECT_GT(checked, 10);
    // Texts that must pass although a careless scan would stumble: a negative width that stands
    // only in a comment, a prolog with an entity and a root sized by viewBox alone, and a root
    // without any size whose child uses a percentage and an exponent.
    for (const char* svg :
         {"<!-- <svg width='-1'> --><svg width='10' height='10'></svg>",
          "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'b'>]><svg viewBox='0 0 8 8'/>",
          "<svg xmlns='http://www.w3.org/2000/svg'><rect width='100%' height='1e3'/></svg>"}) {
        Result<PictureHeader> inspected = InspectSvgText(svg);
        EXPECT_TRUE(inspected) << svg << ": " << inspected.error();
    }
    // Width and height differ so that swapping them would show.
    Result<PictureHeader> header = InspectPictureFile(WritePng("art/ok.png", 30, 20, {}));
    ASSERT_TRUE(header) << header.error();
    EXPECT_EQ(header->width, 30);
    EXPECT_EQ(header->height, 20);
}

TEST_F(PictureLimitsTest, APicturePastALimitIsReportedOnceByNameAndDrawsNothing) {
    ASSERT_NO_FATAL_FAILURE(Start(100, 100));
    AddCamera("Main Camera", 1);
    // Capturing starts before the sprites are added, so a report made while loading counts as well
    // as one made while drawing.
    ScopedLogCapture log;
    for (const char* name :
         {"width_100000000.svg", "claims_30000x30000.png", "negative_size.svg"}) {
        std::string ext = fs::path(name).extension().string();
        AddSprite(name, Copy(name, std::string("art/") + name));
    }
    // Three pictures over three frames would give nine reports if a refusal were not remembered;
    // the counts below allow three in all, one for each name.
    for (int i = 0; i < 3; ++i) engine_->Step();
    // All three sprites stand at the origin, in the middle of the camera's view, so any of them
    // would show at this pixel. Blue is AddCamera's default background.
    EXPECT_TRUE(SameColor(At(50, 50), kBlue)) << "nothing is drawn";
    EXPECT_EQ(log->Count("[render] cannot load image"), 3);
    EXPECT_EQ(log->Count("width_100000000.svg: it is 100000000 x 100000000 pixels"), 1);
    EXPECT_EQ(log->Count("claims_30000x30000.png: it is 30000 x 30000 pixels"), 1);
    EXPECT_EQ(log->Count("negative_size.svg: its width or height is negative"), 1);
}

TEST_F(PictureLimitsTest, ASpriteDrawnFarLargerThanTheScreenIsCutAndStillCoversIt) {
    ASSERT_NO_FATAL_FAILURE(Start(100, 100));
    AddCamera("Main Camera", 1);
    SpriteRenderer* r = AddSprite("Huge", WriteSquareSvg("art/square.svg", 10, "#ff0000"));
    // The second pass turns the square, so its edges no longer run parallel to the screen's and
    // the cut has to work for slanted edges too.
    for (float rotation : {0.f, 30.f}) {
        SCOPED_TRACE(rotation);
        r->Object().SetLocalRotation(rotation);
        // A zoom of the square far past any screen: its corners are billions of pixels away.
        r->Object().SetLocalScale({3e8f, 3e8f, 1});
        engine_->Step();
        // The middle alone would not notice a piece cut too small, so three corners of the 100 x
        // 100 frame are read as well.
        for (auto [x, y] : {std::pair{0, 0}, {50, 50}, {99, 99}, {0, 99}})
            EXPECT_TRUE(SameColor(At(x, y), kRed)) << x << "," << y;
        // Far off to one side: nothing shows, nothing breaks.
        r->Object().SetLocalPosition({1e9f, 0, 0});
        engine_->Step();
        EXPECT_TRUE(SameColor(At(50, 50), kBlue));
        // Without the move back, the 30 degree pass would begin with the square still far to the
        // side and find blue where it expects red.
        r->Object().SetLocalPosition({0, 0, 0});
    }
}

TEST_F(PictureLimitsTest, CheckingASceneReadsEveryPicturesHeader) {
    ASSERT_NO_FATAL_FAILURE(Start(100, 100));
    // The returned paths are not needed, since the scene names its pictures relative to the
    // content folder.
    Copy("size_12000.svg", "art/huge.svg");
    Copy("claims_30000x30000.png", "art/bomb.png");
    WriteSquareSvg("art/fine.svg", 10, "#ff0000");
    const std::string scene = WriteFile("scenes/hostile.json", R"({"objects": [
        {"name": "A", "components": [{"component": "SpriteRenderer", "fields": {"sprite": "art/huge.svg"}}]},
        {"name": "B", "components": [{"component": "SpriteRenderer", "fields": {"sprite": "art/bomb.png"}}]},
        {"name": "C", "components": [{"component": "SpriteRenderer", "fields": {"sprite": "art/fine.svg"}}]}]})");
    // The check must go on past the first bad picture: A and B are both reported, in scene order,
    // and C adds nothing.
    platform::Result<> checked = engine_->CheckScene(scene);
    EXPECT_FALSE(checked.ok());
    // Has to be an ASSERT, because the lines below index the first two errors.
    ASSERT_EQ(checked.errors().size(), 2u) << ::testing::PrintToString(checked.errors());
    EXPECT_THAT(checked.errors()[0], ::testing::HasSubstr("object \"/A\""));
    EXPECT_THAT(checked.errors()[0],
                ::testing::HasSubstr(
                    "picture \"art/huge.svg\" cannot be drawn: it is 12000 x 12000 pixels"));
    EXPECT_THAT(checked.errors()[1],
                ::testing::HasSubstr(
                    "picture \"art/bomb.png\" cannot be drawn: it is 30000 x 30000 pixels"));
    // Loading to run does not open the pictures: they are refused when first drawn.
    EXPECT_TRUE(engine_->LoadScene(scene).ok());
}

}  // namespace
}  // namespace render_test
