// Runs before the game's main: the command line from the page's address, and the player's data
// folder on IndexedDB, loaded before main and written back after every change.
(function () {
  var params = new URLSearchParams(location.search);
  var args = params.get('args');  // castle-defence.html?args=--level+3
  if (args !== null) Module.arguments = args.split(/\s+/).filter(function (a) { return a.length > 0; });

  // SDL_GetPrefPath puts the store under /libsdl on the browser.
  var dataRoot = '/libsdl';
  var syncing = false, again = false, scheduled = false, waiters = [];

  function settle() {
    if (syncing || again || scheduled) return;
    var w = waiters; waiters = [];
    w.forEach(function (f) { f(); });
  }
  function writeBack() {
    scheduled = false;
    // One write-back at a time; changes that arrive meanwhile go in one more round after it.
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('[error] saving progress: ' + err);
      Module.cdWriteBacks = (Module.cdWriteBacks || 0) + 1;
      if (again) { again = false; writeBack(); } else settle();
    });
  }
  // Called after each store write and event-log line. The write-back waits for the current frame
  // to end, so it never sees a transaction half done.
  Module.cdFilesChanged = function () {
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

  function flushNow() { if (Module.cdStoreReady) writeBack(); }
  addEventListener('pagehide', flushNow);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flushNow();
  });

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(dataRoot);
    FS.mount(IDBFS, {}, dataRoot);
    addRunDependency('cd-store');
    FS.syncfs(true, function (err) {
      if (err) console.error('[error] cannot read saved progress: ' + err + '; playing from memory');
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
    if (Module.cdFrames++ === 0) Module.cdFirstFrameAt = now;
    Module.cdFrameMs += now - frameStart;
  };

  Module.onRuntimeInitialized = function () { Module.cdMainStartedAt = performance.now(); };
  // main has returned, or handed its loop to the page.
  Module.postRun = Module.postRun || [];
  Module.postRun.push(function () { Module.cdMainDoneAt = performance.now(); });
})();
