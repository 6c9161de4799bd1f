// browser.mjs — Debian's chromium, headless, driven through the DevTools protocol by
// puppeteer-core (which uses this browser and downloads none), and the game's page in it.
//   const b = await launch();  const g = await b.open(url, {width, height, dpr});
//   await g.drive('state');  await g.tap(x, y);  await g.pinch(...)  (real touches: Input.dispatchTouchEvent)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch { /* next */ }
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM to its path)');
}

export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrelle-chromium-'));
  const args = [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
    '--autoplay-policy=user-gesture-required', // as on a phone: sound waits for a touch
    '--disable-renderer-backgrounding', '--disable-background-timer-throttling',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox'); // chromium will not start as root otherwise
  const browser = await puppeteer.launch({ executablePath: findChromium(), args, protocolTimeout: 300000 });
  return {
    browser,
    open: (url, view) => openGame(browser, url, view),
    close: async () => { await browser.close(); fs.rmSync(profile, { recursive: true, force: true }); },
  };
}

// The game's page at a phone's size; its canvas units map to page points through the letterbox.
export async function openGame(browser, url, { width = 390, height = 844, dpr = 3, page: existing } = {}) {
  const page = existing || (await browser.newPage());
  const errors = [];
  page.on('pageerror', e => errors.push(String(e)));
  page.on('console', m => { if (m.type() === 'error') errors.push(m.text()); });
  await page.setViewport({ width, height, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  const game = {
    page, cdp, errors,
    address: url,
    async load(address = game.address) {
      game.address = address;
      await page.goto(address, { waitUntil: 'load' });
      await page.waitForFunction(() => self.kestrelle && self.kestrelle.ready(), { timeout: 120000, polling: 100 });
    },
    drive: line => page.evaluate(l => self.kestrelle.drive(l), line),
    async ok(line) {
      const a = await game.drive(line);
      if (!a.ok) throw new Error(`${line}: ${a.error}`);
      return a;
    },
    state: async () => (await game.ok('state')).state,
    // Canvas units to page points: the canvas letterboxed into the stage, as the engine does.
    async toPage(x, y) {
      return page.evaluate((cx, cy) => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        const s = Math.min(r.width / 750, r.height / 1334);
        return [r.left + (r.width - 750 * s) / 2 + cx * s, r.top + (r.height - 1334 * s) / 2 + cy * s];
      }, x, y);
    },
    async touch(type, points) {
      const touchPoints = [];
      for (const p of points) {
        const [x, y] = await game.toPage(p.x, p.y);
        touchPoints.push({ x, y, id: p.id, radiusX: 2, radiusY: 2, force: 1 });
      }
      await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' || type === 'touchCancel' ? [] : touchPoints });
    },
    // Real touches, then virtual time for the game to see them (the driver moves time only when told).
    async tap(x, y) {
      await game.touch('touchStart', [{ x, y, id: 1 }]);
      await game.ok('advance 50');
      await game.touch('touchEnd', [{ x, y, id: 1 }]);
      await game.ok('advance 100');
    },
    async tapOn(name) {
      const o = await game.find(name);
      await game.tap(o.x, o.y);
      return o;
    },
    async find(name) {
      const found = (await game.ok(`find ${name}`)).objects.filter(o => o.visible);
      if (!found.length) throw new Error(`nothing visible named ${name}`);
      return found[0];
    },
    async drag(x1, y1, x2, y2, steps = 10) {
      await game.touch('touchStart', [{ x: x1, y: y1, id: 1 }]);
      await game.ok('advance 17');
      for (let i = 1; i <= steps; i++) {
        await game.touch('touchMove', [{ x: x1 + ((x2 - x1) * i) / steps, y: y1 + ((y2 - y1) * i) / steps, id: 1 }]);
        await game.ok('advance 17');
      }
      await game.touch('touchEnd', []);
      await game.ok('advance 100');
    },
    // Two fingers either side of (cx, cy), from distance d1 to d2.
    async pinch(cx, cy, d1, d2, steps = 10) {
      const at = d => [{ x: cx - d / 2, y: cy, id: 1 }, { x: cx + d / 2, y: cy, id: 2 }];
      await game.touch('touchStart', at(d1));
      await game.ok('advance 17');
      for (let i = 1; i <= steps; i++) {
        await game.touch('touchMove', at(d1 + ((d2 - d1) * i) / steps));
        await game.ok('advance 17');
      }
      await game.touch('touchEnd', []);
      await game.ok('advance 100');
    },
    async screenshot(file) {
      const a = await game.ok('screenshot');
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file, Buffer.from(a.png, 'base64'));
      return file;
    },
  };
  if (url) await game.load(url);
  return game;
}
