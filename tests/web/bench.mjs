// bench.mjs — figures of the web build (never pass/fail), in Debian's chromium, headless:
//  - a first visit at 390x844 (DPR 3), on real time: bytes sent by the server (gzip, as hosts do)
//    until the tutorial picture takes taps, and the time to it; what came by then, by kind; the
//    bytes of the whole visit 10 s later (the sounds and the next pictures in the background);
//  - the wasm's size, as built and gzipped;
//  - CPU per frame while panning the zoomed pictures (one finger moving, every frame drawn), on
//    picture 2: in the page (the frame's JavaScript and WebAssembly on the main thread, and the
//    page's and GPU process' CPU in all, which includes the software GL), against the desktop build
//    doing the same through its driver (process CPU, llvmpipe included).
//   node tests/web/bench.mjs [--desktop PATH] [--frames N]        (make web-bench)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { launch, openGame } from './browser.mjs';
import { passTutorial } from './play.mjs';
import { serve } from './server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.join(root, 'build/web');
const args = process.argv.slice(2);
const opt = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const frames = Number(opt('--frames', 300));
const desktop = opt('--desktop', [path.join(root, 'build/release/game/kestrelle'), path.join(root, 'build/dev/game/kestrelle')].find(p => fs.existsSync(p)));
const PHONE = { width: 390, height: 844, dpr: 3 };
const MB = n => `${(n / 1e6).toFixed(2)} MB`;

const listing = JSON.parse(fs.readFileSync(path.join(site, 'files.json'), 'utf8'));
const byPath = new Map(listing.files.map(f => [`/GameResources/${f.p}`, f]));
const kind = p => (p.includes('/images/') ? 'pictures' : p.includes('/audio/') ? 'sounds' : p.includes('/interface/') ? 'interface art'
  : p.startsWith('/GameResources/') ? 'data, font, effects' : p.endsWith('.wasm') ? 'wasm' : 'page, script, listing');

async function firstVisit(chromium, server) {
  const context = await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  const game = await openGame(chromium.browser, null, { ...PHONE, page });
  server.resetStats();
  await page.goto(server.url + 'index.html', { waitUntil: 'domcontentloaded' });
  // Interactive: the tutorial's top picture takes taps (asked through the page's read-only driver).
  const ms = await page.evaluate(async () => {
    for (;;) {
      if (self.kestrelle?.ready()) {
        const s = kestrelle.status();
        if (s.scene === 'GameViews.GameScene' && !s.transition && !s.holding) {
          const a = await kestrelle.drive('find game.top');
          if (a.objects?.[0]?.takesTaps) return performance.now();
        }
      }
      await new Promise(r => setTimeout(r, 20));
    }
  });
  const atInteractive = { bytes: server.stats.bytes, files: [...server.stats.files] };
  await new Promise(r => setTimeout(r, 10000));
  const later = server.stats.bytes;
  await context.close();
  const kinds = {};
  for (const f of atInteractive.files) {
    const k = kind(f.path);
    kinds[k] ??= { sent: 0, raw: 0, files: 0 };
    kinds[k].sent += f.bytes;
    kinds[k].raw += byPath.get(f.path)?.b ?? fs.statSync(path.join(site, f.path === '/' ? 'index.html' : f.path)).size;
    kinds[k].files++;
  }
  return { ms, bytes: atInteractive.bytes, later, kinds };
}

// CPU of the page's renderer and the GPU process, in ms, from the browser's own counters.
async function processCpuMs(browserSession) {
  const { processInfo } = await browserSession.send('SystemInfo.getProcessInfo');
  return processInfo.filter(p => p.type === 'renderer' || p.type === 'GPU').reduce((s, p) => s + p.cpuTime * 1000, 0);
}

async function browserPanning(chromium, server) {
  const context = await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  const game = await openGame(chromium.browser, null, { ...PHONE, page });
  await game.load(server.url + 'index.html?driver&nosw&args=--time%201767225600%20--seed%207');
  await passTutorial(game);
  await game.ok('advance 2000');
  const top = (await game.ok('find game.top')).objects[0];
  const [cx, cy] = [Math.round(top.x), Math.round(top.y)];
  await game.ok(`pinch ${cx} ${cy} 100 200 300`);
  await game.ok('advance 500');
  await game.ok(`touch began 1 ${cx} ${cy}`);
  const session = await chromium.browser.target().createCDPSession();
  // In the page: each frame one moved touch (which runs the frame), then the frame drawn.
  const run = (n, draw, offset) => page.evaluate(async (n, draw, offset, cx, cy) => {
    const t0 = performance.now();
    for (let i = 0; i < n; i++) {
      const k = i + offset;
      await kestrelle.drive(`touch moved 1 ${Math.round(cx + 150 * Math.sin(k / 20))} ${Math.round(cy + 40 * Math.sin(k / 35))}`);
      if (draw) await kestrelle.drive('draw');
    }
    return (performance.now() - t0) / n;
  }, n, draw, offset, cx, cy);
  const overhead = await page.evaluate(async n => {
    const t0 = performance.now();
    for (let i = 0; i < n; i++) await kestrelle.drive('advance 0');
    return (performance.now() - t0) / n;
  }, 1000);
  const update = (await run(frames, false, 0)) - overhead;
  const cpu0 = await processCpuMs(session);
  const drawn = (await run(frames, true, frames)) - 2 * overhead;
  const cpuAll = (await processCpuMs(session) - cpu0) / frames;
  await context.close();
  return { update, drawn, cpuAll };
}

