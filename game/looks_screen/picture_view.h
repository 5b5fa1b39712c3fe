#pragma once
// Looking at the figure without the interface: the clear view hides the whole UI until the next
// tap anywhere, and the shared picture is the figure and backdrop at twice the screen's size,
// without UI or ads, in the pictures folder (the screenshot kit's gallery path).
#include <functional>
#include <string>

#include "game/screen/screenshots.h"
#include "platform/core/ref.h"
#include "platform/scene/routine.h"

namespace platform {
class Component;
class SceneObject;
}  // namespace platform

namespace Quarn::SlotDecorator {

class PictureView {
  public:
    /// The picture's size against the screen's.
    static constexpr int kShareFactor = 2;

    PictureView(platform::Component& host, const platform::Ref<platform::SceneObject>& canvas,
                Screenshots& screenshots)
        : host_(host), canvas_(canvas), screenshots_(screenshots) {}

    /// Called with true when the clear view starts, false when the UI is back.
    std::function<void(bool clear)> onClearView;

    void ShowClearView();
    /// Every frame: a tap anywhere ends the clear view.
    void Update();
    bool InClearView() const { return clear_; }

    /// Writes the picture, then tells the player in the screenshot status popup.
    void SharePicture();
    /// The last picture's path; empty until one was written.
    const std::string& LastPicture() const { return lastPicture_; }

  private:
    platform::Routine SharePictureRoutine();
    void EndClearView();

    platform::Component& host_;
    const platform::Ref<platform::SceneObject>& canvas_;
    Screenshots& screenshots_;
    bool clear_ = false;
    std::string lastPicture_;
};

}  // namespace Quarn::SlotDecorator
