// Plays the browser build in Debian's Chromium, as a phone would: the start screen is drawn, a tap
// starts the battle and a held finger fights it, the store keeps the result across a reload, sound
// starts with the first tap and the level's music is made, broken content gives the game's one error line, and after one visit
// the game starts with the network gone.
//
//   node browser-test.mjs --web build/web [--native build/app/castle-defence] [--content content] [--out DIR]
//                         [--only figures]
//
// With --native, the start screen is compared with the desktop build's and both builds play the
// same held battle headless, for the frame cost. CHROMIUM names another browser binary.
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

import {createWebServer} from '../../scripts/serve-web.mjs';
import {counters, gridDistance} from './page-figures.mjs';

const opts = {web: 'build/web', native: '', out: '', content: ''};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const webDir = path.resolve(opts.web);
const outDir = path.resolve(opts.out || fs.mkdtempSync(path.join(os.tmpdir(), 'cd-browser-')));
fs.mkdirSync(outDir, {recursive: true});
const contentDir = path.resolve(opts.content || path.join(webDir, '..', '..', 'content'));

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
}

// ---- the game's own server (scripts/serve-web.mjs) on the loopback address, which can be switched off ----
const web = createWebServer(webDir);
const base = `http://127.0.0.1:${await web.listen()}/castle-defence.html`;
const networkOff = () => web.close();

// ---- the browser ----
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('which', [name]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}
const args = ['--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
              '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
              // Phones keep sound off until the player touches the page.
              '--autoplay-policy=document-user-activation-required'];
if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses to start as root otherwise
const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args,
                                        userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'cd-profile-'))});
const pageErrors = [];
const consoleLines = [];
// A phone-shaped viewport whose canvas has the game's 1080x1920 pixels.
const phone = {width: 432, height: 768, deviceScaleFactor: 2.5, isMobile: true, hasTouch: true};
const page = await browser.newPage();
await page.evaluateOnNewDocument(counters);
await page.setViewport(phone);
page.on('pageerror', (e) => pageErrors.push(String(e.message || e)));
page.on('console', (m) => consoleLines.push(m.text()));

// Reads the page without the user gesture page.evaluate grants, which would let sound start
// before the first tap.
const cdp = await page.createCDPSession();
async function peek(expression) {
  const r = await cdp.send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true, userGesture: false});
  if (r.exceptionDetails) throw new Error(r.exceptionDetails.text);
  return r.result.value;
}
async function until(expression, timeout = 60000) {
  const t0 = Date.now();
  for (;;) {
    if (await peek(expression).catch(() => false)) return;
    if (Date.now() - t0 > timeout) throw new Error('timed out waiting for ' + expression);
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function open(query = '', wait = 'frame') {
  consoleLines.length = 0;
  await page.bringToFront();  // a tab behind another gets no animation frames
  const t0 = Date.now();
  await page.goto(base + query, {waitUntil: 'load'});
  if (wait === 'frame') await until('window.Module && Module.cdFrames > 0');
  else await until('window.Module && Module.cdMainDoneAt > 0', 120000);
  return Date.now() - t0;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function frames(n) {
  const start = await peek('Module.cdFrames');
  await until(`Module.cdFrames >= ${start + n}`);
}
async function dumpStore() {
  await open('?args=--dump-store', 'done');
  const line = consoleLines.find((l) => l.startsWith('{'));
  return line ? JSON.parse(line) : null;
}

// Pixel figures of a PNG, decoded by the browser: a 9x16 grid of mean colours and the share of
// distinct colours, enough to tell a drawn screen from a blank one and one screen from another.
const decoder = await browser.newPage();
async function stats(png) {
  return decoder.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const cols = 9, rows = 16, grid = new Array(cols * rows * 3).fill(0), count = new Array(cols * rows).fill(0);
    const colours = new Set();
    for (let y = 0; y < c.height; y++) {
      for (let x = 0; x < c.width; x++) {
        const i = (y * c.width + x) * 4, cell = Math.floor(y * rows / c.height) * cols + Math.floor(x * cols / c.width);
        grid[cell * 3] += d[i]; grid[cell * 3 + 1] += d[i + 1]; grid[cell * 3 + 2] += d[i + 2]; count[cell]++;
        if ((x & 3) === 0 && (y & 3) === 0) colours.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3));
      }
    }
    for (let k = 0; k < grid.length; k++) grid[k] /= count[Math.floor(k / 3)];
    return {width: c.width, height: c.height, grid, colours: colours.size};
  }, Buffer.from(png).toString('base64'));
}
async function shot(name) {
  const png = await page.screenshot({type: 'png'});
  fs.writeFileSync(path.join(outDir, name), png);
  return stats(png);
}
function native(argv) {
  const t0 = process.hrtime.bigint();
  const r = spawnSync(opts.native, argv, {encoding: 'utf8'});
  return {ms: Number(process.hrtime.bigint() - t0) / 1e6, ...r};
}
// The canvas point of the reference 1080x1920 field, in page coordinates.
const at = (x, y) => ({x: x / phone.deviceScaleFactor, y: y / phone.deviceScaleFactor});

