// Plays the browser build in WebKit (WebKitGTK, as every iPhone browser is) or Firefox, as the
// Chromium test does what these engines allow: the page loads and draws, sound starts with the
// first tap, a tap starts the battle and a held pointer fights it, the store keeps the result across
// a reload and across opening the game again by a navigation in the same tab, and after one visit
// the game starts with the network gone. Ends with the engine's line of figures; with --native (the
// desktop binary), level 10 is played from a store its autoplay carried through levels 1 to 9.
//
//   node engine-test.mjs --engine webkit|firefox --web build/web [--native build/test/app/castle-defence]
//                        [--out DIR] [--only checks|figures]
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {createWebServer} from '../../scripts/serve-web.mjs';
import {firefox, pulseNullSink, webkit} from './drivers.mjs';
import {counters, gridDistance} from './page-figures.mjs';

const opts = {engine: 'webkit', web: 'build/web', native: '', out: ''};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const webDir = path.resolve(opts.web);
const outDir = path.resolve(opts.out || fs.mkdtempSync(path.join(os.tmpdir(), 'cd-engine-')));
fs.mkdirSync(outDir, {recursive: true});

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${opts.engine}: ${what}${detail ? ': ' + detail : ''}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Whether store `now` still holds everything of `then`: a game started after a won level may add
// its own marks (an unlocked card shown once), but loses nothing.
const keeps = (now, then) => now !== null && then !== null && Object.entries(then).every(([k, v]) => now[k] === v);

// Put in every page before its own scripts run: the counters, and the lines the game prints.
const pageScript = `<script>${counters}
(() => {
  const out = window.cdOut = [];
  for (const name of ['log', 'error']) {
    const f = console[name].bind(console);
    console[name] = (...a) => { out.push(a.join(' ')); if (out.length > 200) out.shift(); f(...a); };
  }
})();</script>`;
const withCounters = (name, body) =>
  name === 'castle-defence.html' ? Buffer.from(body.toString().replace('<head>', '<head>\n' + pageScript)) : null;

// The game's own server, one plain (for the bytes a first visit takes) and one that adds the
// counters; either can be switched off.
const plain = createWebServer(webDir);
const counted = createWebServer(webDir, {rewrite: withCounters});
const plainBase = `http://127.0.0.1:${await plain.listen()}/`;
const base = `http://127.0.0.1:${await counted.listen()}/`;

// A PNG's pixel figures: a 9x16 grid of mean colours and how many distinct colours, enough to tell
// a drawn screen from a blank one and one screen from another.
function stats(png) {
  let at = 8, width = 0, height = 0, type = 0;
  const data = [];
  while (at < png.length) {
    const len = png.readUInt32BE(at), kind = png.toString('ascii', at + 4, at + 8);
    if (kind === 'IHDR') {
      width = png.readUInt32BE(at + 8);
      height = png.readUInt32BE(at + 12);
      type = png[at + 17];
    } else if (kind === 'IDAT') {
      data.push(png.subarray(at + 8, at + 8 + len));
    }
    at += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3, stride = width * bpp, raw = zlib.inflateSync(Buffer.concat(data));
  const px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? px[y * stride + x - bpp] : 0, b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? px[(y - 1) * stride + x - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      px[y * stride + x] = (line[x] + pred) & 255;
    }
  }
  const cols = 9, rows = 16, grid = new Array(cols * rows * 3).fill(0), count = new Array(cols * rows).fill(0);
  const colours = new Set();
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = y * stride + x * bpp, cell = Math.floor(y * rows / height) * cols + Math.floor(x * cols / width);
      grid[cell * 3] += px[i]; grid[cell * 3 + 1] += px[i + 1]; grid[cell * 3 + 2] += px[i + 2]; count[cell]++;
      if ((x & 3) === 0 && (y & 3) === 0) colours.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3));
    }
  }
  for (let k = 0; k < grid.length; k++) grid[k] /= count[Math.floor(k / 3)];
  return {width, height, grid, colours: colours.size};
}

