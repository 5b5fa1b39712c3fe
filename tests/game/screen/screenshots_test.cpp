// The decorator's gallery screenshot (three frames, the status popup and its messages), the
// keyboard screenshot tool, and what --check reports about both and the exit button.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/ads/ad_manager.h"
#include "game/ads/ads_fixture.h"
#include "game/audio/music_fixture.h"
#include "game/audio/settings.h"
#include "game/decorator/decorator_checks.h"
#include "game/decorator/slot_decorator.h"
#include "game/register.h"
#include "game/screen/screenshots_check.h"
#include "game/screen/screenshots_maker.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/render/renderer.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"
#include "support/bound_engine.h"
#include "vendor_sim/ads/ad_simulator.h"
#include "vendor_sim/screenshot/screenshot_kit.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using Quarn::ScreenshotsMaker;
using Quarn::SlotDecorator::SlotDecorator;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using V = std::vector<std::string>;

// Small enough to write and read back quickly. The boxes in Scene() and the pixel positions in the
// tests are laid out for this size, so they have to change together with it.
constexpr int kWidth = 120, kHeight = 80;
// The moment behind the file names the tests expect: 20240131_235959 in the gallery and
// 20240131235959 from the keyboard tool. The month is written with two digits, January as 01.
const LocalTime kMoment{2024, 1, 31, 23, 59, 59};

// A UI box whose rectangle hangs from its parent's bottom-left corner, in screen pixels.
std::string Num(float v) {
    // %g leaves out needless zeros, so 60.0f becomes "60", which is a valid JSON number and keeps
    // the scene text readable.
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
// Anchors and pivot are all at 0, so r.x and r.y are the distance of the box's lower left corner
// from its parent's. Names and components are pasted in unescaped and must already be valid JSON
// text.
std::string Box(const std::string& name, Rect r, const std::string& components,
                const std::string& children = "") {
    std::string s = R"({"name": ")" + name + R"(", "components": [{"component": "UiRect", "fields":
        {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
                    Num(r.x) + ", " + Num(r.y) + R"(], "size": [)" + Num(r.w) + ", " + Num(r.h) +
                    "]}}";
    // The comma belongs to the optional part. Written without a condition, a box with no further
    // components would end its list with a comma and the scene would not parse.
    if (!components.empty()) s += ", " + components;
    s += "]";
    if (!children.empty()) s += R"(, "children": [)" + children + "]";
    return s + "}";
}
std::string Image(const std::string& color) {
    return R"({"component": "UiImage", "fields": {"color": ")" + color + R"("}})";
}
// A button calling one of the decorator's bound methods.
std::string DecoratorButton(const std::string& name, Rect r, const std::string& method) {
    // The binding names its target by object path, component and method, so it depends on the
    // camera object in Scene() being called "Main Camera".
    return Box(name, r,
               Image("#ffffff") + R"(, {"component": "UiButton", "fields": {"onPress": [
                   {"target": {"object": "/Main Camera", "component": "SlotDecorator"},
                    "method": ")" +
                   method + R"("}]}})");
}

// The inside of a JSON object without its braces, which Scene() adds. A test can thus pass an
// empty string or a single field to leave the others unset.
const std::string kDecoratorFields = R"("popupScreenshot": "/Overlay/Popup", "canvas": "/Canvas",
                                        "audioMakeScreenshot": "audio/shutter.wav")";

