// play.mjs — playing the game's pictures in the page with real touches (see browser.mjs).
import assert from 'node:assert/strict';

// The zones of the picture in play, on the top picture ("a") or the bottom one ("b").
export async function zones(game) {
  const s = await game.state();
  assert.ok(s.play, `no picture in play (scene ${s.scene})`);
  return s.play.zones;
}

// Taps the first unfound zone that is in view on either picture; false when none is.
export async function tapUnfoundZone(game) {
  for (const [pic, name] of [['a', 'game.top'], ['b', 'game.bottom']]) {
    const view = (await game.ok(`find ${name}`)).objects.find(o => o.visible && o.takesTaps);
    if (!view) return false;
    for (const z of await zones(game)) {
      if (z.found) continue;
      const { x, y } = z[pic];
      if (Math.abs(x - view.x) < view.width / 2 - 20 && Math.abs(y - view.y) < view.height / 2 - 20) {
        await game.tap(x, y);
        return true;
      }
    }
  }
  return false;
}

// A point of the top picture at least `margin` canvas units from every zone: a wrong tap.
export async function emptySpot(game, margin = 40) {
  const view = await game.find('game.top');
  const zs = await zones(game);
  for (let gy = -0.35; gy <= 0.35; gy += 0.05) {
    for (let gx = -0.4; gx <= 0.4; gx += 0.05) {
      const x = view.x + gx * view.width, y = view.y + gy * view.height;
      if (zs.every(z => Math.hypot(z.a.x - x, z.a.y - y) > z.r + margin)) return { x, y };
    }
  }
  throw new Error('no spot of the top picture is clear of the zones');
}

export async function waitFor(game, what, test, ms = 20000, step = 100) {
  for (let t = 0; t <= ms; t += step) {
    const s = await game.state();
    if (test(s)) return s;
    await game.ok(`advance ${step}`);
  }
  const s = await game.state();
  throw new Error(`waited ${ms} ms of play for ${what}; scene ${s.scene}, overlay ${s.overlay}`);
}
export const waitScene = (game, scene, ms) => waitFor(game, `the scene ${scene}`, s => s.scene === scene && !s.transition, ms);

// The tutorial on the driver's own taps: for tests that need a player past it.
export async function passTutorial(game) {
  await waitScene(game, 'GameScene', 10000);
  await game.ok('advance 1000');
  const tapZone = async () => {
    const z = (await zones(game)).find(zz => !zz.found);
    await game.ok(`tap ${z.a.x} ${z.a.y}`);
    await game.ok('advance 1500');
  };
  await tapZone();
  await tapZone();
  await game.ok('pinch 375 450 100 220 300');
  await game.ok('advance 500');
  await game.ok('pinch 375 450 220 100 300');
  await game.ok('advance 1000');
  await tapZone();
  await game.ok('tapon study.fullbtn');
  await game.ok('advance 2100');
  for (let i = 0; i < 3; i++) await tapZone();
  await nextPicture(game);
}

// From the result of a picture to the next one.
export async function nextPicture(game) {
  await waitFor(game, 'the result\'s next button', s => s.scene === 'GameResultScene' && !s.transition, 15000);
  await game.ok('advance 3000'); // the stars and the button have come in
  await game.ok('tapon result.next');
  return waitScene(game, 'GameScene', 15000);
}