// ---- the phone figures ----
const engineName = 'chromium';
const phone360 = {width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const MB = (bytes) => (bytes / 1e6).toFixed(2) + ' MB';

// A fresh profile's first visit: the first frame, and the bytes sent until the game also plays
// offline. `network` slows the connection down (Chromium's emulation).
async function firstVisit(network = null) {
  const context = await browser.createBrowserContext();
  try {
    const p = await context.newPage();
    await p.evaluateOnNewDocument(counters);
    await p.setViewport(phone360);
    if (network) {
      const c = await p.createCDPSession();
      await c.send('Network.enable');
      await c.send('Network.emulateNetworkConditions', {offline: false, ...network});
    }
    const before = web.bytesSent();
    await p.goto(base, {waitUntil: 'load', timeout: 180000});
    await p.waitForFunction('window.Module && Module.cdFrames > 0', {timeout: 180000, polling: 50});
    const first = await p.evaluate(() => Module.cdFirstFrameAt);
    await p.waitForFunction(async () => {
      if (!navigator.serviceWorker.controller) return false;
      return (await (await caches.open('castle-defence-v1')).keys()).length >= 6;
    }, {timeout: 180000, polling: 200});
    return {first, bytes: web.bytesSent() - before};
  } finally {
    await context.close();
  }
}

// A player's store from the desktop's autoplay through the first nine levels (its upgrades carry
// it through level 10 as a player's would), made readable by the browser's SQLite, which keeps
// no write-ahead log; null without a desktop build.
function carriedStore() {
  if (!opts.native) return null;
  const file = path.join(outDir, 'carried.db');
  for (const f of [file, file + '-wal', file + '-shm']) fs.rmSync(f, {force: true});
  native(['--headless', '--autoplay', '--battles', '9', '--seconds', '3000', '--seed', '1', '--store', file]);
  const bytes = fs.readFileSync(file);
  bytes[18] = bytes[19] = 1;  // the file format's "rollback journal" marks; the log is empty after a clean exit
  return bytes;
}

// Main-thread and drawing figures of the page over `ms`.
async function measureFrames(ms) {
  await cdp.send('Performance.enable');
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const t0 = await task();
  const c0 = await peek('(cdCount.durations = [], cdCount.maxDraws = 0, {...cdCount, durations: 0})');
  const w0 = Date.now();
  await sleep(ms);
  const c1 = await peek('(() => { const d = cdCount.durations; cdCount.durations = null; return {...cdCount, durations: d}; })()');
  const seconds = (Date.now() - w0) / 1000, t1 = await task();
  const n = Math.max(1, c1.frames - c0.frames);
  const sorted = [...c1.durations].sort((a, b) => a - b);
  return {
    fps: n / seconds, mainMs: (t1 - t0) * 1000 / n, busy: (t1 - t0) / seconds, frames: n,
    drawnPerSecond: (c1.drawnFrames - c0.drawnFrames) / seconds, draws: (c1.draws - c0.draws) / n, maxDraws: c1.maxDraws,
    long: sorted.filter((d) => d > 16.7).length, p99: sorted[Math.floor(sorted.length * 0.99)] || 0,
    max: sorted[sorted.length - 1] || 0,
  };
}

async function measurePhone() {
  const visit = await firstVisit();
  const slow = await firstVisit({latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8});
  const store = carriedStore();
  await page.setViewport(phone360);
  let args = '--autoplay+--level+10+--seed+5+--store+';
  if (store) {
    await open();
    await page.evaluate((b64) => {
      FS.writeFile('/libsdl/carried.db', Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0)));
      Module.cdFilesChanged();
      return Module.cdSaved();
    }, store.toString('base64'));
    args += '/libsdl/carried.db';
  } else {
    args += '/tmp/fresh.db';
  }
  await open('?args=' + args);
  await until('Module._cd_in_battle() === 1', 60000);
  await sleep(1000);
  const rasters0 = await peek('Module._cd_rasters_made()');
  // CD_LOG_RASTERS=1 prints what each raster made from here on is.
  const trace = !!process.env.CD_LOG_RASTERS;
  if (trace) await peek('(Module._cd_trace_rasters(1), 0)');
  const traced = consoleLines.length;
  const at1 = await measureFrames(20000);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
  const at4 = await measureFrames(20000);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
  const rasters = (await peek('Module._cd_rasters_made()')) - rasters0;
  if (trace) {
    for (const l of consoleLines.slice(0, traced)) if (l.includes('atlas page')) console.log(l);
    for (const l of consoleLines.slice(traced)) if (l.includes('raster ') || l.includes('atlas page')) console.log(l);
  }
  const stillFighting = await peek('Module._cd_in_battle()') === 1;
  // The pause screen, opened as a desktop player does.
  await page.keyboard.press('Escape');
  await sleep(2000);
  const paused = await measureFrames(5000);
  await page.keyboard.press('Escape');
  await page.setViewport(phone);
  const f1 = (x) => x.toFixed(1), f2 = (x) => x.toFixed(2);
  return `first visit ${MB(visit.bytes)} sent, first frame ${f1(visit.first / 1000)} s, ${f1(slow.first / 1000)} s on slow 4G; ` +
         `level 10${store ? '' : ' (fresh store)'} at 360x640x3: ${f1(at1.fps)} fps, main thread ${f2(at1.mainMs)} ms/frame, ` +
         `${f1(at1.draws)} draw calls/frame (max ${at1.maxDraws}); at 4x CPU: ${f1(at4.fps)} fps, main thread ${f2(at4.mainMs)} ms/frame, ` +
         `${at4.long} of ${at4.frames} frames over 16.7 ms, p99 ${f1(at4.p99)} ms, max ${f1(at4.max)} ms; ` +
         `${rasters} rasters after the battle's first second${stillFighting ? '' : ' (the battle ended)'}; ` +
         `paused: main thread ${(paused.busy * 100).toFixed(0)}% busy, ${f1(paused.drawnPerSecond)} frames drawn/s`;
}