// The decorator on the camera; `canvas` (red cover on the left, the screenshot button) and a
// second canvas above it holding a green badge and the status popup (switched on in the file,
// so that start-up has to close it). `more` adds objects.
std::string Scene(const std::string& decoratorFields = kDecoratorFields,
                  const std::string& more = "") {
    // `more` goes straight after the last object, so it must begin with a comma. The places tests
    // click follow from the boxes: Shot covers x 80 to 110 and y 5 to 25, so (95, 15) is its
    // middle; Close starts at the popup's corner (10, 30) and is 20 by 20, so (20, 40) is its
    // middle.
    return R"({"objects": [
        {"name": "Main Camera", "components": [
            {"component": "Camera", "fields": {"backgroundColor": "#0000ff"}},
            {"component": "TouchScreen"},
            {"component": "SlotDecorator", "fields": {)" +
           decoratorFields + R"(}}]},
        {"name": "Events", "components": [{"component": "UiEvents"}]},
        {"name": "Speaker", "components": [{"component": "AudioSource"}]},
        {"name": "Canvas", "components": [
            {"component": "Canvas", "fields": {"scaleMode": "Constant"}},
            {"component": "UiHitTester"}], "children": [)" +
           Box("Cover", {0, 0, 60, 80}, Image("#ff0000")) + ", " +
           DecoratorButton("Shot", {80, 5, 30, 20}, "MakeScreenshotToGallery") + R"(]},
        {"name": "Overlay", "components": [
            {"component": "Canvas", "fields": {"scaleMode": "Constant", "sortingOrder": 5}},
            {"component": "UiHitTester"}], "children": [)" +
           Box("Badge", {100, 60, 20, 20}, Image("#00ff00")) + ", " +
           Box("Popup", {10, 30, 80, 40}, Image("#ffffff"),
               Box("Message", {0, 20, 80, 20}, R"({"component": "UiText"})") + ", " +
                   DecoratorButton("Close", {0, 0, 20, 20}, "CloseScreenshotStatusPopup")) +
           "]}" + more + R"(], "templates": []})";
}

// Signed ints and not bytes, so that -1 can stand for a picture that did not load and differences
// can be taken without wrapping.
struct Rgb {
    int r, g, b;
};

class ScreenshotsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game::RegisterGameComponents();
        RegisterRenderComponents();
        RegisterUiComponents();
        RegisterAudioComponents();
        // The settings are shared by the whole process. Dropping them here keeps a sound switch
        // set by an earlier test out of this one.
        Quarn::Audio::Settings::Unload();
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // has made.
        char pattern[] = "/tmp/screenshots_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The pictures folder is left out on purpose: it has to come from taking a picture, and
        // one test checks that it does not appear when none is taken.
        fs::create_directories(dir / "content/audio");
        fs::create_directories(dir / "data");
        // The stream is a temporary and is closed at the end of the statement, so the sound is
        // complete on disk before an engine asks for it.
        std::ofstream(dir / "content/audio/shutter.wav", std::ios::binary)
            << music_test::ToneWav(1.0);
        // Start() hands this to the screenshot kit, so a test that wants another product name,
        // folder or gallery answer has to change it before Start().
        kitConfig = {(dir / "pictures").string(), "Closet"};
    }
    void TearDown() override {
        // The engine goes before its folders do, so nothing still running can use or write files
        // under a directory that is being removed.
        engine.reset();
        Quarn::Audio::Settings::Unload();
        fs::remove_all(dir);
    }

    // What may differ between two engines of one test. The defaults give an unnamed platform, no
    // stored preferences, a data folder and no ads.
    struct Run {
        std::string platform;
        std::map<std::string, int> prefs;
        bool dataDir = true;
        bool ads = false;  // the ad simulator, ready in a few frames
    };
    // A fresh engine (input, headless drawing, sound, the kit), the clock pinned, then the scene.
    void Start(const std::string& sceneJson, const Run& run) {
        // A test may call Start several times. The old engine and the shared settings are dropped
        // first, so the new one starts from the preferences given in `run`. The raw pointers
        // below, and whatever a test looked up earlier, belong to the old engine and are set or
        // fetched anew.
        engine.reset();
        Quarn::Audio::Settings::Unload();
        EngineConfig c;
        c.waitForSharpRasters = true;  // pictures are compared pixel for pixel
        c.contentDir = (dir / "content").string();
        if (run.dataDir) c.dataDir = (dir / "data").string();
        c.fixedDeltaTime = 0.1;
        c.platformName = run.platform;
        engine = std::make_unique<Engine>(c);
        // The engine takes ownership of the module; the fixture keeps a plain pointer that is good
        // until the next Start or TearDown.
        input = static_cast<Input*>(engine->AddModule(std::make_unique<Input>(*engine)));
        RendererConfig rc;
        rc.width = kWidth;
        rc.height = kHeight;
        auto made = Renderer::Create(*engine, rc);
        // The error text is taken before the value is moved out of the result, so that a failed
        // creation can still say why in the assertion below.
        const std::string error = made.error();
        auto r = made ? std::move(made).value() : nullptr;
        ASSERT_TRUE(r) << error;
        renderer = static_cast<Renderer*>(engine->AddModule(std::move(r)));
        audio = static_cast<Audio*>(engine->AddModule(std::make_unique<Audio>()));
        // The simulator, the kit, the clock and the preferences are all in place before the scene
        // loads, since components may use them as soon as they start.
        if (run.ads) sim = &ads::AdSimulator::Install(*engine, ads_test::Quick());
        kit = &screenshot::ScreenshotKit::Install(*engine, kitConfig);
        engine->GetServices().SetFixedTime(kMoment);
        for (auto& [key, value] : run.prefs) engine->Prefs().SetInt(key, value);
        const std::string path = (dir / "content/scene.json").string();
        std::ofstream(path) << sceneJson;
        auto loaded = engine->LoadScene(path);
        // A fatal assertion leaves only this function, not the test that called it. That is why
        // the tests wrap Start in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(loaded.ok()) << loaded.errors().front();
    }
    void Start(const std::string& sceneJson) { Start(sceneJson, Run{}); }

    SlotDecorator& D() {
        // Looked up afresh on each call, since Start replaces the engine and with it the
        // decorator. The scene must hold "/Main Camera", as neither lookup is checked.
        return *engine->FindByPath("/Main Camera")->GetComponent<SlotDecorator>();
    }
    SceneObject* At(const std::string& path) { return engine->FindByPath(path); }
    std::string Message() {
        return At("/Overlay/Popup/Message")->GetComponent<UiText>()->GetText();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine->Step();
    }
    // A mouse click at a screen point: down in one frame, up (the click) in the next.
    void Click(Vec2 p) {
        for (ReplayKind kind : {ReplayKind::MouseDown, ReplayKind::MouseUp}) {
            ReplayEvent e;
            e.kind = kind;
            e.x = p.x;
            // Scene boxes count y from the bottom, mouse events from the top. The Shot button's
            // middle at (95, 15) is sent as (95, 65) in a window 80 high.
            e.y = static_cast<float>(kHeight) - p.y;
            input->Push(e);
            // A frame for each event, as a press and a release in the same frame would not be the
            // two-frame click described above. A click therefore costs two steps, which matters
            // where a test counts frames.
            Step();
        }
    }
    void ClickShot() { Click({95, 15}); }
    void PressKey(Key key) {
        // Down and up are fed in separate frames here too, so the key is released again before the
        // next press and a second P counts as a new one.
        for (ReplayKind kind : {ReplayKind::KeyDown, ReplayKind::KeyUp}) {
            ReplayEvent e;
            e.kind = kind;
            e.key = key;
            input->Push(e);
            Step();
        }
    }
    std::string Picture(const std::string& name) { return (dir / "pictures" / name).string(); }
    // The screenshot code's own lines at a level (other parts of the decorator log too).
    V Ours(LogLevel level) {
        V out;
        // An entry is added once at most, because no tag is the beginning of another: the closing
        // bracket keeps "[Screenshot]" from matching "[ScreenshotsMaker]".
        for (auto& e : log->Entries())
            for (const char* tag : {"[MakeScreenshotToGallery]", "[ShowScreenshotStatusPopup]",
                                    "[CloseScreenshotStatusPopup]", "[Screenshot]",
                                    "[ScreenshotsMaker]", "Screenshot saved to "})
                if (e.level == level && e.message.starts_with(tag)) out.push_back(e.message);
        return out;
    }
    // Unlike Ours, this looks at every level, so it also serves to prove that a line was not
    // logged at all.
    V With(const std::string& prefix) {
        V out;
        for (auto& m : log->Messages())
            if (m.starts_with(prefix)) out.push_back(m);
        return out;
    }
    // Here y counts from the top of the picture, unlike the scene's boxes. The size is handed back
    // through w and h when they are asked for.
    static Rgb PixelOf(const std::string& file, int x, int y, int* w = nullptr, int* h = nullptr) {
        SurfacePtr image(IMG_Load(file.c_str()));
        EXPECT_TRUE(image) << file << ": " << IMG_GetError();
        // EXPECT_TRUE does not stop the function, so a failed load returns here. The -1 values
        // cannot pass for a colour the tests look for: those have a channel at 255, and 256 is far
        // beyond the tolerance in Near.
        if (!image) return {-1, -1, -1};
        // Converting to RGB24 gives three bytes per pixel in the order red, green, blue, whatever
        // the file held. Pixel (20, 40) then starts 40 rows of `pitch` bytes plus 60 bytes in; the
        // pitch is used because a row may be padded beyond 360 bytes.
        SurfacePtr rgb(SDL_ConvertSurfaceFormat(image.get(), SDL_PIXELFORMAT_RGB24, 0));
        if (w) *w = rgb->w;
        if (h) *h = rgb->h;
        const auto* p = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch + x * 3;
        return {p[0], p[1], p[2]};
    }
    static bool Near(Rgb got, Rgb want) {
        // The gallery picture is a JPEG, which does not keep colours exactly, so a channel may be
        // off by up to 24. The scene uses pure red, green and blue, which stay far apart even so.
        return std::abs(got.r - want.r) <= 24 && std::abs(got.g - want.g) <= 24 &&
               std::abs(got.b - want.b) <= 24;
    }

    fs::path dir;
    ScopedLogCapture log;
    game_test::BoundEngine engine;
    Input* input = nullptr;
    Renderer* renderer = nullptr;
    Audio* audio = nullptr;
    ads::AdSimulator* sim = nullptr;
    screenshot::ScreenshotKit* kit = nullptr;
    screenshot::KitConfig kitConfig;
};

TEST_F(ScreenshotsTest, GalleryShotHidesTheUiForOneDrawnFrameAndReportsTheAlbum) {
    ASSERT_NO_FATAL_FAILURE(Start(Scene()));
    EXPECT_FALSE(At("/Overlay/Popup")->ActiveSelf()) << "start-up closes the status popup";
    Step();
    // Taken before the press, so the counts below show the screenshot's routine alone, whatever
    // else the scene keeps running.
    const size_t routines = engine->RoutineCount();
    const std::string file = Picture("Closet_20240131_235959.jpg");

    // Frame N: the press hides the UI; the frame drawn without it is the picture.
    ClickShot();
    EXPECT_FALSE(At("/Canvas")->ActiveSelf());
    EXPECT_FALSE(At("/Overlay/Popup")->ActiveSelf());
    // The file is there by the end of the very frame that handled the release, so the shot is
    // taken from that frame's drawing and not from a later one.
    ASSERT_TRUE(fs::exists(file));
    int w = 0, h = 0;
    // (20, 40) lies within the red cover, which is 60 wide and as high as the screen. Blue is the
    // camera's background, so seeing it proves that the canvas was gone when the picture was
    // drawn.
    EXPECT_TRUE(Near(PixelOf(file, 20, 40, &w, &h), {0, 0, 255}))
        << "the cover under canvas is hidden";
    // The badge is 60 to 80 from the bottom, which is row 0 to 20 from the top of the picture, so
    // (110, 10) is its middle. It belongs to the other canvas, which is not hidden.
    EXPECT_TRUE(Near(PixelOf(file, 110, 10), {0, 255, 0})) << "other UI stays in the picture";
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_THAT(kit->GalleryFiles(), ElementsAre(file));

    // Frame N+1: the UI is back and the popup tells where the picture went.
    Step();
    EXPECT_TRUE(At("/Canvas")->ActiveSelf());
    EXPECT_TRUE(At("/Overlay/Popup")->ActiveSelf());
    EXPECT_EQ(Message(), "Screenshot was successfully saved in album 'Closet'");
    // The popup is already open while the routine still waits for one more frame.
    EXPECT_EQ(engine->RoutineCount(), routines + 1);
    // Frame N+2: the routine ends.
    Step();
    EXPECT_EQ(engine->RoutineCount(), routines);
    for (LogLevel level : {LogLevel::Info, LogLevel::Warning, LogLevel::Error})
        EXPECT_THAT(Ours(level), IsEmpty()) << "success is told by the popup alone";

    // The popup's close control; the UI's own switch pair.
    Click({20, 40});
    EXPECT_FALSE(At("/Overlay/Popup")->ActiveSelf());
    D().HideCanvas();
    EXPECT_FALSE(At("/Canvas")->ActiveSelf());
    D().ShowCanvas();
    EXPECT_TRUE(At("/Canvas")->ActiveSelf());
}

TEST_F(ScreenshotsTest, ShotsInOneSecondGetTheirOwnFilesAndTheNameLosesOnlyUnsafeCharacters) {
    // The slash, the colon and both quotes turn into underscores while the space stays, giving
    // "Dress_Up_ _Pro_". The separator before the date adds the second underscore in a row.
    kitConfig.productName = "Dress/Up: \"Pro\"";
    ASSERT_NO_FATAL_FAILURE(Start(Scene()));
    for (int shot = 0; shot < 3; ++shot) {
        ClickShot();
        // Lets the routine finish, so the canvas is back before the next click. The popup is then
        // open but starts 30 pixels up, above the Shot button's top edge at 25, so it does not
        // catch the click.
        Step(2);
    }
    const std::string stem = Picture("Dress_Up_ _Pro__20240131_235959");
    // The clock stands still, so all three shots want the same name. The first gets it plain and
    // the later ones are numbered from 2, leaving the earlier pictures untouched.
    EXPECT_THAT(kit->GalleryFiles(), ElementsAre(stem + ".jpg", stem + "_2.jpg", stem + "_3.jpg"));
    for (const std::string& f : kit->GalleryFiles()) EXPECT_GT(fs::file_size(f), 0u) << f;
    // The message shows the album name as configured. The replacement of characters applies to the
    // file name alone.
    EXPECT_EQ(Message(), "Screenshot was successfully saved in album 'Dress/Up: \"Pro\"'");
}

TEST_F(ScreenshotsTest, OutcomesOtherThanAnAlbumPicture) {
    struct Case {
        const char* what;
        std::string platform;
        std::string picturesDir;
        bool galleryAccepts;
        std::string file;  // the picture left behind; empty: none
        std::string message;
        V gameLines;  // level word and text
    };
    // An ordinary file used as a parent folder in the last case: no directory can be created
    // beneath it, so the pictures folder cannot come into being, whoever runs the test.
    std::ofstream(dir / "plain_file") << "x";
    // On this platform the expected path comes from the decorator's own constant and not from the
    // folder given to the kit.
    const std::string android =
        std::string(SlotDecorator::ANDROID_PICTURES_FOLDER) + "/Closet_20240131_235959.jpg";
    const std::string refused = Picture("Closet_20240131_235959.jpg");
    const Case cases[] = {
        {"the gallery refuses the file",
         "",
         Picture(""),
         false,
         refused,
         "Screenshot saved:\n" + refused,
         {"info [Screenshot] 파일 저장됨: " + refused}},
        {"the phone's folder cannot be written here",
         "android",
         Picture(""),
         true,
         "",
         "Screenshot could not be saved",
         {"error [Screenshot] 스크린샷 파일이 저장되지 않았습니다: " + android}},
        {"no pictures folder",
         "",
         (dir / "plain_file/pictures").string(),
         true,
         "",
         "Screenshot could not be saved",
         {"error [Screenshot] 사진 폴더가 없어 스크린샷을 저장하지 못했습니다"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.platform == "android" && fs::exists(SlotDecorator::ANDROID_PICTURES_FOLDER))
            continue;  // a machine that has the phone's folder
        kitConfig = {c.picturesDir, "Closet", c.galleryAccepts};
        Run run;
        run.platform = c.platform;
        ASSERT_NO_FATAL_FAILURE(Start(Scene(), run));
        // Clears what start-up logged, so the lines gathered below stem from the shot alone.
        log->Clear();
        ClickShot();
        Step(2);
        EXPECT_TRUE(At("/Canvas")->ActiveSelf()) << "the UI comes back whatever happened";
        EXPECT_TRUE(At("/Overlay/Popup")->ActiveSelf());
        EXPECT_EQ(Message(), c.message);
        V lines;
        for (auto& e : log->Entries())
            if (e.message.starts_with("[Screenshot]"))
                lines.push_back(std::string(LogLevelWord(e.level)) + " " + e.message);
        EXPECT_EQ(lines, c.gameLines);
        EXPECT_EQ(!c.file.empty() && fs::exists(c.file), !c.file.empty());
        // None of the three outcomes counts as an album picture, not even the first, where the
        // file itself was written and kept.
        EXPECT_THAT(kit->GalleryFiles(), IsEmpty());
    }
}

TEST_F(ScreenshotsTest, TheShutterSoundsOnlyForAnAlbumPictureWithSoundOn) {
    struct Case {
        const char* what;
        bool galleryAccepts;
        std::map<std::string, int> prefs;
        int sounds;
    };
    for (const Case& c : {Case{"saved to the album", true, {}, 1},
                          Case{"sound switched off", true, {{"sound", 0}}, 0},
                          Case{"the gallery refuses", false, {}, 0}}) {
        SCOPED_TRACE(c.what);
        // Read by Start when it installs the kit, so it has to be set before that call in each
        // round.
        kitConfig.galleryAccepts = c.galleryAccepts;
        Run run;
        run.prefs = c.prefs;
        ASSERT_NO_FATAL_FAILURE(Start(Scene(), run));
        // Ends the whole test and not just this case, as the count of playing sounds says nothing
        // without a device.
        if (!audio->HasDevice()) GTEST_SKIP() << "no audio device: one-shots cannot be seen";
        ClickShot();
        // The two frames of the click have passed and the file may already be written, but the
        // sound belongs to the popup's frame, which is the next one.
        EXPECT_EQ(audio->PlayingCount(), 0) << "nothing before the popup opens";
        Step();
        EXPECT_EQ(audio->PlayingCount(), c.sounds);
    }
}

TEST_F(ScreenshotsTest, ClosingThePopupAsksForAnInterstitialEachTimeUnlessAdsAreRemoved) {
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "ads removed" : "ads on");
        // Begins with a comma because it is passed as `more` and follows the scene's last object.
        // The flag for removed ads is the one thing that differs between the two rounds.
        const std::string manager = std::string(R"(, {"name": "Ads", "components": [
            {"component": "AdManager", "fields": {"bannerAdUnitId": "bnr0000000000001",
            "interstitialAdUnitId": "int0000000000001", "rewardedAdUnitId": "rwd0000000000001",
            "vantorAppKey": "a1b2c3d4e", "_isRemoveAds": )") +
                                    (removed ? "true" : "false") + "}}]}";
        Run run;
        run.ads = true;
        ASSERT_NO_FATAL_FAILURE(Start(Scene(kDecoratorFields, manager), run));
        // Gives the simulator up to 100 frames to create its three units and load the one at index
        // 1, the interstitial. The size is tested first, so index 1 is not read while the list is
        // still shorter.
        for (int i = 0; i < 100 && !(sim->Units().size() == 3 && sim->Units()[1].ready); ++i)
            Step();
        ASSERT_TRUE(sim->Units().size() == 3 && sim->Units()[1].ready) << "an interstitial to show";
        log->Clear();
        D().ShowScreenshotStatusPopup("first");
        Step();
        Click({20, 40});  // the close control
        EXPECT_FALSE(At("/Overlay/Popup")->ActiveSelf());
        EXPECT_EQ(sim->Showings(ads::AdFormat::Interstitial), removed ? 0 : 1);
        // Again at once, with the ad still up: a second request, which the manager answers.
        D().ShowScreenshotStatusPopup("second");
        D().CloseScreenshotStatusPopup();
        const V requests = With("[AdManager]");
        // A request ends in one of two log lines: the ad is shown, or it is not ready and is
        // loaded again. Counting both gives 2 for two closings, whichever answer the second one
        // gets; with ads removed neither line may appear.
        EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                                [](const std::string& m) {
                                    return m == "[AdManager] 전면 광고 표시" ||
                                           m == "[AdManager] 전면 광고 준비 안됨 - 다시 로드 시도";
                                }),
                  removed ? 0 : 2)
            << ::testing::PrintToString(requests);
    }
}

TEST_F(ScreenshotsTest, UnsetPopupOrCanvasOrTextIsReportedAndNothingMoreHappens) {
    // Sets the sound alone, so the popup and the canvas are both missing.
    ASSERT_NO_FATAL_FAILURE(Start(Scene(R"("audioMakeScreenshot": "audio/shutter.wav")")));
    EXPECT_THAT(Ours(LogLevel::Error), IsEmpty()) << "start-up copes without them";
    const size_t routines = engine->RoutineCount();
    D().MakeScreenshotToGallery();
    // The missing canvas is noticed before a routine is started, so nothing is left waiting for
    // later frames.
    EXPECT_EQ(engine->RoutineCount(), routines);
    Step(3);
    EXPECT_FALSE(fs::exists(dir / "pictures")) << "no picture, not even its folder";
    D().ShowScreenshotStatusPopup("Hello");
    D().CloseScreenshotStatusPopup();
    // Hiding and showing without a canvas are quietly ignored: the list of errors below has no
    // line for either call.
    D().HideCanvas();
    D().ShowCanvas();
    EXPECT_FALSE(AdManager::HasInstance()) << "no interstitial was asked for";
    EXPECT_THAT(
        Ours(LogLevel::Error),
        ElementsAre("[MakeScreenshotToGallery] canvas가 설정되지 않아 스크린샷을 찍지 않습니다 "
                    "(SlotDecorator on /Main Camera)",
                    "[ShowScreenshotStatusPopup] popupScreenshot이 설정되지 않아 메시지를 표시할 "
                    "수 없습니다: Hello (SlotDecorator on /Main Camera)",
                    "[CloseScreenshotStatusPopup] popupScreenshot이 설정되지 않았습니다 "
                    "(SlotDecorator on /Main Camera)"));

    // A popup without a text element opens, but cannot show the message.
    log->Clear();
    // The popup field points at the Close button, which has an image and a button component but no
    // text. The canvas is left unset as well, which plays no part in showing a message.
    ASSERT_NO_FATAL_FAILURE(Start(Scene(R"("popupScreenshot": "/Overlay/Popup/Close")")));
    D().ShowScreenshotStatusPopup("Hello");
    EXPECT_TRUE(At("/Overlay/Popup/Close")->ActiveSelf());
    EXPECT_THAT(Ours(LogLevel::Error),
                ElementsAre("[ShowScreenshotStatusPopup] popupScreenshot(/Overlay/Popup/Close)에 "
                            "텍스트(UiText)가 없어 메시지를 표시할 수 없습니다: Hello"));
}

TEST_F(ScreenshotsTest, CheckNamesWhatTheScreenshotCodeAndTheExitButtonNeed) {
    // Three faulty objects for the check: an exit button without its UiButton, a switched-off tool
    // with a size of 0, which must still be inspected, and a "Hidden" object whose only text is on
    // a switched-off child.
    const std::string more =
        R"(, {"name": "Exit", "components": [{"component": "ButtonExit"}]},
             {"name": "Tools", "active": false, "components": [
                 {"component": "ScreenshotsMaker", "fields": {"superSize": 0}}]},
             {"name": "Hidden", "active": false, "children": [
                 {"name": "Text", "active": false, "components": [{"component": "UiText"}]}]})";
    struct Case {
        std::string fields;
        V problems;
    };
    const std::string at = "[CheckScreenshotsAndExitButton] SlotDecorator on /Main Camera: ";
    // These two come from `more`, which is part of each scene below, so they are expected in every
    // case, after the lines about the decorator.
    const V others = {
        "[CheckScreenshotsAndExitButton] ButtonExit on /Exit: there is no UiButton on its "
        "object; the exit button cannot quit",
        "[CheckScreenshotsAndExitButton] ScreenshotsMaker on /Tools: superSize is 0; it must be "
        "1 or more"};
    // From a complete setup, through no fields at all, to two popups without usable text: the
    // badge has just an image, and the text under "/Hidden" does not count because its object is
    // switched off.
    const Case cases[] = {
        {R"("popupScreenshot": "/Overlay/Popup", "canvas": "/Canvas")", others},
        {"",
         {at + "popupScreenshot is not set; the screenshot status popup cannot open",
          at + "canvas is not set; the gallery screenshot cannot hide the UI and is not taken",
          others[0], others[1]}},
        {R"("popupScreenshot": "/Overlay/Badge", "canvas": "/Canvas")",
         {at + "popupScreenshot /Overlay/Badge holds no UiText on itself or under switched-on "
               "children; the screenshot status message cannot show",
          others[0], others[1]}},
        {R"("popupScreenshot": "/Hidden", "canvas": "/Canvas")",
         {at + "popupScreenshot /Hidden holds no UiText on itself or under switched-on "
               "children; the screenshot status message cannot show",
          others[0], others[1]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        EngineConfig config;
        config.waitForSharpRasters = true;  // pictures are compared pixel for pixel
        config.contentDir = (dir / "content").string();
        // Built by hand and not through Start, with no input, renderer, audio or kit. The check
        // reads a loaded scene that does not run, so it has to manage without them.
        engine = std::make_unique<Engine>(config);
        const std::string path = (dir / "content/check.json").string();
        std::ofstream(path) << Scene(c.fields, more);
        // With runCreation off the objects are loaded but their start-up code is not run, so the
        // check sees the fields just as the file gives them.
        ASSERT_TRUE(engine->LoadScene(path, /*runCreation=*/false).ok());
        EXPECT_EQ(Quarn::SlotDecorator::CheckScreenshotsAndExitButton(*engine).errors(),
                  c.problems);
    }
    EXPECT_THAT(Ours(LogLevel::Error), IsEmpty()) << "inspection runs no game code";
}

// --- the keyboard screenshot tool ---

const std::string kMaker =
    R"(, {"name": "Tools", "components": [{"component": "ScreenshotsMaker", "fields": {
           "superSize": %d, "audioMakeScreenshot": "audio/shutter.wav"}}]})";

