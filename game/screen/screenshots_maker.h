#pragma once
// ScreenshotsMaker: the keyboard screenshot tool for desktops. Each press of the P key saves a
// PNG of the screen, `superSize` times its resolution, into the persistent data folder as
// "<width>_<height>_<yyyyMMddHHmmss>.png" ("_2", "_3", ... before ".png" when a picture of the
// same second is there), and plays a shutter sound. The UI is not hidden. The first instance
// lives on across scene loads; a later one removes its own object.
#include <cstdint>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/ref.h"
#include "platform/reflect/asset.h"
#include "platform/reflect/field_table.h"
#include "platform/scene/component.h"

namespace Quarn {

class ScreenshotsMaker : public platform::Component {
    PLATFORM_COMPONENT(ScreenshotsMaker, platform::Component)
    static void Describe(platform::FieldTable<ScreenshotsMaker>& t);

    /// Saves a picture now, as the P key does; the file's path, or empty (with an error line)
    /// when nothing could be written.
    std::string MakeScreenshot();

    int32_t superSize = 1;
    platform::AssetRef<platform::AudioClip> audioMakeScreenshot;
    static inline platform::Ref<ScreenshotsMaker> instance;

  protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace Quarn