// The phone's page; WebKitGTK's window is no narrower than 447 CSS pixels and draws one pixel to
// one, so it gets a larger page of the same shape.
const viewport = opts.engine === 'webkit' ? {width: 540, height: 960, deviceScaleFactor: 1}
                                          : {width: 360, height: 640, deviceScaleFactor: 3};
const stopPulse = opts.engine === 'firefox' ? pulseNullSink() : () => {};
const b = opts.engine === 'firefox' ? await firefox() : await webkit();

async function until(expression, timeout = 60000) {
  const t0 = Date.now();
  for (;;) {
    if (await b.eval(expression).catch(() => false)) return;
    if (Date.now() - t0 > timeout) throw new Error('timed out waiting for ' + expression);
    await sleep(100);
  }
}
async function open(query = '', wait = 'frame', at = base) {
  await b.goto(at + 'castle-defence.html' + query);
  if (wait === 'frame') await until('window.Module && Module.cdFrames > 0');
  else await until('window.Module && Module.cdMainDoneAt > 0', 120000);
}
async function shot(name) {
  const png = await b.screenshot();
  fs.writeFileSync(path.join(outDir, `${opts.engine}-${name}`), png);
  return stats(png);
}
async function dumpStore() {
  await open('?args=--dump-store', 'done');
  const line = (await b.eval('cdOut')).find((l) => l.startsWith('{'));
  return line ? JSON.parse(line) : null;
}
// Where the game draws the control it waits for (BATTLE!, a hint's): the game says it on its
// 1080x1920 field, which fills the portrait page.
async function waitingControl() {
  const [packed, w, h] = await b.eval('[Module._cd_waiting_control(), innerWidth, innerHeight]');
  return packed < 0 ? null : {x: Math.floor(packed / 4096) * w / 1080, y: (packed % 4096) * h / 1920};
}
function native(argv) {
  const t0 = process.hrtime.bigint();
  const r = spawnSync(opts.native, argv, {encoding: 'utf8'});
  return {ms: Number(process.hrtime.bigint() - t0) / 1e6, ...r};
}
const f1 = (x) => x.toFixed(1), f2 = (x) => x.toFixed(2);

