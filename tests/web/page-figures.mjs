// What both browser tests put into the game's page and read from its screenshots.

// Counted in every page before its own scripts run: the WebGL draw calls (all of them, and those of
// the frame under way) and the time each animation frame's callback takes, which is the game's
// whole frame on the main thread.
export const counters = `(() => {
  const c = window.cdCount = {frames: 0, drawnFrames: 0, draws: 0, inFrame: 0, maxDraws: 0, durations: null};
  for (const type of ['WebGLRenderingContext', 'WebGL2RenderingContext']) {
    const proto = window[type] && window[type].prototype;
    if (!proto) continue;
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced', 'drawRangeElements']) {
      const f = proto[name];
      if (f) proto[name] = function () { c.draws++; c.inFrame++; return f.apply(this, arguments); };
    }
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((time) => {
    const t0 = performance.now();
    c.inFrame = 0;
    try { callback(time); } finally {
      c.frames++;
      if (c.inFrame > 0) c.drawnFrames++;
      c.maxDraws = Math.max(c.maxDraws, c.inFrame);
      if (c.durations) c.durations.push(performance.now() - t0);
    }
  });
})();`;

export function gridDistance(a, b) {  // mean absolute difference of the cells' channels, 0..255
  let sum = 0;
  for (let k = 0; k < a.grid.length; k++) sum += Math.abs(a.grid[k] - b.grid[k]);
  return sum / a.grid.length;
}
