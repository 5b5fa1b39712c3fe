// The engine's calls into the page (platform/web/web.cpp). The page (page.js) does the work,
// so these stay thin.
mergeInto(LibraryManager.library, {
  // SDL's audio calls these from its inline JavaScript, which the linker does not see; they
  // come in as the dependencies of a function the engine always calls.
  dressup_frame_presented__deps: ['$autoResumeAudioContext', '$dynCall'],
  dressup_keep_file_change: function (path, removed) {
    var store = Module['dataStore'];
    return store ? store.keep(UTF8ToString(path), !!removed) : 1;
  },
  dressup_offer_download: function (path) {
    if (Module['offerDownload']) Module['offerDownload'](UTF8ToString(path));
  },
  dressup_frame_presented: function () {
    var now = performance.now();
    Module['framesShown'] = (Module['framesShown'] || 0) + 1;
    if (!Module['firstShown']) Module['firstShown'] = now;
    Module['lastShown'] = now;
  },
  // The engine steps slowly while nothing is drawn (platform/web/web.cpp); any input brings
  // the next frame at the browser's pace again at once.
  dressup_set_idle__deps: ['$Browser', 'emscripten_set_main_loop_timing'],
  dressup_set_idle: function (idle) {
    Module['idle'] = !!idle;
    document.documentElement.dataset.idle = idle ? '1' : '0';
    if (!Module['wakeOnInput']) {
      Module['wakeOnInput'] = function () {
        if (!Module['idle'] || !Browser.mainLoop.func) return;
        Module['idle'] = false;
        document.documentElement.dataset.idle = '0';
        // The pending slow step is dropped; the loop resumes on the next animation frame.
        Browser.mainLoop.pause();
        _emscripten_set_main_loop_timing(1 /* EM_TIMING_RAF */, 1);
        Browser.mainLoop.resume();
      };
      ['touchstart', 'pointerdown', 'mousedown', 'mousemove', 'wheel', 'keydown', 'resize'].forEach(function (type) {
        window.addEventListener(type, Module['wakeOnInput'], { capture: true, passive: true });
      });
    }
  },
  // A press (finger down or up, a mouse button, a key) runs the game's frame as soon as SDL has
  // queued it: these listeners sit on the window, so they run after SDL's own on the canvas and
  // the document. Moves and the wheel keep to the animation frames, which they arrive with.
  dressup_frames_on_input: function () {
    var now = function () {
      if (Module['_dressup_frame_now']) Module['_dressup_frame_now']();
    };
    ['touchstart', 'touchend', 'mousedown', 'mouseup', 'keydown'].forEach(function (type) {
      window.addEventListener(type, now, { passive: true });
    });
  },
  // A task after the animation frame's rendering: a message posted while the frame runs is
  // handled once the frame (its drawing, then the hand-over to the compositor) is done.
  dressup_after_rendering: function () {
    if (!Module['afterRendering']) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function () {
        if (Module['_dressup_run_after_frame']) Module['_dressup_run_after_frame']();
      };
      Module['afterRendering'] = channel.port2;
    }
    Module['afterRendering'].postMessage(0);
  },
  // Whether every web worker of the threaded build's pool has loaded the game's code (they
  // load beside its set-up). Only the threaded build asks.
  dressup_workers_loaded__deps: ['$PThread'],
  dressup_workers_loaded: function () {
    return PThread.unusedWorkers.concat(PThread.runningWorkers).every(function (w) { return w.loaded; }) ? 1 : 0;
  },
  dressup_game_ended: function () {
    if (Module['gameEnded']) Module['gameEnded']();
  },
});
