/*
 * Takes screenshots of an engine's frames, writes them as picture files and keeps the list of
 * files accepted into a simulated gallery. A capture either goes to Write at once or waits in a
 * queue until EndFrame; Write asks the Renderer for the frame, converts it, stores it and notes
 * its size by path. AddFileToGallery later checks a file against that note, so the size has to be
 * recorded first. The pictures folder and product name are worked out on first use and kept until
 * Configure is called.
 */
#include "vendor_sim/screenshot/screenshot_kit.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"
#include "platform/render/picture_file.h"
#include "platform/render/renderer.h"
#include "platform/storage/paths.h"
#include "platform/web/web.h"
#include "vendor_sim/screenshot/pictures_folder.h"

namespace platform::screenshot {

namespace fs = std::filesystem;

namespace {

// Taken by anything, a dangling link included: a picture must never be written through one.
bool PathTaken(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

std::string SizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

}  // namespace

ScreenshotKit::ScreenshotKit(Engine& engine, KitConfig config)
    : engine_(engine), config_(std::move(config)) {}

ScreenshotKit& ScreenshotKit::Install(Engine& engine, const KitConfig& config) {
    if (ScreenshotKit* existing = engine.GetModule<ScreenshotKit>()) {
        existing->Configure(config);
        return *existing;
    }
    return *static_cast<ScreenshotKit*>(
        engine.AddModule(std::make_unique<ScreenshotKit>(engine, config)));
}

ScreenshotKit& ScreenshotKit::Of(Engine& engine) {
    if (ScreenshotKit* existing = engine.GetModule<ScreenshotKit>()) return *existing;
    return Install(engine, KitConfig{});
}

void ScreenshotKit::Configure(const KitConfig& config) {
    config_ = config;
    folderResolved_ = productResolved_ = false;
}

const std::string& ScreenshotKit::PicturesFolder() {
    if (!folderResolved_) {
        // Set before the attempt, so a failure is logged once and later calls return an empty
        // string without retrying.
        folderResolved_ = true;
        Result<std::string> folder = ResolvePicturesFolder(config_.picturesDir);
        folder_ = folder.value_or("");
        if (!folder)
            Log::Error("[screenshot] " + folder.error());
        else
            Log::Info("[screenshot] gallery pictures go to " + folder_);
    }
    return folder_;
}

const std::string& ScreenshotKit::ProductName() {
    if (!productResolved_) {
        productResolved_ = true;
        product_ = config_.productName.empty()
                       ? LoadProductInfo(engine_.Config().contentDir).productName
                       : config_.productName;
    }
    return product_;
}

bool ScreenshotKit::CaptureScreenshot(const std::string& path, const CaptureOptions& options) {
    if (path.empty()) {
        Log::Error("[screenshot] cannot capture: no file name was given");
        return false;
    }
    if (options.async) {
        // True here means queued. If the write fails at the end of the frame, the log is the one
        // place that says so.
        queued_.emplace_back(path, options);
        return true;
    }
    return Write(path, options);
}

void ScreenshotKit::EndFrame(Engine&) {
    // After the frame was drawn, so a queued capture shows the frame it was asked in.
    auto queued = std::move(queued_);
    // Working on a moved-out list means that a capture queued during the loop waits for the next
    // frame. A moved-from container has unspecified content, hence the clear.
    queued_.clear();
    for (auto& [path, options] : queued) Write(path, options);
}

bool ScreenshotKit::Write(const std::string& path, const CaptureOptions& options) {
    const std::string where = "[screenshot] cannot write " + path + ": ";
    Renderer* renderer = engine_.GetModule<Renderer>();
    if (!renderer) {
        Log::Error(where + "nothing draws the screen (no renderer)");
        return false;
    }
    SurfacePtr frame = renderer->Capture(1, options.includeUi);
    if (!frame) {
        Log::Error(where + "the frame could not be captured");
        return false;
    }
    const bool jpeg = options.format == ImageFormat::Jpeg;
    const bool rgba = !jpeg && options.colorFormat == ColorFormat::Rgba;
    SurfacePtr picture(SDL_ConvertSurfaceFormat(
        frame.get(), rgba ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24, 0));
    if (!picture) {
        Log::Error(where + SDL_GetError());
        return false;
    }
    if (rgba && options.recomputeAlphaMask) {
        SDL_LockSurface(picture.get());
        auto* rows = static_cast<Uint8*>(picture->pixels);
        // RGBA32 lays bytes out as R, G, B, A on any machine, so alpha is at offset 3. Rows are
        // pitch bytes apart, which can exceed w * 4: with a pitch of 400, pixel (2, 1) has its
        // alpha at 400 + 8 + 3 = 411.
        for (int y = 0; y < picture->h; ++y)
            for (int x = 0; x < picture->w; ++x) rows[y * picture->pitch + x * 4 + 3] = 255;
        SDL_UnlockSurface(picture.get());
    }
    // Written whole or not at all: a full disk leaves no empty or cut-off picture behind.
    if (Result<> written =
            WritePictureFile(path, picture.get(), jpeg ? PictureFormat::Jpeg : PictureFormat::Png,
                             options.jpegQuality);
        !written) {
        Log::Error(where + written.error());
        return false;
    }
    taken_[path] = {picture->w, picture->h};
    // A refusal by the gallery does not undo the capture: the file is written, so the result stays
    // true.
    if (options.exportToGallery) AddFileToGallery(path);
    return true;
}

bool ScreenshotKit::AddFileToGallery(const std::string& path) {
    auto refuse = [&](const std::string& why) {
        Log::Warning("[screenshot] not added to the gallery: " + path + ": " + why);
        return false;
    };
    if (!config_.galleryAccepts) return refuse("the gallery accepts no files");
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return refuse("there is no such file");
    // On failure file_size returns the largest value, not 0, so `ec` has to be tested too.
    if (fs::file_size(path, ec) == 0 || ec) return refuse("the file is empty");
    SurfacePtr image(IMG_Load(path.c_str()));
    if (!image)
        return refuse(std::string("it does not decode as a picture (") + IMG_GetError() + ")");
    if (auto it = taken_.find(path); it != taken_.end()) {
        const auto [w, h] = it->second;
        if (image->w != w || image->h != h)
            return refuse("it is " + SizeText(image->w, image->h) + ", the picture taken was " +
                          SizeText(w, h));
    }
    // Adding a path twice succeeds without a second entry or download. Paths are compared as text.
    if (std::find(gallery_.begin(), gallery_.end(), path) == gallery_.end()) {
        gallery_.push_back(path);
        Log::Info("[screenshot] added to the gallery: " + path);
        OfferDownload(path);  // in a browser the download is the gallery
    }
    return true;
}

std::string FileNameSafe(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed and be
        // replaced as control characters; as it is, UTF-8 names pass unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f ||
            std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    }
    return out;
}

// If shot.png is taken, tries shot_2.png, then shot_3.png. Nothing is created, so asking twice
// before writing gives the same name twice.
std::string FreeFilePath(const std::string& stem, const std::string& extension) {
    std::string path = stem + extension;
    for (int n = 2; PathTaken(path); ++n) path = stem + "_" + std::to_string(n) + extension;
    return path;
}

}  // namespace platform::screenshot
