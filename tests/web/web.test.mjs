// The web build in Debian's chromium (headless), each test in a browser profile of its own:
// the tutorial played to the end with real touches (taps, a wrong tap, a pinch, a pan), sound
// only after the first touch, a reload mid-game and a suspend by the page going hidden that keep
// the progress, a save cut short that leaves the last one, a reload with the network gone that
// still plays, and the real-time page answering a touch. Screenshots go to
// build/test-output/web/. Run by scripts/test-web.sh (node --test).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launch, openGame } from './browser.mjs';
import { emptySpot, nextPicture, passTutorial, tapUnfoundZone, waitFor, waitScene, zones } from './play.mjs';
import { serve } from './server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.KESTRELLE_WEB_DIR || path.join(root, 'build/web');
const out = path.join(root, 'build/test-output/web');
const PHONE = { width: 390, height: 844, dpr: 3 };
const SMALL = { width: 360, height: 800, dpr: 2 };
// A fixed clock and seed: every run plays the same game.
const DRIVER = 'index.html?driver&args=--time%201767225600%20--seed%207';

let server, chromium;
before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'files.json')), `no web build at ${site}: run make web`);
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });
  server = await serve(site);
  chromium = await launch();
});
after(async () => {
  await chromium?.close();
  await server?.close();
});

// A fresh profile (its own storage, service worker and cache) with the game open in it.
async function fresh(view = PHONE, address = DRIVER) {
  const context = await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  const game = await openGame(chromium.browser, null, { ...view, page });
  await game.load(server.url + address);
  return { context, game };
}

