// server.mjs — a small static server for build/web, as a host would serve it: the right types,
// gzip for text and code, an ETag and "no-cache" (the browser asks again and gets a 304; the
// service worker is what keeps files offline). It counts the bytes it sends, which the
// benchmark reports as bytes transferred.
//   node tests/web/server.mjs DIR [PORT]          (a command, for playing locally)
//   import { serve } from './server.mjs'          (the tests: await serve(dir) → {url, stats, close})
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.jpg': 'image/jpeg',
  '.wav': 'audio/wav', '.mp3': 'audio/mpeg', '.ttf': 'font/ttf', '.glsl': 'text/plain; charset=utf-8', '.atlas': 'text/plain; charset=utf-8',
};
// Pictures and MP3 are compressed already; a WAV is not, but hosts rarely gzip audio.
const COMPRESS = new Set(['.html', '.js', '.wasm', '.json', '.webmanifest', '.ttf', '.glsl', '.atlas']);

export async function serve(dir, { port = 0, host = '127.0.0.1', gzip = true } = {}) {
  const root = path.resolve(dir);
  const stats = { requests: 0, bytes: 0, files: [] };
  const gzCache = new Map();
  const control = { delayMs: () => 0 }; // tests slow some files down, as a phone's network would
  const server = http.createServer(async (req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    let file = path.join(root, rel.endsWith('/') ? `${rel}index.html` : rel);
    if (!file.startsWith(root + path.sep) && file !== root) { res.writeHead(403).end(); return; }
    let st;
    try { st = fs.statSync(file); if (st.isDirectory()) { file = path.join(file, 'index.html'); st = fs.statSync(file); } } catch {
      res.writeHead(404).end();
      return;
    }
    const ext = path.extname(file).toLowerCase();
    const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
    const headers = { 'Content-Type': TYPES[ext] || 'application/octet-stream', ETag: etag, 'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' };
    if (req.headers['if-none-match'] === etag) { res.writeHead(304, headers).end(); return; }
    let body = fs.readFileSync(file);
    if (gzip && COMPRESS.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      const key = `${file}:${etag}`;
      if (!gzCache.has(key)) gzCache.set(key, zlib.gzipSync(body, { level: 6 }));
      body = gzCache.get(key);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    const delay = control.delayMs(rel);
    if (delay > 0) await new Promise(r => setTimeout(r, delay));
    stats.requests++;
    stats.bytes += body.length;
    stats.files.push({ path: rel, bytes: body.length });
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  const sockets = new Set();
  server.on('connection', s => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  await new Promise((ok, bad) => server.once('error', bad).listen(port, host, ok));
  return {
    url: `http://${host === '0.0.0.0' ? '127.0.0.1' : host}:${server.address().port}/`,
    stats,
    control,
    resetStats() { stats.requests = 0; stats.bytes = 0; stats.files = []; },
    // Closes every open connection too: the network is gone, as far as the page can tell.
    close: () => new Promise(ok => { server.close(() => ok()); for (const s of sockets) s.destroy(); }),
  };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) { console.error('usage: node tests/web/server.mjs DIR [PORT]'); process.exit(2); }
  const s = await serve(dir, { port: Number(port || 8080), host: '0.0.0.0' });
  console.log(`serving ${path.resolve(dir)} at http://localhost:${new URL(s.url).port}/`);
}
