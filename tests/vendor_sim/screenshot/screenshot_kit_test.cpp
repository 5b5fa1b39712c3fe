// The screenshot kit stand-in: where desktop pictures go, what a capture writes, and which files
// the gallery accepts.
#include "vendor_sim/screenshot/screenshot_kit.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "support/full_disk.h"
#include "vendor_sim/screenshot/pictures_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using namespace platform::screenshot;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sets an environment variable for the scope, and puts back what was there.
class ScopedEnv {
  public:
    // The old value is copied into a string before the change, because the pointer from getenv may
    // not survive setenv. Passing nullopt removes the variable, which is different from setting it
    // to "". Only the name pointer is kept, so the name must outlive this object; the tests pass
    // literals.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // An empty old_ means the variable did not exist before, so it is removed and not left as an
    // empty string.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Gives each test its own directory, engine and kit. No renderer is added in SetUp: a test that
// needs pictures calls StartDrawing, and one that skips it sees how the kit behaves with nothing
// drawing the screen.
class ScreenshotKitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The scene in StartDrawing names its components as text (Camera, Canvas, UiRect,
        // UiImage), so their types are registered before any scene is loaded.
        RegisterRenderComponents();
        RegisterUiComponents();
        // mkdtemp fills in the XXXXXX in place, which is why the pattern is a local array.
        char pattern[] = "/tmp/screenshot_kit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "pictures");
        EngineConfig c;
        c.waitForSharpRasters = true;  // pictures are compared pixel for pixel
        c.contentDir = dir.string();
        c.fixedDeltaTime = 0.1;
        engine = std::make_unique<Engine>(c);
        kit = &ScreenshotKit::Install(*engine, {(dir / "pictures").string(), "Closet"});
    }
    void TearDown() override {
        // The engine goes first, while the folder its contentDir names still exists.
        engine.reset();
        fs::remove_all(dir);
    }
    // A headless 64x48 screen: a grey camera background under a canvas whose left half is red.
    void StartDrawing() {
        RendererConfig rc;
        rc.width = 64;
        rc.height = 48;
        auto made = Renderer::Create(*engine, rc);
        // The error is copied out before the value is moved from the result. On failure r stays
        // null, and the assertion prints the reason.
        const std::string error = made.error();
        auto r = made ? std::move(made).value() : nullptr;
        // A fatal assertion only returns from this helper, not from the test that called it, so
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(r) << error;
        engine->AddModule(std::move(r));
        const std::string scene = dir / "scene.json";
        // The red rectangle is 32 wide and 48 high, anchored at a corner, so on the 64x48 screen
        // it covers x from 0 to 31 over the full height.
        std::ofstream(scene) << R"({"objects": [
            {"name": "Camera", "components": [{"component": "Camera",
                "fields": {"backgroundColor": "#808080"}}]},
            {"name": "Canvas", "components": [{"component": "Canvas",
                "fields": {"scaleMode": "Constant"}}], "children": [
                {"name": "Red", "components": [
                    {"component": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                        "pivot": [0, 0], "anchoredPosition": [0, 0], "size": [32, 48]}},
                    {"component": "UiImage", "fields": {"color": "#ff0000"}}]}]}]})";
        auto loaded = engine->LoadScene(scene);
        ASSERT_TRUE(loaded.ok()) << loaded.errors().front();
        engine->Step();
    }
    std::string Picture(const std::string& name) { return (dir / "pictures" / name).string(); }
    // Keeps only the messages of one level, in the order they were logged, so tests can match them
    // by index.
    std::vector<std::string> Lines(LogLevel level) {
        std::vector<std::string> out;
        for (auto& e : log->Entries())
            if (e.level == level) out.push_back(e.message);
        return out;
    }

    fs::path dir;
    ScopedLogCapture log;
    std::unique_ptr<Engine> engine;
    // Not owned: it comes from Install on this engine and must not be used after engine.reset().
    ScreenshotKit* kit = nullptr;
};

struct Rgb {
    int r, g, b;
};

