// The same few moves in WebKit and Firefox, as the engine test needs them: open an address, run a
// script in the page, tap, hold and slide the pointer, press a key, take a screenshot. WebKit is
// Debian's WebKitGTK through WebKitWebDriver (plain WebDriver over HTTP) in a virtual X display;
// Firefox is Debian's Firefox ESR through puppeteer-core over WebDriver BiDi. Each session starts
// with an empty profile.
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function which(names) {
  for (const name of names) {
    try { return execFileSync('which', [name]).toString().trim(); } catch { /* next */ }
  }
  return '';
}

async function freePort() {
  const s = net.createServer();
  await new Promise((r) => s.listen(0, '127.0.0.1', r));
  const port = s.address().port;
  await new Promise((r) => s.close(r));
  return port;
}

// A virtual X display of its own, for a browser that needs one; its number once it is up.
async function startXvfb() {
  const xvfb = which(['Xvfb']);
  if (!xvfb) throw new Error('no Xvfb on PATH (scripts/setup-web.sh installs it)');
  const proc = spawn(xvfb, ['-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'pipe', 'ignore']});
  const display = await new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(':' + out.trim());
    });
    proc.on('exit', (code) => reject(new Error('Xvfb ended with ' + code)));
    setTimeout(() => reject(new Error('Xvfb did not start')), 10000);
  });
  return {display, stop: () => proc.kill()};
}

// WebKitGTK's MiniBrowser through WebKitWebDriver. `viewport` is in CSS pixels; WebKitGTK draws at
// the display's one pixel per CSS pixel.
export async function webkit() {
  const driverBin = process.env.WEBKIT_DRIVER || which(['WebKitWebDriver']);
  if (!driverBin) throw new Error('no WebKitWebDriver on PATH (set WEBKIT_DRIVER)');
  const x = await startXvfb();
  const port = await freePort();
  const driver = spawn(driverBin, [`--port=${port}`], {stdio: 'ignore', env: {...process.env, DISPLAY: x.display}});
  const base = `http://127.0.0.1:${port}`;
  async function call(method, route, body) {
    const r = await fetch(base + route, {method, headers: {'Content-Type': 'application/json'},
                                         body: body === undefined ? undefined : JSON.stringify(body)});
    const json = await r.json();
    if (json.value && json.value.error) throw new Error(`${route}: ${json.value.error}: ${json.value.message}`);
    return json.value;
  }
  for (let i = 0; ; i++) {
    try {
      await call('GET', '/status');
      break;
    } catch (e) {
      if (i > 100) throw new Error('WebKitWebDriver did not answer: ' + e.message);
      await sleep(100);
    }
  }
  let session = null;
  const s = (route) => `/session/${session}${route}`;
  const pointer = (actions) => call('POST', s('/actions'), {actions: [{type: 'pointer', id: 'finger',
    parameters: {pointerType: 'mouse'}, actions}]});
  const api = {
    name: 'webkit',
    async start(viewport) {
      if (session) await call('DELETE', s(''));
      const caps = await call('POST', '/session', {capabilities: {alwaysMatch: {browserName: 'MiniBrowser'}}});
      session = caps.sessionId;
      api.version = caps.capabilities.browserVersion;
      // The window's outer size is asked for; the page gets what is left of it.
      await call('POST', s('/window/rect'), {x: 0, y: 0, width: viewport.width, height: viewport.height});
      const inner = await api.eval('[innerWidth, innerHeight]');
      await call('POST', s('/window/rect'), {width: 2 * viewport.width - inner[0], height: 2 * viewport.height - inner[1]});
    },
    goto: (url) => call('POST', s('/url'), {url}),
    // An expression, or a promise it gives, read back as JSON.
    eval: (expression) => call('POST', s('/execute/sync'), {script: `return (async () => (${expression}))();`, args: []}),
    async screenshot() { return Buffer.from(await call('GET', s('/screenshot')), 'base64'); },
    down: (x, y) => pointer([{type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0},
                             {type: 'pointerDown', button: 0}]),
    move: (x, y) => pointer([{type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0}]),
    up: () => pointer([{type: 'pointerUp', button: 0}]),
    async tap(x, y) {
      await api.down(x, y);
      await sleep(60);
      await api.up();
    },
    key: (key) => call('POST', s('/actions'), {actions: [{type: 'key', id: 'keys',
      actions: [{type: 'keyDown', value: key}, {type: 'keyUp', value: key}]}]}),
    async close() {
      if (session) await call('DELETE', s('')).catch(() => {});
      driver.kill();
      x.stop();
    },
  };
  return api;
}

