#include "platform/web/web.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#ifdef __EMSCRIPTEN_PTHREADS__
#include <emscripten/threading.h>
#endif
#endif

#include <atomic>
#include <memory>

namespace platform {

#ifdef __EMSCRIPTEN__

// Implemented by the page (web/library_dressup.js).
extern "C" {
int dressup_keep_file_change(const char* path, int removed);
void dressup_offer_download(const char* path);
void dressup_game_ended();
void dressup_frame_presented();
void dressup_set_idle(int idle);
void dressup_frames_on_input();
void dressup_after_rendering();
#ifdef __EMSCRIPTEN_PTHREADS__
int dressup_workers_loaded();
#endif
}

// The page calls these: right after SDL has queued a press, and in the task it posts after an
// animation frame's rendering (web/library_dressup.js).
extern "C" EMSCRIPTEN_KEEPALIVE void dressup_frame_now();
extern "C" EMSCRIPTEN_KEEPALIVE void dressup_run_after_frame();

namespace {
struct Frames {
    std::function<bool()> frame;
    std::function<void()> done;
};
std::unique_ptr<Frames> gFrames;

// A page with nothing to draw steps its frames slowly: after a second without a new picture,
// one frame every quarter second (timers, routines and sound go on, at a coarser step) until
// input arrives (the page then asks for the next animation frame at once) or a frame draws.
constexpr double kQuietMs = 1000;
constexpr int kIdleStepMs = 250;
bool gDrew = false;
double gLastDrawn = 0;
bool gIdle = false;

void StepPace() {
    const double now = emscripten_get_now();
    int mode = 0, value = 0;
    emscripten_get_main_loop_timing(&mode, &value);
    if (gIdle && mode == EM_TIMING_RAF) gIdle = false, gLastDrawn = now;  // input woke it
    if (gDrew || gLastDrawn == 0) {
        gLastDrawn = now;
        if (gIdle) {
            gIdle = false;
            emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
            dressup_set_idle(0);
        }
    } else if (!gIdle && now - gLastDrawn > kQuietMs) {
        gIdle = true;
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, kIdleStepMs);
        dressup_set_idle(1);
    }
    gDrew = false;
}

// Set while a frame runs: an event the frame itself dispatches (a download's click, a key the
// page sends) must not start another inside it.
bool gInFrame = false;

// What AfterFrameShown keeps, and whether the task that runs it has been posted.
std::function<void()> gAfterFrame;
bool gAfterFramePosted = false;

// `paced` is set for the frames the browser's loop runs (an animation frame or an idle step),
// null for one run at once for a press.
void OneFrame(void* paced) {
    if (!gFrames || gInFrame) return;
    bool more;
    {
        struct Running {
            Running() { gInFrame = true; }
            ~Running() { gInFrame = false; }
        } running;
        more = gFrames->frame();
    }
    if (more) {
        if (paced && gAfterFrame && !gAfterFramePosted) {
            gAfterFramePosted = true;
            dressup_after_rendering();
        }
        return StepPace();
    }
    emscripten_cancel_main_loop();
    // The game's objects go first, then the page is told, so nothing draws over its message.
    std::unique_ptr<Frames> last = std::move(gFrames);
    last->frame = nullptr;
    if (last->done) last->done();
}
}  // namespace

extern "C" void dressup_frame_now() {
    OneFrame(nullptr);
}

extern "C" void dressup_run_after_frame() {
    gAfterFramePosted = false;
    std::function<void()> work = std::move(gAfterFrame);
    gAfterFrame = nullptr;
    if (work) work();
}

bool HaveWorkerThreads() {
#ifdef __EMSCRIPTEN_PTHREADS__
    // The page's workers load beside the game's set-up, and a thread made before its worker
    // has loaded starts only once the page's thread is free: a wait for one (a decode asked
    // for at once) would never end. Until all have loaded, work stays on this thread.
    static std::atomic<bool> loaded{false};
    if (!loaded.load(std::memory_order_acquire) && emscripten_has_threading_support() &&
        dressup_workers_loaded())
        loaded.store(true, std::memory_order_release);
    return loaded.load(std::memory_order_acquire);
#else
    return false;
#endif
}

void DriveFrames(std::function<bool()> frame, std::function<void()> done) {
    gFrames = std::make_unique<Frames>(Frames{std::move(frame), std::move(done)});
    // A press is answered by a frame at once, not at the next animation frame (up to a whole
    // display refresh later): the browser shows it with its next picture.
    dressup_frames_on_input();
    // 0: at the browser's own pace (requestAnimationFrame); no simulated loop, so this returns.
    static int paced;
    emscripten_set_main_loop_arg(OneFrame, &paced, 0, 0);
}

Result<> KeepFileChange(const std::string& path, bool removed) {
    if (dressup_keep_file_change(path.c_str(), removed ? 1 : 0)) return Ok();
    return Fail("the browser would not keep " + path +
                " (its storage for this page is full or switched off)");
}

void OfferDownload(const std::string& path) {
    dressup_offer_download(path.c_str());
}

void ShowGameEnded() {
    dressup_game_ended();
}

void NoteFramePresented() {
    gDrew = true;
    dressup_frame_presented();
}

void AfterFrameShown(std::function<void()> work) {
    gAfterFrame = std::move(work);
}

#else

bool HaveWorkerThreads() {
    return true;
}

void DriveFrames(std::function<bool()> frame, std::function<void()> done) {
    while (frame()) {
    }
    if (done) done();
}

Result<> KeepFileChange(const std::string&, bool) {
    return Ok();
}
void OfferDownload(const std::string&) {}
void ShowGameEnded() {}
void NoteFramePresented() {}
void AfterFrameShown(std::function<void()> work) {
    if (work) work();
}

#endif

}  // namespace platform
