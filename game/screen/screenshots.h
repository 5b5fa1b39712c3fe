#pragma once
// The gallery screenshot: the UI under the canvas is hidden for one drawn frame, that frame goes
// to a JPEG in the pictures folder and to the gallery, then the UI comes back and the status
// popup tells the player what happened. The capture is a routine of the host component.
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/ref.h"
#include "platform/core/result.h"
#include "platform/reflect/asset.h"
#include "platform/scene/routine.h"

namespace platform {
class Component;
class SceneObject;
}  // namespace platform

namespace Quarn::SlotDecorator {

class Screenshots {
  public:
    /// The gallery folder on a phone; desktops use the screenshot kit's pictures folder.
    static constexpr const char* ANDROID_PICTURES_FOLDER = "/storage/emulated/0/Pictures";

    /// `host` runs the capture and names the decorator in log lines; `canvas` is the UI's root.
    Screenshots(platform::Component& host, const platform::Ref<platform::SceneObject>& canvas)
        : host_(host), canvas_(canvas) {}

    /// The screenshot button: hides the canvas, saves the frame drawn next to the gallery, brings
    /// the UI back and shows the outcome in popupScreenshot (over three frames).
    void MakeScreenshotToGallery();
    /// Opens popupScreenshot showing `msg` in its first text element.
    void ShowScreenshotStatusPopup(const std::string& msg);
    /// Closes popupScreenshot, then asks for an interstitial unless ads are removed.
    void CloseScreenshotStatusPopup();
    /// Start-up: the status popup starts closed.
    void HideScreenshotStatusPopup();
    /// Switch the canvas off or on, if it is set.
    void HideCanvas();
    void ShowCanvas();
    /// For a scene that was not started: the popup, its text and the canvas.
    platform::Result<> Check(const std::string& where) const;
    /// A new picture's full path in the gallery folder for this moment, ending in `extension`;
    /// empty when there is no pictures folder.
    std::string NewGalleryPicturePath(const std::string& extension = ".jpg");

    // Set by the scene's author.
    platform::Ref<platform::SceneObject> popupScreenshot;
    platform::AssetRef<platform::AudioClip> audioMakeScreenshot;

  private:
    platform::Routine MakeScreenshotToGalleryRoutine();
    std::string Location() const;

    platform::Component& host_;
    const platform::Ref<platform::SceneObject>& canvas_;
};

}  // namespace Quarn::SlotDecorator
