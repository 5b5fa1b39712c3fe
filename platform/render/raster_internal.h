#pragma once
// What the image source's files share and nothing else uses: limits, the draw-pass clock, the
// budget, the images alive, and the job a worker runs to make a raster.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/image_source.h"
#include "platform/render/worker_pool.h"

namespace platform {

namespace raster_internal {

// A picture a cut would leave at least this share of is rasterized whole: nothing to save.
inline constexpr double kWholeShare = 0.9;
// How far a picture's size may stray from the asked size so that its cuts can be exact.
inline constexpr float kSizeSlack = 0.003f;
// The longest side of a picture that cannot be cut; the whole is held to it.
inline constexpr float kMaxRasterSide = 4096;
// The longest side of the whole picture at a scale, of which only a part is decoded: keeps
// pixel positions well inside int and float precision at an extreme zoom.
inline constexpr float kMaxCanvasSide = 1 << 20;
inline constexpr size_t kDefaultBudget = size_t(64) << 20;
// The share of the budget that rasters being made may hold (what they decode, then keep);
// kept rasters and their textures get the rest. One job larger than that share runs alone.
inline constexpr double kMakingShare = 0.25;
// Rasters of at most this many bytes (an icon's, 128x128) cost little memory and much time to
// make again: a picture's every path is rasterized whatever the size. Under pressure they go
// after the larger ones, as long as together they hold at most kSmallShare of the budget.
inline constexpr size_t kSmallRaster = size_t(64) << 10;
inline constexpr double kSmallShare = 0.125;
// The most pixels decoded for one cut (the region and what lies above and left of it).
inline constexpr double kMaxDecodeArea = 6.0 * 1024 * 1024;
// Nominal pixels spare around the opaque box, for antialiased edges too faint to show there.
inline constexpr float kBoxMargin = 2;

inline uint64_t gDrawPass = 1;
inline size_t gBudget = kDefaultBudget;
// Pictures the renderer composed of rasters (glide frames draw them) count in the budget too.
inline size_t gComposedBytes = 0;
// Of them, the picture kept at rest: given up as a raster is, by its last use.
inline size_t gDroppableBytes = 0;
inline uint64_t gDroppableUse = 0;
inline std::function<void()> gDropComposed;
inline size_t MakingAllowance() {
    return static_cast<size_t>(static_cast<double>(gBudget) * kMakingShare);
}
inline std::atomic<uint64_t> gFinishedJobs{0};

// Every image alive, for the budget and the busy check.
std::vector<ImageSource*>& LiveSources();

// The whole raster's size at scale s, as the rasterizer sizes its surface.
inline int FullSide(float natural, float s) {
    return static_cast<int>(std::ceil(natural * s));
}

}  // namespace raster_internal

// What a worker needs to make one raster, and what it hands back. The inputs are set before
// the job is posted and read only by the worker; the outputs are read once `done` is set.
struct ImageSource::Job {
    RasterKey key;
    std::shared_ptr<const std::string> text;  // the whole document
    bool whole = true;                        // rasterize the document as it is, else `view`
    Rect view;                                // user units, for a cut
    float scale = 1;
    int fullWidth = 0, fullHeight = 0;
    size_t bytes = 0;     // what it holds while it runs: the pixels it decodes
    uint64_t wanted = 0;  // the draw pass that last asked for it
    std::atomic<bool> done{false};
    WorkerPool::TaskPtr task;
    std::shared_ptr<Raster> result;
    std::string error;

    void Run();
};

}  // namespace platform