const listing = () => JSON.parse(fs.readFileSync(path.join(site, 'files.json'), 'utf8'));
// The picture files the server has sent, by name: both of a pair are fetched at once, so they finish in either order.
const fetchedPictures = () => server.stats.files.filter(f => f.path.includes('/images/')).map(f => f.path.replace(/^.*\/images\//, '')).sort();
const savedGame = async game => JSON.parse(await game.page.evaluate(async () => {
  const db = await new Promise(r => { const q = indexedDB.open('kestrelle', 1); q.onsuccess = () => r(q.result); });
  const v = await new Promise(r => { const q = db.transaction('documents').objectStore('documents').get('documents/gameobjects.json'); q.onsuccess = () => r(q.result); });
  db.close();
  return v ? new TextDecoder().decode(v) : 'null';
}));

test('the tutorial plays to the end with real touches: taps, a wrong tap, a pinch and a pan; sound starts with the first touch', async () => {
  server.resetStats();
  const { context, game } = await fresh(PHONE);
  let s = await waitScene(game, 'GameScene', 10000);
  await game.ok('advance 1000');
  s = await game.state();
  assert.equal(s.panel, 'gamestudy');
  assert.equal(s.play.questionIndex, 1);
  assert.deepEqual(fetchedPictures(), ['1_a.jpg', '1_b.jpg'], 'the first visit fetches the tutorial\'s pictures only');
  // What the tutorial waits for stays within a phone's first-visit budget (sent gzipped, as hosts
  // do); the sounds and the next pictures that may already be on their way are not part of it.
  const background = new Set(listing().files.filter(f => f.g === 'sound' || f.g === 'later').map(f => `/GameResources/${f.p}`));
  const firstBytes = server.stats.files.filter(f => !background.has(f.path)).reduce((n, f) => n + f.bytes, 0);
  assert.ok(firstBytes <= 8e6, `${(firstBytes / 1e6).toFixed(2)} MB sent before the tutorial's picture`);
  let stats = await game.page.evaluate(() => kestrelle.stats());
  assert.equal(stats.audioContext, 'none', 'no sound before the first touch');
  await game.screenshot(path.join(out, 'tutorial-390x844.png'));

  assert.ok(await tapUnfoundZone(game));
  await game.ok('advance 1500');
  stats = await game.page.evaluate(() => kestrelle.stats());
  assert.equal(stats.audio, true, 'the first touch lets sound play');
  assert.equal(stats.audioContext, 'running');
  assert.equal((await game.state()).play.rights, 1);

  assert.ok(await tapUnfoundZone(game));
  await game.ok('advance 1500');
  // Two fingers spread: both pictures zoom (the zones grow on screen).
  const before = (await zones(game))[0];
  await game.pinch(375, 450, 100, 220);
  await game.ok('advance 500');
  const zoomed = (await zones(game))[0];
  assert.ok(zoomed.r > before.r * 1.3, `zoomed: r ${before.r} → ${zoomed.r}`);
  await game.screenshot(path.join(out, 'tutorial-zoomed-390x844.png'));
  // One finger pans the zoomed pictures.
  await game.drag(375, 450, 300, 420);
  await game.ok('advance 300');
  const panned = (await zones(game))[0];
  assert.ok(Math.abs(panned.a.x - zoomed.a.x) > 20, `panned: x ${zoomed.a.x} → ${panned.a.x}`);
  assert.ok(Math.abs((panned.b.x - panned.a.x) - (zoomed.b.x - zoomed.a.x)) < 1, 'both pictures pan together');
  await game.pinch(375, 450, 220, 100);
  await game.ok('advance 1000');

  // A tap away from every difference is an error.
  const errors = (await game.state()).play.errors;
  const spot = await emptySpot(game);
  await game.tap(spot.x, spot.y);
  await game.ok('advance 500');
  assert.equal((await game.state()).play.errors, errors + 1);

  assert.ok(await tapUnfoundZone(game));
  await game.ok('advance 1500');
  await game.tapOn('study.fullbtn');
  await game.ok('advance 2100');
  assert.equal((await game.state()).study.completed, true);
  while (await tapUnfoundZone(game)) await game.ok('advance 1500');
  s = await waitFor(game, 'the result', st => st.scene === 'GameResultScene' && !st.transition, 15000);
  await game.ok('advance 3000');
  await game.screenshot(path.join(out, 'result-390x844.png'));
  const level = await game.page.evaluate(async () => {
    let m = 0;
    for (let i = 0; i < 20; i++) { m = Math.max(m, kestrelle.audioLevel()); await new Promise(r => setTimeout(r, 50)); }
    return m;
  });
  assert.ok(level > 0.001, `the music plays after the first touch (level ${level})`);

  // The next picture comes over the network only now; on a slow network a small ring shows its
  // progress and the game waits for it.
  server.control.delayMs = p => (/\/images\/2_[ab]\.jpg$/.test(p) ? 1500 : 0);
  const o = await game.find('result.next');
  await game.touch('touchStart', [{ x: o.x, y: o.y, id: 1 }]);
  await game.ok('advance 50');
  await game.touch('touchEnd', []);
  const going = game.drive('advance 1000');
  await game.page.waitForFunction(() => !document.getElementById('mark').hidden, { timeout: 5000, polling: 50 });
  await game.page.screenshot({ path: path.join(out, 'picture-loading-390x844.png') });
  await going;
  server.control.delayMs = () => 0;
  assert.equal(await game.page.evaluate(() => document.getElementById('mark').hidden), true, 'the ring goes with the fetch');
  s = await waitScene(game, 'GameScene', 15000);
  assert.equal(s.play.questionIndex, 2);
  assert.ok(fetchedPictures().includes('2_a.jpg') && fetchedPictures().includes('2_b.jpg'));
  await game.ok('advance 1000');
  await game.screenshot(path.join(out, 'picture2-390x844.png'));
  assert.deepEqual(game.errors, []);
  await context.close();
});

test('a reload mid-game keeps the progress, and the page going hidden saves', async () => {
  const { context, game } = await fresh(PHONE);
  await passTutorial(game);
  assert.ok(await tapUnfoundZone(game));
  await game.ok('advance 1500');
  const played = await game.state();
  const writes = await game.page.evaluate(() => kestrelle.storage.writes());

  // Another tab in front: the page is hidden, the game is suspended and saves to IndexedDB.
  const other = await context.newPage();
  await other.bringToFront();
  await waitFor(game, 'the suspend', st => st.suspended, 5000);
  await game.page.evaluate(() => kestrelle.storage.flush());
  assert.ok(await game.page.evaluate(() => kestrelle.storage.writes()) > writes, 'the suspend wrote the save');
  const saved = await savedGame(game);
  assert.equal(saved.studyManager.completed, true);
  assert.equal(saved.questionManager.quiestionIndex, 2);
  await game.page.bringToFront();
  await waitFor(game, 'the resume', st => !st.suspended, 5000);
  await other.close();

  // Picture 2 played to its end, then a reload at once: what the game saved is there.
  while (await tapUnfoundZone(game)) await game.ok('advance 1500');
  const next = await nextPicture(game);
  assert.equal(next.play.questionIndex, 3);
  await game.load();
  const s = await waitFor(game, 'the game to start', st => st.scene === 'menu' || st.scene === 'GameScene', 15000);
  assert.equal(s.study.completed, true, 'no tutorial again');
  assert.equal(s.indices.default, 3);
  assert.ok(s.balances.coin >= played.balances.coin, `coins kept: ${played.balances.coin} → ${s.balances.coin}`);
  await context.close();
});

test('saves cut short in IndexedDB leave the last whole one, which a reload finds', async () => {
  const { context, game } = await fresh(PHONE);
  await passTutorial(game);
  await game.ok('suspend');
  await game.page.evaluate(() => kestrelle.storage.flush());
  const kept = await savedGame(game);
  assert.equal(kept.questionManager.quiestionIndex, 2);
  await game.ok('resume');
  // Every write to IndexedDB is cut from now on, as when the browser dies in the middle of one.
  await game.page.evaluate(() => kestrelle.storage.cutWrites(true));
  while (await tapUnfoundZone(game)) await game.ok('advance 1500');
  await nextPicture(game);
  await game.ok('suspend');
  await game.page.evaluate(() => kestrelle.storage.flush());
  assert.deepEqual(await savedGame(game), kept, 'the stored save is the last whole one');
  assert.ok((await game.page.evaluate(() => kestrelle.log())).some(l => l.includes('did not reach IndexedDB')));
  // The next visit starts from it, and saves again.
  await game.load();
  const s = await waitFor(game, 'the game to start', st => st.scene === 'menu' || st.scene === 'GameScene', 15000);
  assert.equal(s.indices.default, 2);
  await game.ok('suspend');
  await game.page.evaluate(() => kestrelle.storage.flush());
  assert.equal((await savedGame(game)).questionManager.quiestionIndex, 2);
  await context.close();
});

test('after one visit the game plays with the network off', async () => {
  const offlineServer = await serve(site);
  const context = await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  const game = await openGame(chromium.browser, null, { ...PHONE, page });
  await game.load(offlineServer.url + DRIVER);
  await page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 30000 });
  await passTutorial(game);
  await game.ok('key back');
  await waitScene(game, 'menu', 10000);
  // Idle on the menu: the service worker fetches the rest of the game.
  await page.waitForFunction(() => kestrelle.offline().ready, { timeout: 240000, polling: 500 });
  await game.ok('suspend');
  await game.page.evaluate(() => kestrelle.storage.flush());
  await offlineServer.close();

  // Back with no network at all: the daily present's list and a picture never seen before.
  await game.load();
  await waitFor(game, 'the daily present', st => st.scene === 'menu' && st.overlay === 'AlertOverlay', 15000);
  await game.ok('advance 600');
  await game.ok('tapon alert.ok');
  await waitScene(game, 'GameEverydaysScene', 15000);
  await game.ok('advance 1000');
  await game.screenshot(path.join(out, 'offline-days-390x844.png'));
  await game.ok('tapon days.tile.1');
  const s = await waitScene(game, 'GameScene', 15000);
  assert.equal(s.play.gameType, 'days');
  await game.ok('advance 1000');
  assert.ok(await tapUnfoundZone(game), 'the picture plays');
  await game.ok('advance 1500');
  assert.equal((await game.state()).play.rights, 1);
  await game.screenshot(path.join(out, 'offline-daily-390x844.png'));
  await context.close();
});