const started = Date.now();
try {
  if (opts.only === 'figures') {  // --only figures: the phone figures alone, for a build compared with another
    console.log(`figures ${engineName}: ${await measurePhone()}`);
  } else {
    // ---- first visit: the start screen ----
    const fresh = await dumpStore();
    const firstLoad = await open();
    const firstFrame = await peek('Module.cdFirstFrameAt');  // ms since navigation
    await frames(60);
    const start = await shot('start.png');
    check(start.width === 1080 && start.height === 1920, 'the canvas fills the viewport at the device pixel ratio',
          `${start.width}x${start.height} pixels`);
    check(start.colours > 40, 'the start screen is drawn', `${start.colours} colours`);
    if (opts.native) {
      const store = path.join(outDir, 'native-start.db');
      const r = native(['--headless', '--frames', '60', '--store', store, '--screenshot', path.join(outDir, 'native-start.png')]);
      const ref = await stats(fs.readFileSync(path.join(outDir, 'native-start.png')));
      const dist = gridDistance(start, ref);
      check(r.status === 0 && dist < 10, 'the start screen matches the desktop build', `mean cell difference ${dist.toFixed(1)}`);
    }

    // ---- sound waits for the first tap ----
    const audioBefore = await peek('Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state');
    // The game says where the control it waits for is drawn, so the taps follow the layout.
    const waitingControl = async () => {
      const packed = await page.evaluate(() => Module._cd_waiting_control());
      return packed < 0 ? null : at(Math.floor(packed / 4096), packed % 4096);
    };
    const button = await waitingControl();  // BATTLE!
    if (!button) throw new Error('no start control is waiting for a press');
    await page.touchscreen.tap(button.x, button.y);
    await until("Module.SDL2.audioContext.state === 'running'", 5000).catch(() => {});
    const audioAfter = await peek('Module.SDL2.audioContext.state');
    check(audioBefore === 'suspended' && audioAfter === 'running', 'audio starts with the first tap',
          `${audioBefore} before, ${audioAfter} after`);
    // The chapter's theme is rendered a slice a frame since the level loaded: no slice near what the
    // whole takes at once (60 ms and more). A slice is ~3 ms, but a busy two-core machine has stretched
    // one past a frame (24 ms), so the line is drawn between the two.
    await until('Module._cd_music_bytes() > 0', 10000).catch(() => {});
    const musicBytes = await page.evaluate(() => Module._cd_music_bytes());
    const slice = await page.evaluate(() => Module._cd_music_slice_us() / 1000);
    check(musicBytes > 0 && slice < 40, 'the level\'s music is made a slice a frame in the page',
          `${musicBytes} bytes, at most ${slice.toFixed(1)} ms a frame`);

    // ---- a held finger plays the battle ----
    await frames(40);
    if (!fresh || !('TutorialIndex' in fresh)) {  // the first battle explains itself first
      await frames(60);  // the control is read before it is pressed
      const gotIt = await waitingControl();
      if (gotIt) await page.touchscreen.tap(gotIt.x, gotIt.y);
      await frames(20);
    }
    const frameCost0 = await page.evaluate(() => [Module.cdFrames, Module.cdFrameMs]);
    const t0 = Date.now();
    const from = at(540, 1500);
    await page.touchscreen.touchStart(from.x, from.y);
    let battle = null, hints = 0;
    for (let i = 0; Date.now() - t0 < 25000; i++) {
      const p = at(540 + 300 * Math.sin(i / 20), 1500);
      // A first-time hint stops the battle until a tap: the finger lifts, taps it away and holds on.
      if (i % 10 === 0) {
        const hint = await waitingControl();
        if (hint) {
          await page.touchscreen.touchEnd();
          await page.touchscreen.tap(hint.x, hint.y);
          await page.touchscreen.touchStart(p.x, p.y);
          hints++;
        }
      }
      await page.touchscreen.touchMove(p.x, p.y);
      await sleep(50);
      if (!battle && Date.now() - t0 > 15000) battle = await shot('battle.png');
    }
    await page.touchscreen.touchEnd();
    check(hints >= 1, 'a first-time hint stops the held battle and one tap goes on', `${hints} tapped`);
    const frameCost1 = await page.evaluate(() => [Module.cdFrames, Module.cdFrameMs]);
    const pageFps = (frameCost1[0] - frameCost0[0]) / ((Date.now() - t0) / 1000);
    const pageFrameMs = (frameCost1[1] - frameCost0[1]) / (frameCost1[0] - frameCost0[0]);
    check(gridDistance(battle, start) > 3, 'the battle screen differs from the start screen',
          `mean cell difference ${gridDistance(battle, start).toFixed(1)}`);
    await page.evaluate(() => Module.cdSaved());
    const after = await dumpStore();
    check(after !== null && JSON.stringify(after) !== JSON.stringify(fresh), 'the battle is in the store',
          `${JSON.stringify(fresh)} before, ${JSON.stringify(after)} after`);

    // ---- a reload keeps it ----
    await open();
    await frames(10);
    await page.evaluate(() => Module.cdSaved());
    const reloaded = await dumpStore();
    const same = ['level', 'coins', 'Coins', 'Level'].filter((k) => after && k in after)
                   .every((k) => reloaded && reloaded[k] === after[k]);
    check(reloaded !== null && same && JSON.stringify(reloaded) === JSON.stringify(after), 'progress survives a reload',
          JSON.stringify(reloaded));

    // ---- broken content: the game's one error line, no uncaught exception ----
    // A broken copy of the content goes into the page's stored folder, so the next page finds it.
    await open();
    await page.evaluate(() => {
      const copy = (from, to) => {
        FS.mkdir(to);
        for (const name of FS.readdir(from)) {
          if (name === '.' || name === '..') continue;
          const src = from + '/' + name, dst = to + '/' + name;
          if (FS.isDir(FS.stat(src).mode)) copy(src, dst); else FS.writeFile(dst, FS.readFile(src));
        }
      };
      copy('/content', '/libsdl/bad-content');
      FS.writeFile('/libsdl/bad-content/game.json', '{"broken": ');
      Module.cdFilesChanged();
      return Module.cdSaved();
    });
    const errorsBefore = pageErrors.length;
    await open('?args=--content+/libsdl/bad-content', 'done');
    await sleep(300);
    const webError = consoleLines.filter((l) => l.startsWith('[error]'));
    const shown = await page.$eval('#error', (e) => e.textContent);
    let sameAsDesktop = true;
    if (opts.native) {
      const dir = path.join(outDir, 'bad-content');
      fs.cpSync(contentDir, dir, {recursive: true});
      fs.writeFileSync(path.join(dir, 'game.json'), '{"broken": ');
      const r = native(['--headless', '--frames', '1', '--content', dir, '--store', path.join(outDir, 'bad.db')]);
      const line = r.stderr.split('\n').find((l) => l.startsWith('[error]')) || '';
      sameAsDesktop = webError.length === 1 && webError[0].replace('/libsdl/bad-content', 'DIR') === line.replace(dir, 'DIR');
    }
    check(webError.length === 1 && shown === webError[0] && sameAsDesktop && pageErrors.length === errorsBefore,
          'broken content gives one error line, as on the desktop', webError.join(' | '));
    await page.evaluate(() => {
      const rm = (p) => {
        for (const name of FS.readdir(p)) {
          if (name === '.' || name === '..') continue;
          const q = p + '/' + name;
          if (FS.isDir(FS.stat(q).mode)) rm(q); else FS.unlink(q);
        }
        FS.rmdir(p);
      };
      rm('/libsdl/bad-content');
      Module.cdFilesChanged();
      return Module.cdSaved();
    });

    // ---- a bad option in the address: the usage line, as on the desktop ----
    {
      const errorsBefore = pageErrors.length;
      await open('?args=--no-such-option', 'done');
      const shown = await page.$eval('#error', (e) => e.textContent);
      check(shown.startsWith('castle-defence: ') && shown.includes('--no-such-option') && pageErrors.length === errorsBefore,
            'a bad option in the address gives one error line', shown);
    }

    // ---- the frame cost of one held battle, headless, in the page and on the desktop ----
    let bench = '';
    {
      const run = async (n) => {
        await open(`?args=--headless+--hold+--level+1+--seed+7+--store+/tmp/bench.db+--frames+${n}`, 'done');
        return page.evaluate(() => Module.cdMainDoneAt - Module.cdMainStartedAt);
      };
      const n = 3600;
      const webMs = ((await run(n)) - (await run(1))) / (n - 1);
      bench = `web ${webMs.toFixed(2)} ms/frame`;
      if (opts.native) {
        const store = path.join(outDir, 'bench.db');
        const nat = (k) => {
          const ms = [];
          for (let i = 0; i < 3; i++) {  // the fastest of three: the machine is shared
            fs.rmSync(store, {force: true});
            ms.push(native(['--headless', '--hold', '--level', '1', '--seed', '7', '--store', store, '--frames', String(k)]).ms);
          }
          return Math.min(...ms);
        };
        const nativeMs = (nat(n) - nat(1)) / (n - 1);
        bench += `, desktop ${nativeMs.toFixed(2)} ms/frame, ${(webMs / nativeMs).toFixed(2)}x`;
      }
    }

    // ---- what a phone player meets: the first visit, level 10 at 1x and 4x CPU, the pause ----
    const phoneFigures = await measurePhone();

    // ---- offline after one visit ----
    await open();
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(async () => {
      const cache = await caches.open('castle-defence-v1');
      return (await cache.keys()).length >= 5 && navigator.serviceWorker.controller !== null;
    }, {timeout: 30000, polling: 200});
    await networkOff();
    let offlineOk = false;
    try {
      await open();
      await frames(30);
      offlineOk = (await shot('offline.png')).colours > 40;
    } catch (e) {
      console.log('offline start failed: ' + e.message);
    }
    check(offlineOk, 'the game starts with the network off after one visit');

    check(pageErrors.length === 0, 'no uncaught exception in the page', pageErrors.join(' | '));
    console.log(`figures: first load ${firstLoad} ms, first frame ${firstFrame.toFixed(0)} ms after navigation, ` +
                `page ${pageFps.toFixed(0)} fps at ${pageFrameMs.toFixed(2)} ms per frame while held; held headless battle: ${bench}`);
    console.log(`figures ${engineName}: ${phoneFigures}; held headless battle: ${bench}`);
    console.log(`screenshots: ${outDir}`);
  }
} catch (e) {
  check(false, 'browser test ran to the end', e.stack || String(e));
  console.log('page said:\n  ' + consoleLines.slice(-20).join('\n  ') + '\nuncaught: ' + pageErrors.join(' | '));
} finally {
  await browser.close();
  await web.close();
}
console.log(`browser test: ${passed} passed, ${failed} failed (${((Date.now() - started) / 1000).toFixed(0)} s)`);
process.exit(failed === 0 ? 0 : 1);
