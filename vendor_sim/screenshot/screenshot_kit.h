#pragma once
// The screenshot kit stand-in: captures the drawn screen to an image file and adds files to the
// device gallery. An engine module; the program installs it with its settings:
//
//   screenshot::KitConfig kit;
//   kit.picturesDir = options.picturesDir;  // --pictures-dir; empty: the user's pictures folder
//   kit.productName = product.productName;
//   screenshot::ScreenshotKit::Install(engine, kit);
//
// On this desktop "the gallery" is the list of files the kit accepted (each one logged). A file
// is accepted only when it is there, not empty, decodes as an image and, when the kit took it,
// has the size of the picture it took: the gallery's answer is how the game learns that a
// picture is really there.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/loop/engine.h"

namespace platform::screenshot {

enum class ImageFormat { Jpeg, Png };
enum class ColorFormat { Rgb, Rgba };

struct CaptureOptions {
    ImageFormat format = ImageFormat::Jpeg;
    int jpegQuality = 75;  // 1..100
    // The UI overlays (canvases) are drawn into the picture; objects switched off are never.
    bool includeUi = true;
    // A JPEG is always RGB.
    ColorFormat colorFormat = ColorFormat::Rgb;
    // With Rgba: make every pixel opaque, as a drawn screen has no meaningful transparency.
    bool recomputeAlphaMask = false;
    // Also add the written file to the gallery.
    bool exportToGallery = false;
    // Write the file at the end of this frame instead of before the call returns.
    bool async = false;
};

struct KitConfig {
    // Where gallery pictures go on a desktop; empty: the user's pictures folder.
    std::string picturesDir;
    // The application's product name; empty: content/settings/product.json's.
    std::string productName;
    // Set false to play a device whose gallery refuses every file (its media store is down).
    bool galleryAccepts = true;
};

class ScreenshotKit : public EngineModule {
  public:
    ScreenshotKit(Engine& engine, KitConfig config);

    /// Adds a kit with these settings, or gives the one there the new settings.
    static ScreenshotKit& Install(Engine& engine, const KitConfig& config);
    /// The engine's kit; one with the default settings is added if none was installed.
    static ScreenshotKit& Of(Engine& engine);

    /// New settings; the pictures folder and product name are worked out again on next use.
    void Configure(const KitConfig& config);
    const KitConfig& Config() const { return config_; }

    /// The desktop pictures folder, made if missing, without a trailing '/'. Empty (with one
    /// error logged) when there is none.
    const std::string& PicturesFolder();
    const std::string& ProductName();

    /// Captures the frame as drawn to `path` (the folder must exist). True when the file was
    /// written (async: when it was queued); false with an error naming the file.
    bool CaptureScreenshot(const std::string& path, const CaptureOptions& options);
    /// Adds a picture file, by its full path, to the gallery; false (with a warning saying
    /// why) when the file is missing, empty, not an image, or not the picture the kit took.
    bool AddFileToGallery(const std::string& path);
    /// Files in the gallery, in the order they were first added.
    const std::vector<std::string>& GalleryFiles() const { return gallery_; }

    void EndFrame(Engine& engine) override;

  private:
    bool Write(const std::string& path, const CaptureOptions& options);

    Engine& engine_;
    KitConfig config_;
    bool folderResolved_ = false;
    std::string folder_;
    bool productResolved_ = false;
    std::string product_;
    // Size of each picture the kit wrote, by path.
    std::map<std::string, std::pair<int, int>> taken_;
    std::vector<std::string> gallery_;
    std::vector<std::pair<std::string, CaptureOptions>> queued_;
};

/// `text` with every character a file name may not hold (/ \ : * ? " < > | and control
/// characters) replaced by "_".
std::string FileNameSafe(std::string_view text);

/// `stem` + `extension` if no such file exists, else the first free of stem_2, stem_3, ...
std::string FreeFilePath(const std::string& stem, const std::string& extension);

}  // namespace platform::screenshot
