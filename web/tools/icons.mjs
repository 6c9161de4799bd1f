// icons.mjs — the web app's icons from our own interface art: the game's loupe on a blue square
// (192, 512, a maskable 512 with the art inside the safe circle, and a 180 for iOS home screens).
//   node web/tools/icons.mjs RESOURCES_DIR OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [root, outDir] = process.argv.slice(2);
if (!root || !outDir) {
  console.error('usage: icons.mjs RESOURCES_DIR OUT_DIR');
  process.exit(2);
}

// 8-bit RGB or RGBA, not interlaced: what the content tool writes.
function readPng(file) {
  const b = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0, type = 0, depth = 0, interlace = 0;
  const data = [];
  while (pos < b.length) {
    const len = b.readUInt32BE(pos), id = b.toString('latin1', pos + 4, pos + 8);
    const body = b.subarray(pos + 8, pos + 8 + len);
    if (id === 'IHDR') [width, height, depth, type, interlace] = [body.readUInt32BE(0), body.readUInt32BE(4), body[8], body[9], body[12]];
    else if (id === 'IDAT') data.push(body);
    pos += 12 + len;
  }
  if (depth !== 8 || (type !== 6 && type !== 2) || interlace) throw new Error(`${file}: not an 8-bit RGB(A) PNG`);
  const bpp = type === 6 ? 4 : 3, stride = width * bpp;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const px = new Uint8Array(width * height * 4);
  let prev = new Uint8Array(stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const cur = new Uint8Array(stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? cur[i - bpp] : 0, up = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = line[i];
      if (f === 1) v += a;
      else if (f === 2) v += up;
      else if (f === 3) v += (a + up) >> 1;
      else if (f === 4) {
        const p = a + up - c, pa = Math.abs(p - a), pb = Math.abs(p - up), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      }
      cur[i] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      const o = (y * width + x) * 4;
      px[o] = cur[x * bpp]; px[o + 1] = cur[x * bpp + 1]; px[o + 2] = cur[x * bpp + 2];
      px[o + 3] = bpp === 4 ? cur[x * bpp + 3] : 255;
    }
    prev = cur;
  }
  return { width, height, px };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const x of buf) c = crcTable[(c ^ x) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function writePng(file, { width, height, px }) {
  const chunk = (id, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(id, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0); ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; ihdr[9] = 6;
  const raw = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; y++) Buffer.from(px.buffer, y * width * 4, width * 4).copy(raw, y * (width * 4 + 1) + 1);
  fs.writeFileSync(file, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]));
}

// Bilinear sample of premultiplied colour, so the art's soft edges stay clean when scaled.
function sample(img, u, v) {
  const x = Math.min(Math.max(u * img.width - 0.5, 0), img.width - 1), y = Math.min(Math.max(v * img.height - 0.5, 0), img.height - 1);
  const x0 = Math.floor(x), y0 = Math.floor(y), x1 = Math.min(x0 + 1, img.width - 1), y1 = Math.min(y0 + 1, img.height - 1);
  const fx = x - x0, fy = y - y0, out = [0, 0, 0, 0];
  for (const [xx, yy, w] of [[x0, y0, (1 - fx) * (1 - fy)], [x1, y0, fx * (1 - fy)], [x0, y1, (1 - fx) * fy], [x1, y1, fx * fy]]) {
    const o = (yy * img.width + xx) * 4, a = img.px[o + 3] / 255;
    out[0] += img.px[o] * a * w; out[1] += img.px[o + 1] * a * w; out[2] += img.px[o + 2] * a * w; out[3] += a * w;
  }
  return out;
}

function icon(size, art, artShare) {
  const px = new Uint8Array(size * size * 4);
  const top = [74, 148, 230], bottom = [28, 72, 150]; // the game's blues, lighter at the top
  const artSize = size * artShare, off = (size - artSize) / 2;
  const ss = Math.max(1, Math.ceil(art.width / artSize)); // several samples a pixel when shrinking
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const t = y / (size - 1), o = (y * size + x) * 4;
      let r = top[0] + (bottom[0] - top[0]) * t, g = top[1] + (bottom[1] - top[1]) * t, b = top[2] + (bottom[2] - top[2]) * t;
      const acc = [0, 0, 0, 0];
      for (let sy = 0; sy < ss; sy++)
        for (let sx = 0; sx < ss; sx++) {
          const u = (x + (sx + 0.5) / ss - off) / artSize, v = (y + (sy + 0.5) / ss - off) / artSize;
          if (u < 0 || u > 1 || v < 0 || v > 1) continue;
          const s = sample(art, u, v);
          for (let k = 0; k < 4; k++) acc[k] += s[k] / (ss * ss);
        }
      r = acc[0] + r * (1 - acc[3]); g = acc[1] + g * (1 - acc[3]); b = acc[2] + b * (1 - acc[3]);
      px[o] = Math.round(r); px[o + 1] = Math.round(g); px[o + 2] = Math.round(b); px[o + 3] = 255;
    }
  }
  return { width: size, height: size, px };
}

const art = readPng(path.join(root, 'interface', 'e_loupe@2x.png'));
fs.mkdirSync(outDir, { recursive: true });
for (const [name, size, share] of [['icon-192.png', 192, 0.72], ['icon-512.png', 512, 0.72], ['icon-maskable-512.png', 512, 0.56], ['apple-touch-icon.png', 180, 0.72]])
  writePng(path.join(outDir, name), icon(size, art, share));
console.log(`icons: ${outDir}`);
