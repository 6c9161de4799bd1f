#!/usr/bin/env node
// Remakes the README's screenshots (docs/screenshots/menu.png, play.png, duel.png) by playing the
// game headless through its driver: the menu of a player past the tutorial, a main picture with
// two differences found, and a duel with a find on each side. Run by `make screenshots`, which
// builds the developer build first; the game binary may also be given as the first argument.
//
//   node scripts/screenshots.mjs [GAME_BINARY]
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const binary = process.argv[2] ?? join(root, 'build/dev/game/kestrelle');
const outDir = join(root, 'docs/screenshots');
const screen = '540x960'; // the size the README and the AppStream metadata show

if (!existsSync(binary)) {
  console.error(`screenshots: no game at ${binary}; build it first (make screenshots does)`);
  process.exit(1);
}

// One game through its driver: send() answers each command with its parsed JSON line.
class Game {
  constructor(args) {
    this.proc = spawn(binary, ['--headless', '--driver', ...args], { stdio: ['pipe', 'pipe', 'ignore'] });
    this.waiting = [];
    this.proc.on('exit', (code) => {
      for (const w of this.waiting.splice(0)) w.reject(new Error(`the game ended (${code})`));
    });
    createInterface({ input: this.proc.stdout }).on('line', (line) => {
      const w = this.waiting.shift();
      if (w) w.resolve(JSON.parse(line));
    });
  }
  send(command) {
    return new Promise((resolve, reject) => {
      this.waiting.push({ resolve, reject });
      this.proc.stdin.write(command + '\n');
    });
  }
  async must(command) {
    const r = await this.send(command);
    if (!r.ok) throw new Error(`${command}: ${r.error ?? JSON.stringify(r)}`);
    return r;
  }
  async state() {
    return (await this.must('state')).state;
  }
  advance(ms) {
    return this.must(`advance ${ms}`);
  }
  // Advances until `done(state)` holds, at most `maxMs`.
  async waitFor(what, done, maxMs = 8000) {
    for (let t = 0; t <= maxMs; t += 100) {
      const s = await this.state();
      if (done(s)) return s;
      await this.advance(100);
    }
    throw new Error(`screenshots: waited in vain for ${what}`);
  }
  waitScene(name) {
    return this.waitFor(`the ${name} scene`, (s) => s.scene === name && !s.transition);
  }
  // Taps a named object once it is shown and has settled.
  async tapon(name) {
    let last = null;
    for (let t = 0; t < 3000; t += 100) {
      const found = await this.send(`find ${name}`);
      const now = (found.objects ?? []).find((o) => o.visible && o.takesTaps) ?? null;
      if (now && last && Math.abs(now.x - last.x) < 3 && Math.abs(now.y - last.y) < 3) return this.must(`tapon ${name}`);
      last = now;
      await this.advance(100);
    }
    throw new Error(`screenshots: ${name} never settled`);
  }
  // The menu after its opening, with the daily-present alert answered and the daily list left.
  async toMenu() {
    await this.waitScene('menu');
    for (let t = 0; t < 40; ++t) {
      await this.advance(100);
      if ((await this.state()).overlay === 'AlertOverlay') {
        await this.advance(600);
        await this.send('tapon alert.ok');
        await this.advance(600);
        const s = await this.state();
        if (s.scene !== 'menu') {
          await this.waitScene('GameEverydaysScene');
          await this.send('tapon panel.back');
          await this.waitScene('menu');
        }
        break;
      }
    }
    await this.advance(2000); // the cards settle
  }
  // Taps the first `count` differences not found yet on the top picture, letting each star land.
  async find(count) {
    for (let i = 0; i < count; ++i) {
      const zone = (await this.state()).play.zones.find((z) => !z.found);
      await this.must(`tap ${Math.round(zone.a.x)} ${Math.round(zone.a.y)}`);
      await this.advance(1500);
    }
  }
  async shot(name) {
    await this.must(`screenshot ${join(outDir, name)}`);
    console.log(`screenshots: docs/screenshots/${name}`);
  }
  async quit() {
    await this.send('quit');
    this.proc.stdin.end();
  }
}

async function session(docs, play) {
  // A player past the tutorial, with the calendar and the random choices fixed.
  mkdirSync(docs, { recursive: true });
  writeFileSync(join(docs, 'gameobjects.json'), JSON.stringify({ studyManager: { completed: true } }));
  const game = new Game(['--documents', docs, '--time', '1800000000', '--seed', '5', '--screen', screen]);
  try {
    await play(game);
  } finally {
    await game.quit();
  }
}

const scratch = mkdtempSync(join(tmpdir(), 'kestrelle-screenshots-'));
try {
  mkdirSync(outDir, { recursive: true });
  await session(join(scratch, 'menu'), async (game) => {
    await game.toMenu();
    await game.shot('menu.png');
    await game.tapon('menu.start');
    await game.waitScene('GameScene');
    await game.advance(1500);
    await game.find(2);
    await game.shot('play.png');
  });
  await session(join(scratch, 'duel'), async (game) => {
    await game.toMenu();
    await game.tapon('menu.duel.button');
    await game.waitScene('GameSceneOnline');
    await game.find(2);
    await game.waitFor('the opponent\'s first find', (s) => s.play.zones.some((z) => z.by === 'bot'), 60000);
    await game.advance(1500);
    await game.shot('duel.png');
  });
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