test('a smaller phone (360x800 at DPR 2) gets the 1x interface art and the same game', async () => {
  server.resetStats();
  const { context, game } = await fresh(SMALL);
  await waitScene(game, 'GameScene', 10000);
  await game.ok('advance 1500');
  const ui = server.stats.files.filter(f => f.path.includes('/interface/'));
  assert.ok(ui.length > 10 && ui.every(f => !f.path.includes('@2x')), 'no @2x art on a screen below 1.5 pixels a unit');
  await game.screenshot(path.join(out, 'tutorial-360x800.png'));
  await passTutorial(game);
  await game.ok('key back');
  await waitScene(game, 'menu', 10000);
  await game.ok('advance 2000');
  await game.screenshot(path.join(out, 'menu-360x800.png'));
  // Turned sideways (or a desktop window): the canvas follows at the pixel ratio, letterboxed.
  await game.page.setViewport({ width: 800, height: 360, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  // The browser takes the new size in its own time; the game's frames then follow it.
  await game.page.waitForFunction(() => innerWidth === 800 && innerHeight === 360, { timeout: 10000 });
  let size;
  for (let i = 0; i < 20; i++) {
    await game.ok('advance 100');
    size = await game.page.evaluate(() => [canvas.width, canvas.height]);
    if (size[0] === 1600 && size[1] === 720) break;
    await new Promise(r => setTimeout(r, 50));
  }
  assert.deepEqual(size, [1600, 720]);
  await game.screenshot(path.join(out, 'menu-landscape-800x360.png'));
  await context.close();
});

test('a desktop browser: the mouse wheel zooms, Escape and the browser\'s back are the back key', async () => {
  const { context, game } = await fresh(PHONE);
  await passTutorial(game);
  await game.ok('advance 1000');
  // The wheel zooms both pictures about the pointer.
  const r = (await zones(game))[0].r;
  const [px, py] = await game.toPage(375, 450);
  await game.page.mouse.move(px, py);
  for (let i = 0; i < 4; i++) {
    await game.page.mouse.wheel({ deltaY: -100 * PHONE.dpr }); // a notch: 100 CSS pixels
    await game.ok('advance 50');
  }
  await game.ok('advance 500');
  assert.ok((await zones(game))[0].r > r * 1.2, 'zoomed in');
  await game.page.keyboard.press('Escape');
  await waitScene(game, 'menu', 10000);
  // The menu's daily present opens the daily pictures; the browser's back leaves them.
  await waitFor(game, 'the daily present', st => st.overlay === 'AlertOverlay', 10000);
  await game.ok('advance 600');
  await game.tapOn('alert.ok');
  await waitScene(game, 'GameEverydaysScene', 10000);
  await game.page.evaluate(() => history.back());
  await waitScene(game, 'menu', 10000);
  assert.equal(new URL(game.page.url()).pathname, '/index.html', 'the page stays');
  await game.ok('advance 2000');
  await game.screenshot(path.join(out, 'menu-390x844.png'));
  await context.close();
});

test('an alert of the app (a store\'s error) is the page\'s own dialog, answered by a click', async () => {
  const { context, game } = await fresh(PHONE, `${DRIVER}%20--environment%20device`);
  await passTutorial(game);
  await game.ok('key back');
  await waitFor(game, 'the daily present', st => st.scene === 'menu' && st.overlay === 'AlertOverlay', 10000);
  await game.ok('advance 600');
  await game.ok('tapon alert.ok');
  await waitScene(game, 'GameEverydaysScene', 10000);
  await game.ok('tapon panel.back');
  await waitScene(game, 'menu', 10000);
  await game.ok('tapon panel.coin');
  await waitFor(game, 'the shop', st => st.overlay === 'OfferOverlay', 10000);
  await game.ok('advance 600');
  await game.ok('service store next error 7 Declined');
  await game.ok('tapon shop.row.2');
  await game.ok('advance 6000');
  await game.page.waitForFunction(() => !document.getElementById('dialog').hidden, { timeout: 5000, polling: 100 });
  assert.equal(await game.page.$eval('#dialogTitle', e => e.textContent), 'In App Purchase Error!');
  assert.match(await game.page.$eval('#dialogText', e => e.textContent), /Type: 7\nDeclined/);
  await game.page.screenshot({ path: path.join(out, 'store-error-dialog-390x844.png') });
  await game.page.click('#dialogButtons button');
  assert.deepEqual((await game.state()).native.alerts, [], 'answered');
  assert.equal(await game.page.$eval('#dialog', e => e.hidden), true);
  await context.close();
});

test('on real time the page runs its own frames and answers a touch', async () => {
  const { context, game } = await fresh(PHONE, 'index.html');
  await game.page.waitForFunction(() => kestrelle.status()?.scene === 'GameViews.GameScene' && !kestrelle.status().transition, { timeout: 30000, polling: 100 });
  await new Promise(r => setTimeout(r, 1500)); // the tutorial's hint settles
  const refused = await game.drive('advance 100');
  assert.equal(refused.ok, false, 'virtual time only with ?driver');
  const z = (await zones(game)).find(zz => !zz.found);
  await game.touch('touchStart', [{ x: z.a.x, y: z.a.y, id: 1 }]);
  await new Promise(r => setTimeout(r, 60));
  await game.touch('touchEnd', []);
  await game.page.waitForFunction(() => kestrelle.drive('state').then(a => a.state.play.rights === 1), { timeout: 10000, polling: 100 });

  // A still screen sleeps: few frames a second once nothing moves.
  const stats = await game.page.evaluate(() => kestrelle.stats());
  assert.ok(stats.frames > 10 && stats.averageFrameMs > 0);
  await game.page.screenshot({ path: path.join(out, 'realtime-390x844.png') });
  await context.close();
});
