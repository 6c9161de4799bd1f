// listing.mjs — writes the web build's resource listing (files.json): every file of GameResources
// with its size, a hash of its bytes, an image's pixel size, a WAV's length, and its group:
//   core   the first screens: data, texts, font, effects, the tutorial's pictures, interface art
//          that has no sharper twin
//   ui1    interface art at 1x that has an @2x twin      ui2  the @2x twins
//   sound  sounds and music, fetched once the first screen shows
//   later  pictures, previews, flags, photos: fetched when a screen asks for them
// The page loads core and one of ui1/ui2 (by its content scale) before the game starts.
// The version covers the resources and the page's own files (--shell): the service worker keeps
// one cache per version, and the page asks for kestrelle.wasm?v=VERSION.
//   node web/tools/listing.mjs RESOURCES_DIR OUT_FILE [--shell FILE...]
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const [root, out, ...rest] = process.argv.slice(2);
const shell = rest[0] === '--shell' ? rest.slice(1) : [];
if (!root || !out) {
  console.error('usage: listing.mjs RESOURCES_DIR OUT_FILE');
  process.exit(2);
}

function walk(dir, rel = '') {
  const found = [];
  for (const e of fs.readdirSync(path.join(dir, rel), { withFileTypes: true })) {
    if (e.name.startsWith('.')) continue; // the content tool's own records
    const r = rel ? `${rel}/${e.name}` : e.name;
    if (e.isDirectory()) found.push(...walk(dir, r));
    else if (e.isFile()) found.push(r);
  }
  return found;
}

function pngSize(b) {
  if (b.length < 24 || b.toString('latin1', 1, 4) !== 'PNG') return null;
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
}

function jpegSize(b) {
  if (b.length < 4 || b[0] !== 0xff || b[1] !== 0xd8) return null;
  let i = 2;
  while (i + 9 < b.length) {
    if (b[i] !== 0xff) { i++; continue; }
    const m = b[i + 1];
    if (m === 0xd8 || m === 0x01 || (m >= 0xd0 && m <= 0xd7) || m === 0xff) { i += m === 0xff ? 1 : 2; continue; }
    const len = b.readUInt16BE(i + 2);
    if (m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc) return [b.readUInt16BE(i + 7), b.readUInt16BE(i + 5)];
    i += 2 + len;
  }
  return null;
}

// The same reading of a WAV header as the engine's (engine/effects/src/sound_file.cpp).
function wavMs(b) {
  if (b.length < 12 || b.toString('latin1', 0, 4) !== 'RIFF' || b.toString('latin1', 8, 12) !== 'WAVE') return null;
  let byteRate = 0;
  let pos = 12;
  while (pos + 8 <= b.length) {
    const size = b.readUInt32LE(pos + 4);
    const body = pos + 8;
    const id = b.toString('latin1', pos, pos + 4);
    if (id === 'fmt ') {
      if (size < 16 || body + 16 > b.length) return null;
      byteRate = b.readUInt32LE(body + 8);
      if (!byteRate) return null;
    } else if (id === 'data') {
      if (!byteRate) return null;
      const available = b.length - body;
      return ((size === 0 || size > available) ? available : size) * 1000 / byteRate;
    }
    pos = body + size + (size & 1);
  }
  return null;
}

const dataFile = path.join(root, 'dataobjects.json');
const main = fs.existsSync(dataFile) ? Object.keys(JSON.parse(fs.readFileSync(dataFile, 'utf8')).questions || {}) : [];
const first = main.map(Number).filter(Number.isFinite).sort((a, b) => a - b)[0];
const firstPictures = new Set(first === undefined ? [] : [`images/${first}_a.jpg`, `images/${first}_b.jpg`]);

const all = walk(root).sort();
const present = new Set(all);
const files = [];
let total = 0;
const totals = {};
for (const p of all) {
  const b = fs.readFileSync(path.join(root, p));
  const ext = path.extname(p).toLowerCase();
  const base = p.slice(0, p.length - ext.length);
  let g = 'core';
  if (p.startsWith('audio/')) g = 'sound';
  else if (p.startsWith('interface/')) g = base.endsWith('@2x') ? 'ui2' : present.has(`${base}@2x${ext}`) ? 'ui1' : 'core';
  else if (p.startsWith('images/') || p.startsWith('flags/') || p.startsWith('players/')) g = firstPictures.has(p) ? 'core' : 'later';
  const f = { p, b: b.length, s: crypto.createHash('sha256').update(b).digest('hex').slice(0, 16), g };
  const size = ext === '.png' ? pngSize(b) : ext === '.jpg' || ext === '.jpeg' ? jpegSize(b) : null;
  if (size) [f.w, f.h] = size;
  if (ext === '.wav') {
    const ms = wavMs(b);
    if (ms !== null) f.ms = Math.round(ms * 1000) / 1000;
  }
  files.push(f);
  total += b.length;
  totals[g] = (totals[g] || 0) + b.length;
}
const hash = crypto.createHash('sha256').update(files.map(f => `${f.p} ${f.s}`).join('\n'));
for (const f of shell) hash.update(fs.readFileSync(f));
const version = hash.digest('hex').slice(0, 12);
const wasm = shell.find(f => f.endsWith('.wasm'));
fs.writeFileSync(out, JSON.stringify({ version, wasmBytes: wasm ? fs.statSync(wasm).size : 0, files }));
const mb = n => (n / 1e6).toFixed(2);
console.log(`listing: ${files.length} files, ${mb(total)} MB (` + Object.entries(totals).map(([g, n]) => `${g} ${mb(n)}`).join(', ') + `), version ${version}`);