// The desktop build through its driver, the same moves at the same drawable size.
async function desktopPanning() {
  if (!desktop) return null;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrelle-web-bench-'));
  fs.writeFileSync(path.join(dir, 'gameobjects.json'), JSON.stringify({ studyManager: { completed: true }, questionManager: { quiestionIndex: 2 } }));
  const p = spawn(desktop, ['--headless', '--driver', '--documents', dir, '--time', '1767225600', '--seed', '7', '--screen', '1170x2532'], { stdio: ['pipe', 'pipe', 'ignore'] });
  const lines = readline.createInterface({ input: p.stdout });
  const waiting = [];
  lines.on('line', l => waiting.shift()?.(JSON.parse(l)));
  const send = c => new Promise(ok => { waiting.push(ok); p.stdin.write(`${c}\n`); });
  const cpu = async () => (await send('cputime')).ms;
  for (let step = 0; step < 400; step++) {
    const s = (await send('state')).state;
    if (s.scene === 'GameScene' && !s.transition) break;
    if (!s.transition) {
      if (s.overlay === 'AlertOverlay') await send('tapon alert.ok');
      else if (s.scene === 'GameEverydaysScene') await send('tapon panel.back');
      else if (s.scene === 'menu' && !s.overlay && step > 30) await send('tapon menu.start');
    }
    await send('advance 100');
  }
  await send('advance 2000');
  const top = (await send('find game.top')).objects[0];
  const [cx, cy] = [Math.round(top.x), Math.round(top.y)];
  let t0 = await cpu();
  for (let i = 0; i < 1000; i++) await send('advance 0');
  const overhead = ((await cpu()) - t0) / 1000;
  await send(`pinch ${cx} ${cy} 100 200 300`);
  await send('advance 500');
  await send(`touch began 1 ${cx} ${cy}`);
  const run = async (draw, offset) => {
    const start = await cpu();
    for (let i = 0; i < frames; i++) {
      const k = i + offset;
      await send(`touch moved 1 ${Math.round(cx + 150 * Math.sin(k / 20))} ${Math.round(cy + 40 * Math.sin(k / 35))}`);
      if (draw) await send('draw');
    }
    return ((await cpu()) - start) / frames - overhead * (draw ? 2 : 1);
  };
  const update = await run(false, 0);
  const drawn = await run(true, frames);
  await send('quit');
  p.stdin.end();
  fs.rmSync(dir, { recursive: true, force: true });
  return { update, drawn, binary: path.relative(root, desktop) };
}

const server = await serve(site);
const chromium = await launch();
try {
  const visit = await firstVisit(chromium, server);
  const wasm = fs.readFileSync(path.join(site, 'kestrelle.wasm'));
  const pan = await browserPanning(chromium, server);
  const desk = await desktopPanning();
  console.log(`first visit (390x844, DPR 3, real time, this machine's software GL):`);
  console.log(`  to the tutorial picture taking taps: ${MB(visit.bytes)} sent, ${Math.round(visit.ms)} ms from navigation`);
  for (const [k, v] of Object.entries(visit.kinds))
    console.log(`    ${k.padEnd(22)} ${String(v.files).padStart(4)} files  ${MB(v.sent).padStart(9)} sent  ${MB(v.raw).padStart(9)} as files`);
  console.log(`  10 s later (sounds and the next pictures in the background): ${MB(visit.later)} sent`);
  console.log(`wasm: ${MB(wasm.length)} (${MB(zlib.gzipSync(wasm, { level: 9 }).length)} gzipped)`);
  console.log(`CPU per frame, panning zoomed picture 2 (${frames} frames):`);
  console.log(`  browser: update ${pan.update.toFixed(3)} ms, update + draw ${pan.drawn.toFixed(3)} ms on the main thread; ` +
    `${pan.cpuAll.toFixed(3)} ms of page + GPU process CPU (software GL included)`);
  if (desk) console.log(`  desktop (${desk.binary}): update ${desk.update.toFixed(3)} ms, update + draw ${desk.drawn.toFixed(3)} ms of process CPU (llvmpipe included)`);
  else console.log('  desktop: no desktop build found (make release)');
} finally {
  await chromium.close();
  await server.close();
}