// Makes a tool object to pass as `more`. The size is filled in first and the name afterwards, so a
// name is not read as part of the format. The first "Tools" in the text is the object's name, and
// its 5 letters are what gets replaced.
std::string Maker(int superSize, const std::string& name = "Tools") {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, kMaker.c_str(), superSize);
    std::string s = buffer;
    return s.replace(s.find("Tools"), 5, name);
}

TEST_F(ScreenshotsTest, PKeySavesThePngOfTheScreenTimesSuperSizeWithTheUi) {
    for (int superSize : {1, 2}) {
        SCOPED_TRACE(superSize);
        // Empties the data folder between the two sizes. Otherwise the files of the first round
        // would still be there, and the second round would not get the plain name again.
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        ASSERT_NO_FATAL_FAILURE(Start(Scene(kDecoratorFields, Maker(superSize))));
        Step();
        log->Clear();
        PressKey(Key::P);
        // A key the tool does not listen to. The two lines expected below show that it took no
        // picture.
        PressKey(Key::O);
        PressKey(Key::P);
        // The name carries the screen's size, 120 by 80, even when superSize is 2 and the picture
        // itself is 240 by 160. The second shot in the same second gets "_2".
        const std::string first = (dir / "data/120_80_20240131235959.png").string();
        const std::string second = (dir / "data/120_80_20240131235959_2.png").string();
        EXPECT_THAT(Ours(LogLevel::Info),
                    ElementsAre("Screenshot saved to " + first, "Screenshot saved to " + second));
        int w = 0, h = 0;
        // The point grows with the picture: (20, 40) at size 1 and (40, 80) at size 2 are the same
        // spot on the red cover.
        EXPECT_TRUE(Near(PixelOf(first, 20 * superSize, 40 * superSize, &w, &h), {255, 0, 0}))
            << "the UI is not hidden for this picture";
        EXPECT_EQ(w, kWidth * superSize);
        EXPECT_EQ(h, kHeight * superSize);
        EXPECT_TRUE(At("/Canvas")->ActiveSelf());
        EXPECT_THAT(kit->GalleryFiles(), IsEmpty());
    }
}