// The colour at picture pixel x, y (top-left origin) of a decoded image.
Rgb PixelOf(SDL_Surface* image, int x, int y) {
    // Converting to RGB24 gives three bytes per pixel in the order r, g, b, whatever layout the
    // decoded file had.
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGB24, 0));
    // Rows are stepped by pitch, as SDL may pad them beyond w * 3 bytes. For x = 48, y = 24 the
    // offset is 24 * pitch + 144. Nothing checks the bounds, so x and y must lie inside the image.
    const auto* p = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch + x * 3;
    return {p[0], p[1], p[2]};
}

// Compares channel by channel, because JPEG is lossy and exact values cannot be expected. With
// tolerance 8, a wanted 128 accepts 120 to 136.
bool Near(Rgb got, Rgb want, int tolerance) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

TEST_F(ScreenshotKitTest, PicturesFolderFollowsTheUserDirsFile) {
    struct Case {
        const char* what;
        std::optional<std::string> userDirs;  // the file's text; none: no file
        bool ownConfigHome;                   // the file sits under XDG_CONFIG_HOME
        std::string want;                     // under HOME
    };
    const Case cases[] = {
        {"no user-dirs file", std::nullopt, false, "/Pictures"},
        {"an entry under HOME", "# made by hand\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", false,
         "/Bilder"},
        {"HOME itself means unset", "XDG_PICTURES_DIR=\"$HOME/\"\n", false, "/Pictures"},
        {"no pictures entry", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", false, "/Pictures"},
        {"the later line wins", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n",
         false, "/B"},
        {"XDG_CONFIG_HOME is where the file is", "XDG_PICTURES_DIR=\"$HOME/Fotos\"", true,
         "/Fotos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a home named after it, so a folder made by one case cannot satisfy the
        // "made when missing" check of another.
        const fs::path home = dir / "home" / c.what;
        const fs::path config = c.ownConfigHome ? dir / "config" / c.what : home / ".config";
        fs::create_directories(config);
        if (c.userDirs) std::ofstream(config / "user-dirs.dirs") << *c.userDirs;
        // HOME is given with a trailing slash while the expected path is built without one, so a
        // doubled slash in the result would fail the comparison.
        ScopedEnv setHome("HOME", home.string() + "/");
        // Without its own config home the case removes XDG_CONFIG_HOME, so a value from the
        // machine running the test cannot interfere and the file is found under HOME/.config.
        ScopedEnv setConfig("XDG_CONFIG_HOME",
                            c.ownConfigHome ? std::optional(config.string()) : std::nullopt);
        Result<std::string> folder = ResolvePicturesFolder("");
        EXPECT_EQ(folder.value_or(""), home.string() + c.want);
        EXPECT_TRUE(fs::is_directory(home.string() + c.want)) << "made when missing";
        // A successful Result has an empty error text.
        EXPECT_EQ(folder.error(), "");
    }
}

TEST_F(ScreenshotKitTest, PicturesFolderOverrideAndItsFailures) {
    const std::string given = (dir / "given/deeper").string();
    // The trailing slash is dropped from the result, and both missing levels of the path are
    // created.
    EXPECT_EQ(ResolvePicturesFolder(given + "/").value_or(""), given);
    EXPECT_TRUE(fs::is_directory(given));

    // A regular file cannot have a folder beneath it, so creating the path fails whatever
    // permissions the test runs with.
    std::ofstream(dir / "plain_file") << "x";
    Result<std::string> blocked = ResolvePicturesFolder((dir / "plain_file/sub").string());
    EXPECT_FALSE(blocked);
    EXPECT_THAT(blocked.error(), ::testing::StartsWith("cannot use the pictures folder " +
                                                       (dir / "plain_file/sub").string() + ": "));

    // Stays in force to the end of the test, so the kit calls below run without HOME as well.
    ScopedEnv noHome("HOME", std::nullopt);
    Result<std::string> homeless = ResolvePicturesFolder("");
    EXPECT_FALSE(homeless);
    EXPECT_EQ(homeless.error(),
              "no pictures folder: HOME is not set and no pictures folder was given");

    // The kit reports it once, however often it is asked.
    kit->Configure({"", "Closet"});
    EXPECT_EQ(kit->PicturesFolder(), "");
    EXPECT_EQ(kit->PicturesFolder(), "");
    EXPECT_THAT(Lines(LogLevel::Error),
                ElementsAre("[screenshot] no pictures folder: HOME is not set and no pictures "
                            "folder was given"));
}

TEST_F(ScreenshotKitTest, CaptureWritesTheDrawnFrameInTheAskedFormat) {
    ASSERT_NO_FATAL_FAILURE(StartDrawing());
    struct Case {
        const char* name;
        ImageFormat format;
        ColorFormat color;
        bool includeUi;
        bool alpha;  // the file keeps an alpha channel
    };
    // The JPEG case asks for Rgba and still expects no alpha, since the format has no such
    // channel. Only the last case leaves the UI out.
    for (const Case& c : {Case{"a.jpg", ImageFormat::Jpeg, ColorFormat::Rgba, true, false},
                          Case{"b.png", ImageFormat::Png, ColorFormat::Rgb, true, false},
                          Case{"c.png", ImageFormat::Png, ColorFormat::Rgba, false, true}}) {
        SCOPED_TRACE(c.name);
        CaptureOptions o;
        o.format = c.format;
        o.colorFormat = c.color;
        o.includeUi = c.includeUi;
        o.recomputeAlphaMask = true;
        ASSERT_TRUE(kit->CaptureScreenshot(Picture(c.name), o));
        SurfacePtr image(IMG_Load(Picture(c.name).c_str()));
        ASSERT_TRUE(image) << IMG_GetError();
        EXPECT_EQ(image->w, 64);
        EXPECT_EQ(image->h, 48);
        // SDL gives a surface without an alpha channel an Amask of 0.
        EXPECT_EQ(image->format->Amask != 0, c.alpha);
        // x = 48 lies to the right of the red rectangle, so this pixel shows the camera's #808080,
        // which is 128 per channel, with or without the UI.
        EXPECT_TRUE(Near(PixelOf(image.get(), 48, 24), {128, 128, 128}, 8)) << "the background";
        // x = 8 lies inside the red rectangle: red when the UI is included, the grey behind it
        // when it is not.
        const Rgb left = PixelOf(image.get(), 8, 24);
        EXPECT_TRUE(c.includeUi ? Near(left, {255, 0, 0}, 8) : Near(left, {128, 128, 128}, 8))
            << left.r << "," << left.g << "," << left.b;
    }
    EXPECT_THAT(kit->GalleryFiles(), IsEmpty()) << "nothing exported to the gallery";
    EXPECT_THAT(Lines(LogLevel::Error), IsEmpty());
}

TEST_F(ScreenshotKitTest, CaptureFailuresNameTheFileAndLeaveNothing) {
    const std::string path = Picture("shot.jpg");
    // Has to come before StartDrawing, since this failure depends on the engine having no renderer
    // yet.
    EXPECT_FALSE(kit->CaptureScreenshot(path, {}));
    EXPECT_FALSE(fs::exists(path));

    ASSERT_NO_FATAL_FAILURE(StartDrawing());
    const std::string nowhere = (dir / "missing/shot.jpg").string();
    EXPECT_FALSE(kit->CaptureScreenshot(nowhere, {}));
    EXPECT_FALSE(fs::exists(nowhere));
    EXPECT_FALSE(kit->CaptureScreenshot("", {}));

    const auto errors = Lines(LogLevel::Error);
    // One error for each refused capture, in call order: no renderer, missing folder, empty name.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0],
              "[screenshot] cannot write " + path + ": nothing draws the screen (no renderer)");
    EXPECT_THAT(errors[1], ::testing::StartsWith("[screenshot] cannot write " + nowhere + ": "));
    EXPECT_EQ(errors[2], "[screenshot] cannot capture: no file name was given");
}

TEST_F(ScreenshotKitTest, OnAFullDiskNoPictureIsReportedWrittenAndNoFileIsLeft) {
    ASSERT_NO_FATAL_FAILURE(StartDrawing());
    Renderer* renderer = engine->GetModule<Renderer>();
    const std::string jpeg = Picture("shot.jpg"), png = Picture("shot.png"),
                      frame = Picture("frame.png");
    CaptureOptions asPng;
    asPng.format = ImageFormat::Png;
    // These start as true so that the checks below pass only if each call really returned false.
    bool jpegWritten = true, pngWritten = true, frameWritten = true;
    {
        // The limit covers just the three writes. Their results are checked after the scope ends,
        // when files can be written normally again.
        test_support::ScopedFullDisk full(40);  // less than the smallest of these pictures
        jpegWritten = kit->CaptureScreenshot(jpeg, {});
        pngWritten = kit->CaptureScreenshot(png, asPng);
        frameWritten = renderer->SavePng(frame);
    }
    EXPECT_FALSE(jpegWritten);
    EXPECT_FALSE(pngWritten);
    EXPECT_FALSE(frameWritten);
    for (const std::string& path : {jpeg, png, frame}) {
        EXPECT_FALSE(fs::exists(path)) << path;
        // A leftover temporary file beside the target would count as a failure too, not just a
        // partial picture.
        EXPECT_FALSE(fs::exists(path + ".tmp")) << path;
    }
    const auto errors = Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_THAT(errors[0], ::testing::StartsWith("[screenshot] cannot write " + jpeg + ": "));
    // The renderer reports its own failure under its own tag, as SavePng was called without going
    // through the kit.
    EXPECT_THAT(errors[2], ::testing::StartsWith("[render] cannot write the screenshot " + frame));
    EXPECT_FALSE(kit->AddFileToGallery(jpeg));
}

TEST_F(ScreenshotKitTest, AnAsynchronousCaptureIsWrittenAtTheEndOfTheFrame) {
    ASSERT_NO_FATAL_FAILURE(StartDrawing());
    CaptureOptions o;
    o.async = true;
    o.exportToGallery = true;
    ASSERT_TRUE(kit->CaptureScreenshot(Picture("later.jpg"), o));
    // The true above only means the capture was accepted; the file does not exist until the next
    // Step has run.
    EXPECT_FALSE(fs::exists(Picture("later.jpg")));
    engine->Step();
    EXPECT_TRUE(fs::exists(Picture("later.jpg")));
    // The gallery export waits for the file as well, and is done within the same Step.
    EXPECT_THAT(kit->GalleryFiles(), ElementsAre(Picture("later.jpg")));
}

TEST_F(ScreenshotKitTest, GalleryTakesOnlyFilesThatArePicturesAndThePictureTaken) {
    ASSERT_NO_FATAL_FAILURE(StartDrawing());
    CaptureOptions o;
    o.exportToGallery = true;
    ASSERT_TRUE(kit->CaptureScreenshot(Picture("taken.jpg"), o));
    // The second request succeeds without adding a duplicate: the path appears once in
    // GalleryFiles and is logged once.
    EXPECT_TRUE(kit->AddFileToGallery(Picture("taken.jpg"))) << "already there, still a yes";

    // Opening the stream already creates the file, and as nothing is written it stays at zero
    // bytes.
    std::ofstream(Picture("empty.jpg")).flush();
    std::ofstream(Picture("text.jpg")) << "not a picture at all";
    // Another picture where the kit wrote its own: not the picture taken.
    ASSERT_TRUE(kit->CaptureScreenshot(Picture("replaced.png"), {ImageFormat::Png}));
    {
        SurfacePtr small(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 24, SDL_PIXELFORMAT_RGB24));
        // Overwrites the 64x48 capture with an 8x8 picture that decodes without trouble, so only
        // the kit's memory of what it took at this path can expose the swap. The same picture
        // saved as other.png has no capture to be compared with and is accepted.
        ASSERT_EQ(IMG_SavePNG(small.get(), Picture("replaced.png").c_str()), 0);
        ASSERT_EQ(IMG_SavePNG(small.get(), Picture("other.png").c_str()), 0);
    }
    EXPECT_FALSE(kit->AddFileToGallery(Picture("absent.jpg")));
    EXPECT_FALSE(kit->AddFileToGallery(Picture("empty.jpg")));
    EXPECT_FALSE(kit->AddFileToGallery(Picture("text.jpg")));
    EXPECT_FALSE(kit->AddFileToGallery(Picture("replaced.png")));
    EXPECT_TRUE(kit->AddFileToGallery(Picture("other.png"))) << "any picture the kit did not take";

    EXPECT_THAT(kit->GalleryFiles(), ElementsAre(Picture("taken.jpg"), Picture("other.png")));
    kit->Configure({(dir / "pictures").string(), "Closet", /*galleryAccepts=*/false});
    // This file was accepted a moment ago, yet the answer is now no: a gallery that takes nothing
    // outranks "already there".
    EXPECT_FALSE(kit->AddFileToGallery(Picture("other.png"))) << "a device whose gallery is down";
    EXPECT_THAT(Lines(LogLevel::Info),
                ElementsAre("[screenshot] added to the gallery: " + Picture("taken.jpg"),
                            "[screenshot] added to the gallery: " + Picture("other.png")));
    const auto warnings = Lines(LogLevel::Warning);
    // One warning for each refusal, in call order; the accepted files add none.
    ASSERT_EQ(warnings.size(), 5u);
    const std::string no = "[screenshot] not added to the gallery: ";
    EXPECT_EQ(warnings[0], no + Picture("absent.jpg") + ": there is no such file");
    EXPECT_EQ(warnings[1], no + Picture("empty.jpg") + ": the file is empty");
    EXPECT_THAT(warnings[2], ::testing::StartsWith(no + Picture("text.jpg") +
                                                   ": it does not decode as a picture ("));
    EXPECT_EQ(warnings[3],
              no + Picture("replaced.png") + ": it is 8x8, the picture taken was 64x48");
    EXPECT_EQ(warnings[4], no + Picture("other.png") + ": the gallery accepts no files");
}

