// Runs before the game's main: the command line from the page's address, and the player's data
// folder on IndexedDB, loaded before main and written back after every change.
(function () {
  var params = new URLSearchParams(location.search);
  var args = params.get('args');  // castle-defence.html?args=--level+3
  if (args !== null) Module.arguments = args.split(/\s+/).filter(function (a) { return a.length > 0; });

  // SDL_GetPrefPath puts the store under /libsdl on the browser.
  var dataRoot = '/libsdl';
  // The saved files are written back only once they have been read: a write-back mirrors the page's
  // folder onto IndexedDB, so one made before (or without) the load would wipe the saved progress.
  var loaded = false;
  var dirty = false;  // changed since the last write-back started
  // Kept in the back/forward cache (from pagehide to pageshow): WebKit freezes an IndexedDB
  // transaction begun then, and the next page of the game would wait behind it for good.
  var cached = false;
  var syncing = false, again = false, scheduled = false, waiters = [];

  function settle() {
    if (syncing || again || scheduled) return;
    var w = waiters; waiters = [];
    w.forEach(function (f) { f(); });
  }
  function writeBack() {
    scheduled = false;
    if (!loaded || cached) return settle();
    // One write-back at a time; changes that arrive meanwhile go in one more round after it.
    if (syncing) { again = true; return; }
    if (!dirty) return settle();
    syncing = true;
    dirty = false;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) { dirty = true; console.error('[error] saving progress: ' + err); }
      Module.cdWriteBacks = (Module.cdWriteBacks || 0) + 1;
      if (again) { again = false; writeBack(); } else settle();
    });
  }
  // Called after each store write and event-log line. The write-back waits for the current frame
  // to end, so it never sees a transaction half done.
  Module.cdFilesChanged = function () {
    dirty = true;
    if (scheduled) return;
    scheduled = true;
    setTimeout(writeBack, 0);
  };
  // Resolves once everything written so far is on IndexedDB (the browser test waits on it).
  Module.cdSaved = function () {
    return new Promise(function (resolve) { waiters.push(resolve); settle(); });
  };
  // Browsers keep sound off until the player touches the page. SDL resumes it on the first key,
  // mouse button or touch; some phones only allow it when the finger lifts, so try then too.
  ['touchend', 'pointerup', 'click', 'keyup'].forEach(function (type) {
    addEventListener(type, function () {
      var ctx = Module.SDL2 && Module.SDL2.audioContext;
      if (ctx && ctx.state === 'suspended') ctx.resume();
    }, {capture: true, passive: true});
  });

  // Hidden, the page may be closed without another word: what is not saved yet goes now, and only
  // that (a write-back is an IndexedDB transaction). A page kept in the back/forward cache writes
  // nothing until it is shown again, however it learns it is hidden (WebKit says visibilitychange
  // after pagehide), and is saved then.
  function flushUnsaved() { if (dirty) writeBack(); }
  addEventListener('pagehide', function (event) {
    if (event.persisted) cached = true; else flushUnsaved();
  });
  addEventListener('pageshow', function (event) {
    if (!event.persisted) return;
    cached = false;
    flushUnsaved();
  });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flushUnsaved();
  });

  // The saved files are loaded before main. If the browser's storage does not answer (another page
  // of the game may hold it), the game waits and says so rather than start from nothing, which
  // would then be saved over the player's progress.
  var loadLimitMs = 10000;
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(dataRoot);
    FS.mount(IDBFS, {}, dataRoot);
    addRunDependency('cd-store');
    var waiting = setTimeout(function () {
      Module.printErr('[error] the saved progress is taking long to load; close the game\'s other ' +
                      'tabs or windows, or reload the page (nothing is lost)');
    }, loadLimitMs);
    FS.syncfs(true, function (err) {
      clearTimeout(waiting);
      if (err) {
        Module.printErr('[error] cannot read saved progress: ' + err + '; playing without saving');
      } else {
        loaded = true;
      }
      Module.cdStoreReady = true;
      removeRunDependency('cd-store');
    });
  });
  // Frame figures for whoever looks (the browser test): time of the first frame, frames so far
  // and the time spent inside them.
  var frameStart = 0;
  Module.cdFrames = 0;
  Module.cdFrameMs = 0;
  Module.preMainLoop = function () { frameStart = performance.now(); };
  Module.postMainLoop = function () {
    var now = performance.now();
    if (Module.cdFrames++ === 0) {
      Module.cdFirstFrameAt = now;
      // Offline play is set up once the game runs: its service worker fetches every file again
      // (answered from the browser's cache), which must not share the first visit's connection.
      if (Module.cdOffline) setTimeout(Module.cdOffline, 0);
    }
    Module.cdFrameMs += now - frameStart;
  };

  Module.onRuntimeInitialized = function () { Module.cdMainStartedAt = performance.now(); };
  // main has returned, or handed its loop to the page.
  Module.postRun = Module.postRun || [];
  Module.postRun.push(function () { Module.cdMainDoneAt = performance.now(); });
})();
