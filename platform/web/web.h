#pragma once
// What differs when the engine runs as a web page: the browser drives the frames, the data
// folder is kept in the browser's storage, files the player keeps become downloads, and the
// page takes over when the game ends. Everywhere else these are plain no-ops or loops, so the
// game never asks which target it runs on.
#include <functional>
#include <string>

#include "platform/core/result.h"

namespace platform {

#ifdef __EMSCRIPTEN__
inline constexpr bool kWebBuild = true;
#else
inline constexpr bool kWebBuild = false;
#endif

// Whether work may go to a thread of its own. Without it (a web page that is not
// cross-origin isolated), background jobs run on the main thread when their result is asked for.
bool HaveWorkerThreads();

// Runs `frame` until it returns false, then `done`. On the desktop this is a loop and returns
// when done; in a browser each call is one animation frame and this returns at once, keeping
// both functions (and what they hold) alive until the last frame.
void DriveFrames(std::function<bool()> frame, std::function<void()> done);

// Called once the file at `path` has been written (renamed into place) or removed: makes the
// change outlive the page before the write reports success. Always a success on the desktop,
// where the file system already keeps it; a failure when the browser refuses to keep it.
Result<> KeepFileChange(const std::string& path, bool removed);

// Offers a file the player made (a screenshot) as a download; nothing on the desktop, where
// the file already sits in the player's folders.
void OfferDownload(const std::string& path);

// A new picture went to the screen: a browser page counts them (when it drew, and how often).
void NoteFramePresented();

// Runs `work` once the frame being made is on its way to the screen: at once on the desktop;
// in a browser in a task of its own after the next animation frame's rendering, so that it
// never holds back a picture (a frame run at once for a press waits for that animation frame
// too). Only the latest `work` asked for before it runs is kept.
void AfterFrameShown(std::function<void()> work);

// The game has ended: in a browser the page shows its closing state. Nothing on the desktop.
void ShowGameEnded();

}  // namespace platform