TEST(ScreenshotFileNames, UnsafeCharactersAndTakenNames) {
    EXPECT_EQ(FileNameSafe("Dress Up"), "Dress Up");
    EXPECT_EQ(FileNameSafe("a/b\\c:d*e?f\"g<h>i|j"), "a_b_c_d_e_f_g_h_i_j");
    // Control characters are replaced too, here a tab, a newline and DEL (0x7f), while the letters
    // around them stay.
    EXPECT_EQ(FileNameSafe(std::string("tab\there\nand\x7f")), "tab_here_and_");
    EXPECT_EQ(FileNameSafe("옷장 ünï"), "옷장 ünï") << "letters of any script stay";

    char pattern[] = "/tmp/screenshot_names-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string stem = std::string(pattern) + "/Shot";
    // The plain name is used while it is free; numbering starts at _2, so there is never a _1.
    EXPECT_EQ(FreeFilePath(stem, ".jpg"), stem + ".jpg");
    std::ofstream(stem + ".jpg") << "1";
    EXPECT_EQ(FreeFilePath(stem, ".jpg"), stem + "_2.jpg");
    std::ofstream(stem + "_2.jpg") << "2";
    // The link's target is never created. A check that follows links would call this name free,
    // and a write there would then go through the link to another path.
    fs::create_symlink(stem + "_gone", stem + "_3.jpg");
    EXPECT_EQ(FreeFilePath(stem, ".jpg"), stem + "_4.jpg") << "a dangling link is taken too";
    // A name is taken only together with its extension, so the .jpg files do not push the .png to
    // a number.
    EXPECT_EQ(FreeFilePath(stem, ".png"), stem + ".png");
    fs::remove_all(pattern);
}

}  // namespace
