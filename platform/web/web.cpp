#include "platform/web/web.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <memory>

namespace platform {

#ifdef __EMSCRIPTEN__

// Implemented by the page (web/library_dressup.js).
extern "C" {
int dressup_keep_file_change(const char* path, int removed);
void dressup_offer_download(const char* path);
void dressup_game_ended();
void dressup_frame_presented();
}

namespace {
struct Frames {
    std::function<bool()> frame;
    std::function<void()> done;
};
std::unique_ptr<Frames> gFrames;

void OneFrame(void*) {
    if (!gFrames) return;
    if (gFrames->frame()) return;
    emscripten_cancel_main_loop();
    // The game's objects go first, then the page is told, so nothing draws over its message.
    std::unique_ptr<Frames> last = std::move(gFrames);
    last->frame = nullptr;
    if (last->done) last->done();
}
}  // namespace

bool HaveWorkerThreads() {
#ifdef __EMSCRIPTEN_PTHREADS__
    return emscripten_has_threading_support();
#else
    return false;
#endif
}

void DriveFrames(std::function<bool()> frame, std::function<void()> done) {
    gFrames = std::make_unique<Frames>(Frames{std::move(frame), std::move(done)});
    // 0: at the browser's own pace (requestAnimationFrame); no simulated loop, so this returns.
    emscripten_set_main_loop_arg(OneFrame, nullptr, 0, 0);
}

bool KeepFileChange(const std::string& path, bool removed, std::string* error) {
    if (dressup_keep_file_change(path.c_str(), removed ? 1 : 0)) return true;
    if (error)
        *error = "the browser would not keep " + path +
                 " (its storage for this page is full or switched off)";
    return false;
}

void OfferDownload(const std::string& path) {
    dressup_offer_download(path.c_str());
}

void ShowGameEnded() {
    dressup_game_ended();
}

void NoteFramePresented() {
    dressup_frame_presented();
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

bool KeepFileChange(const std::string&, bool, std::string*) {
    return true;
}
void OfferDownload(const std::string&) {}
void ShowGameEnded() {}
void NoteFramePresented() {}

#endif

}  // namespace platform
