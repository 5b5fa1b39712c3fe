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
  dressup_game_ended: function () {
    if (Module['gameEnded']) Module['gameEnded']();
  },
});
