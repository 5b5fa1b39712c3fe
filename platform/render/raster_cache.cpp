// Which raster a draw gets, and which rasters are kept: finished jobs collected, the sharp
// raster or the best stand-in picked, and one byte budget for them all, the least recently
// drawn going first.
#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/render/image_source.h"
#include "platform/render/raster_internal.h"
#include "platform/render/worker_pool.h"

namespace platform {

using namespace raster_internal;

void ImageSource::Keep(std::shared_ptr<Raster> r) {
    // A raster for a region that another one now covers is of no more use.
    std::erase_if(rasters_, [&](const Slot& s) { return r->key.Covers(s.raster->key); });
    // A picture's raster can be made again from its text, so its texture may hold its only
    // pixels; a bitmap's cannot.
    r->pixelsInTexture = vector_;
    rasters_.push_back({std::move(r), gDrawPass});
}

void ImageSource::Collect() {
    for (size_t i = 0; i < jobs_.size();) {
        auto& job = jobs_[i];
        if (!job->done.load(std::memory_order_acquire)) {
            ++i;
            continue;
        }
        std::shared_ptr<Job> finished = std::move(job);
        jobs_.erase(jobs_.begin() + static_cast<long>(i));
        if (!finished->result) {
            // The whole document decoded before; a cut of it that does not is rasterized whole.
            if (!finished->whole && !failed_) {
                Log::Warning("[render] " + displayPath_ + ": cannot rasterize a part of it (" +
                             finished->error + "); rasterizing it whole");
                frame_.reset();
                continue;
            }
            Fail(finished->error);
            return;
        }
        if (!opaque_ && finished->whole) {
            const Raster& r = *finished->result;
            opaque_ = r.Empty() ? Rect{}
                                : Rect{r.trimX / r.scale, r.trimY / r.scale, r.width / r.scale,
                                       r.height / r.scale};
        }
        Keep(std::move(finished->result));
    }
}

RasterPick ImageSource::Pick(const RasterKey& key, Need need) {
    RasterPick pick;
    if (!Prepare()) return pick;
    Collect();
    std::erase_if(rasters_, [](const Slot& s) { return s.raster->lost; });
    auto find = [&]() -> Slot* {
        for (auto& slot : rasters_)
            if (slot.raster->key.Covers(key)) return &slot;
        return nullptr;
    };
    Slot* sharp = !vector_ && !rasters_.empty() ? &rasters_.front() : find();
    if (!sharp && vector_ && need != Need::Look && !failed_) {
        auto job = StartJob(key, need != Need::Ahead);
        if (need == Need::Now) {
            WorkerPool::Shared().Wait(job->task);
            Collect();
            if (failed_) return pick;
            sharp = find();
            // A cut that failed is made again whole.
            if (!sharp && !frame_) {
                RasterKey whole = key;
                whole.x0 = whole.y0 = 0;
                whole.x1 = FullSide(natural_.x, ScaleOf(key));
                whole.y1 = FullSide(natural_.y, ScaleOf(key));
                auto again = StartJob(whole, true);
                WorkerPool::Shared().Wait(again->task);
                Collect();
                sharp = find();
            }
        }
    }
    if (sharp) {
        sharp->lastUse = gDrawPass;
        pick.raster = sharp->raster;
        pick.sharp = true;
        return pick;
    }
    // A stand-in: the raster nearest in scale among those that show the most of the region.
    float want = ScaleOf(key);
    Slot* best = nullptr;
    double bestCover = -1, bestRatio = 0;
    for (auto& slot : rasters_) {
        const Raster& r = *slot.raster;
        float k = want / r.scale;  // this raster's pixels to the key's
        double ax0 = std::max<double>(key.x0, r.key.x0 * k),
               ay0 = std::max<double>(key.y0, r.key.y0 * k);
        double ax1 = std::min<double>(key.x1, r.key.x1 * k),
               ay1 = std::min<double>(key.y1, r.key.y1 * k);
        double cover = std::max(0.0, ax1 - ax0) * std::max(0.0, ay1 - ay0);
        double ratio = std::fabs(std::log(double(r.scale) / want));
        if (!best || cover > bestCover * 1.01 || (cover >= bestCover * 0.99 && ratio < bestRatio))
            best = &slot, bestCover = cover, bestRatio = ratio;
    }
    if (best) {
        best->lastUse = gDrawPass;
        pick.raster = best->raster;
    }
    return pick;
}

std::shared_ptr<ImageSource::Job> ImageSource::StartStandIn(const RasterKey& key) {
    if (!Prepare() || !vector_ || !rasters_.empty()) return nullptr;
    // A quarter of the scale at most, and a few hundred pixels a side: it costs a fraction of
    // the sharp raster and shows for a frame or two.
    constexpr float kStandInSide = 256;
    float longest = std::max(natural_.x, natural_.y);
    float scale = std::min(ScaleOf(key) / 4, kStandInSide / longest);
    RasterKey small = KeyFor(scale);
    if (failed_ || small.Covers(key)) return nullptr;
    return StartJob(small, true);
}

void ImageSource::MakeStandIn(const RasterKey& key) {
    MakeStandIns({{this, key}});
}

void ImageSource::MakeStandIns(const std::vector<std::pair<ImageSource*, RasterKey>>& wants) {
    // All started before any is waited for: the workers make them while this thread does its
    // own share.
    std::vector<std::pair<ImageSource*, std::shared_ptr<Job>>> started;
    for (auto& [image, key] : wants)
        if (auto job = image->StartStandIn(key)) started.push_back({image, std::move(job)});
    for (auto& [image, job] : started) WorkerPool::Shared().Wait(job->task);
    for (auto& [image, job] : started) image->Collect();
}

std::shared_ptr<const Raster> ImageSource::RasterFor(float scale) {
    // A whole raster is held to the side limit; drawing at a larger zoom cuts it instead.
    if (Prepare() && vector_)
        scale = std::min(scale, kMaxRasterSide / std::max(natural_.x, natural_.y));
    RasterKey key = KeyFor(scale);
    if (failed_) return nullptr;
    auto raster = Pick(key, Need::Now).raster;
    if (raster && !raster->Empty() && !raster->pixels) {
        // Its pixels went into its texture, and the caller reads them: made again.
        raster->lost = true;
        raster = Pick(key, Need::Now).raster;
    }
    // Whoever holds it may read its pixels later: a texture made of it leaves them.
    if (raster) raster->pixelsInTexture = false;
    return raster;
}

std::vector<std::shared_ptr<const Raster>> ImageSource::Rasters() const {
    std::vector<std::shared_ptr<const Raster>> out;
    for (auto& slot : rasters_) out.push_back(slot.raster);
    return out;
}

void ImageSource::BeginDrawPass() {
    ++gDrawPass;
}

void ImageSource::EndDrawPass() {
    // A raster not started that this frame did not ask for is for a view already left (a
    // size passed during a zoom): it is not made.
    for (ImageSource* image : LiveSources())
        std::erase_if(image->jobs_, [](const std::shared_ptr<Job>& j) {
            return j->wanted < gDrawPass && WorkerPool::Shared().Cancel(j->task);
        });
    EnforceBudget();
}

void ImageSource::SetBudget(size_t bytes) {
    gBudget = bytes;
    WorkerPool::Shared().SetAllowance(MakingAllowance());
    EnforceBudget();
}

size_t ImageSource::Budget() {
    return gBudget;
}

uint64_t ImageSource::FinishedJobs() {
    return gFinishedJobs.load(std::memory_order_relaxed);
}

bool ImageSource::AnyBusy() {
    for (ImageSource* image : LiveSources())
        if (!image->jobs_.empty()) return true;
    return false;
}

void ImageSource::SetComposedBytes(size_t bytes) {
    gComposedBytes = bytes;
}

void ImageSource::SetDroppableComposed(size_t bytes, uint64_t lastUse, std::function<void()> drop) {
    gDroppableBytes = drop ? bytes : 0;
    gDroppableUse = lastUse;
    gDropComposed = bytes ? std::move(drop) : nullptr;
}

uint64_t ImageSource::DrawPass() {
    return gDrawPass;
}

size_t ImageSource::KeptBytes() {
    size_t total = gComposedBytes;
    for (ImageSource* image : LiveSources())
        for (auto& slot : image->rasters_) total += slot.raster->Bytes();
    return total;
}

size_t ImageSource::KeptAllowance() {
    return gBudget - MakingAllowance();
}

void ImageSource::EnforceBudget() {
    // Kept rasters leave room for those being made.
    size_t target = KeptAllowance();
    size_t total = KeptBytes();
    if (total <= target) return;
    struct Candidate {
        ImageSource* image;
        const Raster* raster;  // null: the renderer's picture kept at rest
        size_t bytes;
        uint64_t lastUse;
    };
    std::vector<Candidate> candidates;
    size_t small = 0;  // bytes of small rasters kept, drawn this frame or not
    for (ImageSource* image : LiveSources()) {
        if (!image->vector_) continue;  // a bitmap cannot be made again cheaply
        for (auto& slot : image->rasters_) {
            size_t bytes = slot.raster->Bytes();
            if (bytes <= kSmallRaster) small += bytes;
            if (slot.lastUse != gDrawPass)
                candidates.push_back({image, slot.raster.get(), bytes, slot.lastUse});
        }
    }
    // The picture is one more thing kept, by when it was made or drawn from: it goes before
    // the rasters drawn since (an item just taken off, whose raster the next press wants).
    if (gDroppableBytes && gDropComposed && gDroppableUse != gDrawPass)
        candidates.push_back({nullptr, nullptr, gDroppableBytes, gDroppableUse});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](auto& a, auto& b) { return a.lastUse < b.lastUse; });
    const size_t smallShare = static_cast<size_t>(static_cast<double>(gBudget) * kSmallShare);
    auto drop = [&](const Candidate& c) {
        total -= c.bytes;
        if (!c.raster) {
            auto dropPicture = std::move(gDropComposed);
            gDropComposed = nullptr;
            gDroppableBytes = 0;
            dropPicture();
            return;
        }
        if (c.bytes <= kSmallRaster) small -= c.bytes;
        std::erase_if(c.image->rasters_, [&](const Slot& s) { return s.raster.get() == c.raster; });
    };
    // Least recently drawn first, small ones only while they hold more than their share; then,
    // if that is not enough, the small ones too.
    std::vector<bool> dropped(candidates.size(), false);
    for (size_t i = 0; i < candidates.size() && total > target; ++i)
        if (candidates[i].bytes > kSmallRaster || small > smallShare)
            drop(candidates[i]), dropped[i] = true;
    for (size_t i = 0; i < candidates.size() && total > target; ++i)
        if (!dropped[i]) drop(candidates[i]);
    TextureCache::SweepAll();
}

}  // namespace platform