// Firefox ESR through puppeteer-core over WebDriver BiDi, at the phone's size and pixel density, in
// a virtual X display: headless, Firefox has no WebGL. No sound device is needed: PulseAudio's null
// sink, when there is PulseAudio, stands in for one.
export async function firefox() {
  const bin = process.env.FIREFOX || which(['firefox-esr', 'firefox']);
  if (!bin) throw new Error('no firefox-esr on PATH (set FIREFOX)');
  const x = await startXvfb();
  let browser = null, page = null, profile = null;
  const keys = {'\uE00C': 'Escape'};
  const api = {
    name: 'firefox',
    async start(viewport) {
      await api.stop();
      profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cd-firefox-'));
      browser = await puppeteer.launch({browser: 'firefox', executablePath: bin, headless: false, userDataDir: profile,
        env: {...process.env, DISPLAY: x.display}});
      api.version = (await browser.version()).replace(/^firefox\//i, '');
      page = (await browser.pages())[0] || await browser.newPage();
      await page.setViewport({...viewport, isMobile: true, hasTouch: true});
    },
    goto: (url) => page.goto(url, {waitUntil: 'load', timeout: 120000}),
    // Not page.evaluate: it runs every script as if the player had just touched the page (BiDi's
    // userActivation), and the test's many reads would then let sound start without a tap.
    async eval(expression) {
      const realm = page.mainFrame().browsingContext.defaultRealm;
      const r = await realm.evaluate(`(async () => JSON.stringify(await (${expression})))()`, true,
                                     {resultOwnership: 'none', userActivation: false});
      if (r.type === 'exception') throw new Error(r.exceptionDetails.text);
      return r.result.value === undefined ? undefined : JSON.parse(r.result.value);
    },
    screenshot: () => page.screenshot({type: 'png'}),
    down: async (x, y) => { await page.mouse.move(x, y); await page.mouse.down(); },
    move: (x, y) => page.mouse.move(x, y),
    up: () => page.mouse.up(),
    async tap(x, y) {
      await api.down(x, y);
      await sleep(60);
      await api.up();
    },
    key: (key) => page.keyboard.press(keys[key] || key),
    // Ends the session and throws its profile away.
    async stop() {
      if (browser) await browser.close().catch(() => {});
      if (profile) fs.rmSync(profile, {recursive: true, force: true});
      browser = page = profile = null;
    },
    async close() {
      await api.stop();
      x.stop();
    },
  };
  return api;
}

// Firefox plays sound through PulseAudio: on a machine without a sound device, a daemon of this
// run's own with a null sink (also as root, as in CI). Returns a stop function that ends it and
// removes its folder; without PulseAudio it says so, and Firefox may then keep its sound off.
export function pulseNullSink() {
  const pulse = which(['pulseaudio']);
  if (!pulse) {
    console.log('no pulseaudio on PATH (scripts/setup-web.sh installs it): Firefox may have no sound device');
    return () => {};
  }
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'cd-pulse-'));
  const env = {...process.env, XDG_RUNTIME_DIR: runtime, PULSE_RUNTIME_PATH: runtime};
  try {
    execFileSync(pulse, ['--daemonize=yes', '--exit-idle-time=-1', '--disallow-exit', '-n',
                         '--load=module-null-sink sink_name=cd_null', '--load=module-native-protocol-unix',
                         '--system=false'], {env, stdio: 'ignore', timeout: 10000});
  } catch (e) {
    console.log(`pulseaudio did not start (${e.message.split('\n')[0]}): Firefox may have no sound device`);
    fs.rmSync(runtime, {recursive: true, force: true});
    return () => {};
  }
  process.env.XDG_RUNTIME_DIR = runtime;
  process.env.PULSE_RUNTIME_PATH = runtime;
  return () => {
    try { execFileSync(pulse, ['--kill'], {env, stdio: 'ignore', timeout: 10000}); } catch { /* gone */ }
    fs.rmSync(runtime, {recursive: true, force: true});
  };
}
