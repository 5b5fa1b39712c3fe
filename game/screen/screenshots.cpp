/*
 * Captures the screen to a JPEG without the main UI and reports the outcome in a popup. A press
 * starts a routine that switches the canvas off, waits for a frame to be drawn, writes the
 * picture, switches the canvas back on and picks one of three messages. The file path is worked
 * out first, and an empty path means there is nowhere to write. Closing the popup is a separate
 * step, and that is where an interstitial may be requested.
 */
#include "game/screen/screenshots.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "game/ads/ad_manager.h"
#include "game/audio/sound.h"
#include "game/screen/screenshots_check.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/services/services.h"
#include "platform/ui/text.h"
#include "vendor_sim/screenshot/screenshot_kit.h"

namespace Quarn::SlotDecorator {

using namespace platform;

std::string Screenshots::Location() const {
    return " (SlotDecorator on " + host_.Object().Path() + ")";
}

void Screenshots::MakeScreenshotToGallery() {
    // Without the UI's root the picture would show the UI: better no picture.
    if (!canvas_) {
        Log::Error("[MakeScreenshotToGallery] canvas가 설정되지 않아 스크린샷을 찍지 않습니다" +
                   Location());
        return;
    }
    host_.StartRoutine(MakeScreenshotToGalleryRoutine());
}

Routine Screenshots::MakeScreenshotToGalleryRoutine() {
    // The canvas has to go off before the wait: the frame that ends at the next line is the one
    // captured, so it must be drawn without it.
    if (canvas_) canvas_->SetActive(false);
    co_await EndOfFrame();

    screenshot::ScreenshotKit& kit = screenshot::ScreenshotKit::Of(host_.GetEngine());
    const std::string fileName = NewGalleryPicturePath();
    // Together these give three outcomes: not written, written but not added to the gallery, and
    // both done.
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
        // The gallery is asked only about a file that was written, so gallerySuccess implies
        // written.
        gallerySuccess = written && kit.AddFileToGallery(fileName);
    }
    co_await EndOfFrame();

    // Runs on every path, a missing folder or a failed write included, so the UI comes back before
    // any message. The reference is tested again because the waits let other code run in between.
    if (canvas_) canvas_->SetActive(true);
    if (!written) {
        // An empty name means no pictures folder was found; otherwise the capture itself failed.
        Log::Error(fileName.empty()
                       ? std::string("[Screenshot] 사진 폴더가 없어 스크린샷을 저장하지 못했습니다")
                       : "[Screenshot] 스크린샷 파일이 저장되지 않았습니다: " + fileName);
        ShowScreenshotStatusPopup("Screenshot could not be saved");
    } else if (gallerySuccess) {
        ShowScreenshotStatusPopup("Screenshot was successfully saved in album '" +
                                  kit.ProductName() + "'");
        if (audioMakeScreenshot.IsSet())
            Audio::Sound::Play(host_.GetEngine().FindComponent<AudioSource>(), audioMakeScreenshot,
                               1.0f);
    } else {
        // The picture exists but the gallery did not take it, so the player gets the full path
        // instead of an album name.
        ShowScreenshotStatusPopup("Screenshot saved:\n" + fileName);
        Log::Info("[Screenshot] 파일 저장됨: " + fileName);
    }
    co_await NextFrame();
}

std::string Screenshots::NewGalleryPicturePath(const std::string& extension) {
    Services& services = host_.GetEngine().GetServices();
    screenshot::ScreenshotKit& kit = screenshot::ScreenshotKit::Of(host_.GetEngine());
    const std::string folder =
        services.IsAndroid() ? std::string(ANDROID_PICTURES_FOLDER) : kit.PicturesFolder();
    if (folder.empty()) return {};
    const LocalTime t = services.Now();
    char stamp[64];
    // Zero padding keeps the stamp at a fixed width for ordinary values, so names sort by time:
    // 8:05:07 in the morning ends in "_080507".
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    // Only the file name loses what a file name cannot hold; the album message keeps the name.
    const std::string stem =
        folder + "/" + screenshot::FileNameSafe(kit.ProductName()) + "_" + stamp;
    // A second picture in the same second gets its own name instead of replacing the first.
    return screenshot::FreeFilePath(stem, extension);
}

void Screenshots::ShowScreenshotStatusPopup(const std::string& msg) {
    if (!popupScreenshot) {
        Log::Error(
            "[ShowScreenshotStatusPopup] popupScreenshot이 설정되지 않아 메시지를 표시할 수 "
            "없습니다: " +
            msg + Location());
        return;
    }
    // Opened before the text is looked up, so a popup without a text element still appears and
    // only the message goes to the log.
    popupScreenshot->SetActive(true);
    UiText* text = FindStatusText(*popupScreenshot);
    if (!text) {
        Log::Error("[ShowScreenshotStatusPopup] popupScreenshot(" + popupScreenshot->Path() +
                   ")에 텍스트(UiText)가 없어 메시지를 표시할 수 없습니다: " + msg);
        return;
    }
    text->SetText(msg);
}

void Screenshots::CloseScreenshotStatusPopup() {
    if (!popupScreenshot) {
        Log::Error("[CloseScreenshotStatusPopup] popupScreenshot이 설정되지 않았습니다" +
                   Location());
        return;
    }
    popupScreenshot->SetActive(false);
    AdManager* ads = AdManager::Instance();
    // Without an ad manager the popup just closes.
    if (ads && !ads->IsRemoveAds()) ads->ShowInterstitial();
}

void Screenshots::HideScreenshotStatusPopup() {
    // An unset popup is reported by --check and by the operations that open and close it.
    if (popupScreenshot) popupScreenshot->SetActive(false);
}

// Unlike the screenshot button, this pair passes over an unset canvas without logging.
void Screenshots::HideCanvas() {
    if (canvas_) canvas_->SetActive(false);
}

void Screenshots::ShowCanvas() {
    if (canvas_) canvas_->SetActive(true);
}

}  // namespace Quarn::SlotDecorator
