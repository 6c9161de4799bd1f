// bench.mjs — figures of the web build (never pass/fail), in Debian's chromium, headless:
//  - a first visit at 390x844 (DPR 3), on real time: bytes sent by the server (gzip, as hosts do)
//    until the tutorial picture takes taps, and the time to it; what came by then, by kind; the
//    bytes of the whole visit 10 s later (the sounds and the next pictures in the background);
//  - the wasm's size, as built and gzipped;
//  - time per frame while panning the zoomed pictures (one finger moving), on picture 2, the
//    frame's update and its draw apart: in the page (main thread's wall time, and the page's and
//    GPU process' CPU in all, which includes the software GL), against the desktop build doing the
//    same through its driver (process CPU, llvmpipe included).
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
const frames = Number(opt('--frames', 600));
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

// The pan's finger position on frame k: a slow figure over the zoomed picture.
const panLine = (k, cx, cy) => `touch moved 1 ${Math.round(cx + 150 * Math.sin(k / 20))} ${Math.round(cy + 40 * Math.sin(k / 35))}`;
const median = xs => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
// Rounds of three batches of BATCH commands each: driver round trips that run nothing (a comment
// line), pan frames (a moved touch runs one frame), and draws. Per command, the median of
// the rounds' batch means less the round trip's: a busy machine's stray pauses fall out. The
// page's clock ticks in 0.1 ms (no cross-origin isolation), a batch's mean in 0.1 ms / BATCH.
const BATCH = 50;
function perFrame(rounds) {
  const m = k => median(rounds.map(r => r[k] / BATCH));
  const trip = m('trip');
  return { trip, update: m('update') - trip, draw: m('draw') - trip };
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
  const cpu0 = await processCpuMs(session);
  const pans = Array.from({ length: frames }, (_, k) => panLine(k, cx, cy));
  const rounds = await page.evaluate(async (pans, batch) => {
    const timed = async lines => {
      const t0 = performance.now();
      for (const l of lines) await kestrelle.drive(l);
      return performance.now() - t0;
    };
    const out = [];
    for (let k = 0; k + batch <= pans.length; k += batch) {
      out.push({
        trip: await timed(Array(batch).fill('# round trip')),
        update: await timed(pans.slice(k, k + batch)),
        draw: await timed(Array(batch).fill('draw')),
      });
    }
    return out;
  }, pans, BATCH);
  // Page and GPU process CPU over the whole run, per pan frame (its draw and round trips included).
  const cpuAll = (await processCpuMs(session) - cpu0) / (rounds.length * BATCH);
  await context.close();
  return { ...perFrame(rounds), cpuAll };
}

// The desktop build through its driver, the same moves at the same drawable size; process CPU
// (the driver's `cputime`) around each batch.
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
  await send(`pinch ${cx} ${cy} 100 200 300`);
  await send('advance 500');
  await send(`touch began 1 ${cx} ${cy}`);
  const timed = async list => {
    const t0 = await cpu();
    for (const l of list) await send(l);
    return (await cpu()) - t0;
  };
  const rounds = [];
  for (let k = 0; k + BATCH <= frames; k += BATCH) {
    rounds.push({
      trip: await timed(Array(BATCH).fill('# round trip')),
      update: await timed(Array.from({ length: BATCH }, (_, i) => panLine(k + i, cx, cy))),
      draw: await timed(Array(BATCH).fill('draw')),
    });
  }
  await send('quit');
  p.stdin.end();
  fs.rmSync(dir, { recursive: true, force: true });
  return { ...perFrame(rounds), binary: path.relative(root, desktop) };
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
  const ms = x => `${x.toFixed(3)} ms`;
  const tick = 0.1 / BATCH; // the page's clock, per command
  const pageMs = x => (x < tick ? `under ${ms(tick)}` : ms(x));
  console.log(`per pan frame on zoomed picture 2 (${frames} frames, medians of ${BATCH}-frame batches):`);
  console.log(`  browser main thread (wall time): update ${pageMs(pan.update)}, draw ${pageMs(pan.draw)} ` +
    `(driver round trip ${pageMs(pan.trip)} taken off); page + GPU process CPU in all ${ms(pan.cpuAll)} (software GL included)`);
  if (desk) console.log(`  desktop (${desk.binary}, process CPU): update ${ms(desk.update)}, draw ${ms(desk.draw)} ` +
    `(driver round trip ${ms(desk.trip)} taken off; llvmpipe included)`);
  else console.log('  desktop: no desktop build found (make release)');
} finally {
  await chromium.close();
  await server.close();
}