// ---- the figures: the first visit, level 10 played by the autoplay, the pause, a held battle ----
async function firstVisit() {
  await b.start(viewport);  // an empty profile
  const before = plain.bytesSent();
  await open('', 'frame', plainBase);
  const first = await b.eval('Module.cdFirstFrameAt');
  await until(`navigator.serviceWorker.controller !== null &&
               caches.open('castle-defence-v1').then((c) => c.keys()).then((k) => k.length >= 6)`, 120000);
  return {first, bytes: plain.bytesSent() - before};
}
async function measureFrames(ms) {
  const c0 = await b.eval('(cdCount.durations = [], cdCount.maxDraws = 0, {...cdCount, durations: 0})');
  const w0 = Date.now();
  await sleep(ms);
  const c1 = await b.eval('(() => { const d = cdCount.durations; cdCount.durations = null; return {...cdCount, durations: d}; })()');
  const seconds = (Date.now() - w0) / 1000, n = Math.max(1, c1.frames - c0.frames);
  const sorted = [...c1.durations].sort((x, y) => x - y), sum = sorted.reduce((s, d) => s + d, 0);
  return {fps: n / seconds, frameMs: sum / n, busy: sum / 1000 / seconds, draws: (c1.draws - c0.draws) / n,
          maxDraws: c1.maxDraws, drawnPerSecond: (c1.drawnFrames - c0.drawnFrames) / seconds, frames: n,
          long: sorted.filter((d) => d > 16.7).length, p99: sorted[Math.floor(sorted.length * 0.99)] || 0,
          max: sorted[sorted.length - 1] || 0};
}
// The frame cost of one held battle, headless: the game's own code, without drawing.
async function heldBattleMs() {
  const run = async (n) => {
    await open(`?args=--headless+--hold+--level+1+--seed+7+--store+/tmp/bench.db+--frames+${n}`, 'done');
    return b.eval('Module.cdMainDoneAt - Module.cdMainStartedAt');
  };
  const n = 3600;
  return ((await run(n)) - (await run(1))) / (n - 1);
}
async function figures() {
  const visit = await firstVisit();
  let args = '--autoplay+--level+10+--seed+5+--store+/tmp/fresh.db';
  if (opts.native) {
    // The desktop's autoplay through levels 1 to 9, as the Chromium test plays level 10 from.
    const file = path.join(outDir, `${opts.engine}-carried.db`);
    for (const f of [file, file + '-wal', file + '-shm']) fs.rmSync(f, {force: true});
    native(['--headless', '--autoplay', '--battles', '9', '--seconds', '3000', '--seed', '1', '--store', file]);
    const bytes = fs.readFileSync(file);
    bytes[18] = bytes[19] = 1;  // no write-ahead log: the browser's SQLite keeps none
    await open();
    await b.eval(`(FS.writeFile('/libsdl/carried.db', Uint8Array.from(atob('${bytes.toString('base64')}'),
                   (ch) => ch.charCodeAt(0))), Module.cdFilesChanged(), Module.cdSaved().then(() => true))`);
    args = '--autoplay+--level+10+--seed+5+--store+/libsdl/carried.db';
  }
  await open('?args=' + args);
  await until('Module._cd_in_battle() === 1', 60000);
  await sleep(1000);
  const rasters0 = await b.eval('Module._cd_rasters_made()');
  const play = await measureFrames(20000);
  const rasters = (await b.eval('Module._cd_rasters_made()')) - rasters0;
  const fighting = (await b.eval('Module._cd_in_battle()')) === 1;
  await b.key('\uE00C');  // Escape: the pause screen
  await sleep(2000);
  const paused = await measureFrames(5000);
  const [w, h] = await b.eval('[Module.canvas.width, Module.canvas.height]');
  const held = await heldBattleMs();
  return `first visit ${(visit.bytes / 1e6).toFixed(2)} MB sent, first frame ${f1(visit.first / 1000)} s; ` +
         `level 10${opts.native ? '' : ' (fresh store)'} at ${w}x${h}: ${f1(play.fps)} fps, ` +
         `frame ${f2(play.frameMs)} ms (main thread in the animation callback), ${f1(play.draws)} draw calls/frame ` +
         `(max ${play.maxDraws}), ${play.long} of ${play.frames} frames over 16.7 ms, p99 ${f1(play.p99)} ms, ` +
         `max ${f1(play.max)} ms; ${rasters} rasters after the battle's first second${fighting ? '' : ' (the battle ended)'}; ` +
         `paused: main thread ${(paused.busy * 100).toFixed(0)}% busy, ${f1(paused.drawnPerSecond)} frames drawn/s; ` +
         `held headless battle: game code ${f2(held)} ms/frame`;
}

