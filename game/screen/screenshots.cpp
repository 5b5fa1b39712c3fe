// SlotDecorator's gallery screenshot: the UI under `canvas` is hidden for one drawn frame, that
// frame goes to a JPEG in the pictures folder and to the gallery, then the UI comes back and the
// status popup tells the player what happened.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "game/ads/ad_manager.h"
#include "game/audio/sound.h"
#include "game/dressup/slot_decorator.h"
#include "game/screen/screenshots_check.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/services/services.h"
#include "platform/ui/text.h"
#include "platform/vendor_sim/screenshot/screenshot_kit.h"

namespace Quarn::SlotDecorator {

using namespace platform;

namespace {

std::string Location(const SlotDecorator& d) {
    return " (SlotDecorator on " + d.Object().Path() + ")";
}

}  // namespace

void SlotDecorator::DescribeScreenshotsAndMoreGames(FieldTable<SlotDecorator>& t) {
    t.PrivateField("popupScreenshot", &SlotDecorator::popupScreenshot);
    t.PrivateField("canvas", &SlotDecorator::canvas);
    t.PrivateField("audioMakeScreenshot", &SlotDecorator::audioMakeScreenshot);
    t.Method("MakeScreenshotToGallery", &SlotDecorator::MakeScreenshotToGallery);
    t.Method("CloseScreenshotStatusPopup", &SlotDecorator::CloseScreenshotStatusPopup);
    t.Method("HideCanvas", &SlotDecorator::HideCanvas);
    t.Method("ShowCanvas", &SlotDecorator::ShowCanvas);
    t.Method("OpenDeveloperGamesPage", &SlotDecorator::OpenDeveloperGamesPage);
}

void SlotDecorator::MakeScreenshotToGallery() {
    // Without the UI's root the picture would show the UI: better no picture.
    if (!canvas) {
        Log::Error("[MakeScreenshotToGallery] canvas가 설정되지 않아 스크린샷을 찍지 않습니다" +
                   Location(*this));
        return;
    }
    StartRoutine(MakeScreenshotToGalleryRoutine());
}

Routine SlotDecorator::MakeScreenshotToGalleryRoutine() {
    if (canvas) canvas->SetActive(false);
    co_await EndOfFrame();

    screenshot::ScreenshotKit& kit = screenshot::ScreenshotKit::Of(GetEngine());
    const std::string fileName = NewGalleryPicturePath();
    bool written = false;
    bool gallerySuccess = false;
    if (!fileName.empty()) {
        screenshot::CaptureOptions options;
        options.format = screenshot::ImageFormat::Jpeg;
        options.jpegQuality = 75;
        options.includeUi = true;
        options.colorFormat = screenshot::ColorFormat::Rgb;
        options.recomputeAlphaMask = false;
        options.exportToGallery = true;
        options.async = false;
        // The kit's answer, not the file's presence: a full disk can leave a name with no picture.
        written = kit.CaptureScreenshot(fileName, options);
        gallerySuccess = written && kit.AddFileToGallery(fileName);
    }
    co_await EndOfFrame();

    if (canvas) canvas->SetActive(true);
    if (!written) {
        Log::Error(fileName.empty()
                       ? std::string("[Screenshot] 사진 폴더가 없어 스크린샷을 저장하지 못했습니다")
                       : "[Screenshot] 스크린샷 파일이 저장되지 않았습니다: " + fileName);
        ShowScreenshotStatusPopup("Screenshot could not be saved");
    } else if (gallerySuccess) {
        ShowScreenshotStatusPopup("Screenshot was successfully saved in album '" +
                                  kit.ProductName() + "'");
        if (audioMakeScreenshot.IsSet())
            Audio::Sound::Play(GetEngine().FindComponent<AudioSource>(), audioMakeScreenshot, 1.0f);
    } else {
        ShowScreenshotStatusPopup("Screenshot saved:\n" + fileName);
        Log::Info("[Screenshot] 파일 저장됨: " + fileName);
    }
    co_await NextFrame();
}

std::string SlotDecorator::NewGalleryPicturePath() {
    Services& services = GetEngine().GetServices();
    screenshot::ScreenshotKit& kit = screenshot::ScreenshotKit::Of(GetEngine());
    const std::string folder =
        services.IsAndroid() ? std::string(ANDROID_PICTURES_FOLDER) : kit.PicturesFolder();
    if (folder.empty()) return {};
    const LocalTime t = services.Now();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    // Only the file name loses what a file name cannot hold; the album message keeps the name.
    const std::string stem =
        folder + "/" + screenshot::FileNameSafe(kit.ProductName()) + "_" + stamp;
    // A second picture in the same second gets its own name instead of replacing the first.
    return screenshot::FreeFilePath(stem, ".jpg");
}

void SlotDecorator::ShowScreenshotStatusPopup(const std::string& msg) {
    if (!popupScreenshot) {
        Log::Error(
            "[ShowScreenshotStatusPopup] popupScreenshot이 설정되지 않아 메시지를 표시할 수 "
            "없습니다: " +
            msg + Location(*this));
        return;
    }
    popupScreenshot->SetActive(true);
    UiText* text = FindStatusText(*popupScreenshot);
    if (!text) {
        Log::Error("[ShowScreenshotStatusPopup] popupScreenshot(" + popupScreenshot->Path() +
                   ")에 텍스트(UiText)가 없어 메시지를 표시할 수 없습니다: " + msg);
        return;
    }
    text->SetText(msg);
}

void SlotDecorator::CloseScreenshotStatusPopup() {
    if (!popupScreenshot) {
        Log::Error("[CloseScreenshotStatusPopup] popupScreenshot이 설정되지 않았습니다" +
                   Location(*this));
        return;
    }
    popupScreenshot->SetActive(false);
    AdManager* ads = AdManager::Instance();
    if (ads && !ads->IsRemoveAds()) ads->ShowInterstitial();
}

void SlotDecorator::HideScreenshotStatusPopup() {
    // An unset popup is reported by --check and by the operations that open and close it.
    if (popupScreenshot) popupScreenshot->SetActive(false);
}

void SlotDecorator::HideCanvas() {
    if (canvas) canvas->SetActive(false);
}

void SlotDecorator::ShowCanvas() {
    if (canvas) canvas->SetActive(true);
}

}  // namespace Quarn::SlotDecorator
