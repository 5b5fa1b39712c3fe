/*
 * Switches the canvas off until the next tap and, separately, writes a picture file and reports
 * the outcome in a popup. ShowClearView sets clear_, Update polls input while that flag is set,
 * and EndClearView restores the canvas. Sharing runs as a routine on the host component, so
 * SharePicture can return before the picture exists; lastPicture_ changes only once a file has
 * been written.
 */
#include "game/looks_screen/picture_view.h"

#include "game/audio/sound.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/render/picture_file.h"
#include "platform/render/renderer.h"
#include "vendor_sim/screenshot/screenshot_kit.h"

namespace Quarn::SlotDecorator {

using namespace platform;

// --- clear view ------------------------------------------------------------------------------

void PictureView::ShowClearView() {
    if (!canvas_) {
        // clear_ stays false here, so Update does not wait for a tap to bring back a canvas that
        // was never hidden.
        Log::Error("[ClearView] canvas is not set on " + host_.Object().Path() +
                   "; the UI cannot be hidden");
        return;
    }
    // A repeated call stops here, so onClearView(true) is sent once per clear view.
    if (clear_) return;
    canvas_->SetActive(false);
    clear_ = true;
    Log::Info("[ClearView] the UI is hidden until a tap");
    if (onClearView) onClearView(true);
}

// The flag and the canvas are restored before the callback, so a listener already finds
// InClearView() false.
void PictureView::EndClearView() {
    clear_ = false;
    if (canvas_) canvas_->SetActive(true);
    Log::Info("[ClearView] the UI is back");
    if (onClearView) onClearView(false);
}

void PictureView::Update() {
    if (!clear_) return;
    const Input* input = host_.GetEngine().GetModule<Input>();
    if (!input) return;
    bool tapped = input->MouseWentDown();
    // Only a touch that began this frame counts; a finger still resting from before does not end
    // the view.
    for (const Touch& t : input->Touches()) tapped = tapped || t.phase == TouchPhase::Began;
    if (tapped) EndClearView();
}

// --- the shared picture ----------------------------------------------------------------------

void PictureView::SharePicture() {
    host_.StartRoutine(SharePictureRoutine());
}

// Members are used after the wait, so this object must outlive the routine.
Routine PictureView::SharePictureRoutine() {
    // After the frame is drawn, as the gallery screenshot is taken: the scene is settled.
    co_await EndOfFrame();
    screenshot::ScreenshotKit& kit = screenshot::ScreenshotKit::Of(host_.GetEngine());
    const std::string path = screenshots_.NewGalleryPicturePath(".png");
    bool written = false;
    bool inGallery = false;
    if (Renderer* renderer = host_.GetEngine().GetModule<Renderer>(); renderer && !path.empty()) {
        if (SurfacePtr picture = renderer->Capture(kShareFactor, false, false)) {
            Result<> file = WritePictureFile(path, picture.get(), PictureFormat::Png, 0);
            written = file.ok();
            if (!written) Log::Error("[SharePicture] " + file.error());
        }
        // The gallery is asked only about a written file; if it declines, the file stays and the
        // popup shows its path.
        inGallery = written && kit.AddFileToGallery(path);
    }
    if (!written) {
        Log::Error(path.empty() ? std::string("[SharePicture] no pictures folder: nothing written")
                                : "[SharePicture] the picture was not written: " + path);
        screenshots_.ShowScreenshotStatusPopup("Screenshot could not be saved");
        co_return;
    }
    lastPicture_ = path;
    Log::Info("[SharePicture] " + path);
    if (inGallery) {
        screenshots_.ShowScreenshotStatusPopup("Screenshot was successfully saved in album '" +
                                               kit.ProductName() + "'");
        if (screenshots_.audioMakeScreenshot.IsSet())
            Audio::Sound::Play(host_.GetEngine().FindComponent<AudioSource>(),
                               screenshots_.audioMakeScreenshot, 1.0f);
    } else {
        screenshots_.ShowScreenshotStatusPopup("Screenshot saved:\n" + path);
    }
}

}  // namespace Quarn::SlotDecorator