const started = Date.now();
try {
  if (opts.only !== 'figures') {
    await b.start(viewport);
    // ---- it loads and draws ----
    const fresh = await dumpStore();
    await open();
    await until('Module.cdFrames > 60');
    const start = await shot('start.png');
    check(start.colours > 40, 'the start screen is drawn', `${start.colours} colours, ${start.width}x${start.height}`);

    // ---- a tap starts the battle and a held pointer fights it ----
    const button = await waitingControl();
    if (!button) throw new Error('no start control is waiting for a press');
    const audioBefore = await b.eval('Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state');
    await b.tap(button.x, button.y);
    await until("Module.SDL2.audioContext.state === 'running'", 5000).catch(() => {});
    const audioAfter = await b.eval('Module.SDL2.audioContext.state');
    // Both engines keep the context suspended until the tap, as a phone does: Firefox with its own
    // autoplay defaults (the driver's reads of the page do not count as touches).
    check(audioBefore !== 'running' && audioAfter === 'running', 'sound starts with the first tap',
          `${audioBefore} before, ${audioAfter} after`);
    await sleep(1500);
    if (!fresh || !('TutorialIndex' in fresh)) {  // the first battle explains itself first
      await sleep(1000);
      const gotIt = await waitingControl();
      if (gotIt) await b.tap(gotIt.x, gotIt.y);
      await sleep(500);
    }
    const y = viewport.height * 1500 / 1920, t0 = Date.now();
    await b.down(viewport.width / 2, y);
    let battle = null, hints = 0;
    for (let i = 0; Date.now() - t0 < 20000; i++) {
      const x = viewport.width / 2 + viewport.width * 0.28 * Math.sin(i / 10);
      if (i % 5 === 0) {
        const hint = await waitingControl();
        if (hint) {
          await b.up();
          await b.tap(hint.x, hint.y);
          await b.down(x, y);
          hints++;
        }
      }
      await b.move(x, y);
      await sleep(100);
      if (!battle && Date.now() - t0 > 12000) battle = await shot('battle.png');
    }
    await b.up();
    check(battle && gridDistance(battle, start) > 3, 'a tap starts the battle and a held pointer plays it',
          `mean cell difference ${battle ? gridDistance(battle, start).toFixed(1) : '-'}, ${hints} hints tapped`);
    await b.eval('Module.cdSaved().then(() => true)');
    const after = await dumpStore();
    check(after !== null && JSON.stringify(after) !== JSON.stringify(fresh), 'the battle is in the store',
          JSON.stringify(after));

    // ---- a reload keeps it; so does opening the game again by a navigation in the same tab ----
    await open();
    const reloaded = await dumpStore();
    check(keeps(reloaded, after), 'progress survives a reload', JSON.stringify(reloaded));
    // A page the browser keeps in its back/forward cache must not hold the next page's store load:
    // here it has a change not yet saved as it goes (made in a pagehide listener that runs before
    // the game's own, so no write-back can start before the page is hidden).
    await open();
    await until('Module.cdFrames > 30');
    await b.eval(`(addEventListener('pagehide', () => {
      FS.writeFile('/libsdl/unsaved.txt', '1');
      Module.cdFilesChanged();
    }, {capture: true}), true)`);
    await b.goto(base + 'privacy.html');
    await sleep(500);
    let reopened = 'stayed at Loading…';
    try {
      await open('', 'frame');
      reopened = `drawn, ${await b.eval('document.getElementById("status").textContent || "no status line"')}`;
    } catch (e) {
      reopened += ` (${await b.eval('document.getElementById("status").textContent + " " + document.getElementById("error").textContent').catch(() => '?')})`;
    }
    const again = reopened.startsWith('drawn') ? await dumpStore() : null;
    check(reopened.startsWith('drawn') && keeps(again, after),
          'opened again by a navigation in the same tab, the game starts with its progress',
          reopened + (again && !keeps(again, after) ? ', ' + JSON.stringify(again) : ''));

    // ---- offline after one visit ----
    await open();
    await until(`navigator.serviceWorker.controller !== null &&
                 caches.open('castle-defence-v1').then((c) => c.keys()).then((k) => k.length >= 5)`, 60000);
    await counted.close();
    let offline = 'did not start';
    try {
      await open();
      await until('Module.cdFrames > 30');
      const s = await shot('offline.png');
      offline = s.colours > 40 ? 'drawn' : `${s.colours} colours`;
    } catch (e) {
      offline += ': ' + e.message;
    }
    check(offline === 'drawn', 'the game starts with the network off after one visit', offline);
    await counted.listen(Number(new URL(base).port));
  }
  if (opts.only !== 'checks') console.log(`figures ${opts.engine} ${b.version}: ${await figures()}`);
} catch (e) {
  check(false, 'engine test ran to the end', e.stack || String(e));
  console.log('page said:\n  ' + (await b.eval('cdOut.slice(-20)').catch(() => [])).join('\n  '));
} finally {
  await b.close();
  await plain.close();
  await counted.close().catch(() => {});
  stopPulse();
}
console.log(`${opts.engine} test: ${passed} passed, ${failed} failed (${((Date.now() - started) / 1000).toFixed(0)} s)`);
process.exit(failed === 0 ? 0 : 1);