TEST_F(ScreenshotsTest, OnlyTheFirstToolLivesOnAndAnswersTheKey) {
    ASSERT_NO_FATAL_FAILURE(Start(Scene(kDecoratorFields, Maker(1))));
    ScreenshotsMaker* first = At("/Tools")->GetComponent<ScreenshotsMaker>();
    EXPECT_EQ(ScreenshotsMaker::instance.Get(), first);
    const std::string next = (dir / "content/next.json").string();
    // The second scene brings a tool of its own under another name, so the two can be told apart
    // after the load.
    std::ofstream(next) << Scene(kDecoratorFields, Maker(1, "Tools2"));
    engine->RequestSceneLoad(next);
    // The load was only requested above; it is carried out in this step, along with the start-up
    // of the new scene's objects.
    Step();
    EXPECT_EQ(At("/Tools2"), nullptr) << "the later tool removed its own object";
    ASSERT_NE(At("/Tools"), nullptr) << "the first one outlived the load";
    EXPECT_EQ(ScreenshotsMaker::instance.Get(), first);
    log->Clear();
    PressKey(Key::P);
    // One key press gives one file. A second living tool would have answered the same key and
    // saved another.
    EXPECT_EQ(With("Screenshot saved to ").size(), 1u);
}

TEST_F(ScreenshotsTest, WithoutADataFolderTheToolWritesNothing) {
    Run run;
    // Leaves the engine's data folder unset. The directory itself still exists from SetUp, which
    // lets the last check show that nothing was written there.
    run.dataDir = false;
    ASSERT_NO_FATAL_FAILURE(Start(Scene(kDecoratorFields, Maker(1)), run));
    log->Clear();
    PressKey(Key::P);
    EXPECT_THAT(
        Ours(LogLevel::Error),
        ElementsAre("[ScreenshotsMaker] 영구 데이터 폴더가 없어 스크린샷을 저장할 수 없습니다"));
    EXPECT_THAT(With("Screenshot saved to "), IsEmpty());
    EXPECT_TRUE(fs::is_empty(dir / "data"));
}

}  // namespace
