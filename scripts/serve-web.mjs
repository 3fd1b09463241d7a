// Serves the browser build on the loopback address, as a phone should get it: every file gzipped
// when the browser accepts it (scripts/build-web.sh writes a .gz beside each), `.wasm` as
// application/wasm, and a Last-Modified date so a second visit only asks whether a file changed.
//
//   node scripts/serve-web.mjs [DIR] [PORT]     # default build/web and 8000
//
// The browser test imports createWebServer to count the bytes it sends and to switch it off.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.data': 'application/octet-stream', '.svg': 'image/svg+xml',
               '.webmanifest': 'application/manifest+json', '.json': 'application/json'};

// Serves the files of `dir` (nothing outside it). `rewrite(name, buffer)` may change a page before it
// is sent (the browser test adds its counters); such a page goes uncompressed.
export function createWebServer(dir, {rewrite = null, compress = true} = {}) {
  const root = path.resolve(dir);
  const sockets = new Set();
  let sent = 0;
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'castle-defence.html';
    } catch {
      res.writeHead(400).end();
      return;
    }
    const file = path.join(root, name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    const stat = fs.statSync(file);
    const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
    const headers = {'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                     'Cache-Control': 'no-cache', 'Last-Modified': modified.toUTCString(), 'Vary': 'Accept-Encoding'};
    const since = Date.parse(req.headers['if-modified-since'] || '');
    let body = null;
    if (rewrite) body = rewrite(name, fs.readFileSync(file));
    if (!body && !Number.isNaN(since) && modified.getTime() <= since) {
      res.writeHead(304, headers).end();
      return;
    }
    if (!body) {
      const gz = file + '.gz';
      const wantsGzip = compress && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      if (wantsGzip && fs.existsSync(gz) && fs.statSync(gz).mtimeMs >= stat.mtimeMs) {
        headers['Content-Encoding'] = 'gzip';
        body = fs.readFileSync(gz);
      } else {
        body = fs.readFileSync(file);
      }
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    sent += body.length;
    res.end(body);
  });
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  return {
    server,
    listen: (port = 0) => new Promise((r) => server.listen(port, '127.0.0.1', () => r(server.address().port))),
    bytesSent: () => sent,
    close: () => {
      for (const s of sockets) s.destroy();
      return new Promise((r) => server.close(r));
    },
  };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const dir = process.argv[2] || path.join(here, '..', 'build', 'web');
  const port = Number(process.argv[3] || 8000);
  if (!fs.existsSync(path.join(dir, 'castle-defence.html'))) {
    console.error(`serve-web: no castle-defence.html in ${dir} (build it with scripts/build-web.sh)`);
    process.exit(1);
  }
  const web = createWebServer(dir);
  await web.listen(port);
  console.log(`serve-web: http://127.0.0.1:${port}/castle-defence.html (Ctrl-C stops)`);
}
