// Cuts a rectangle of device pixels out of a browser's screenshot (an 8-bit RGB or RGBA PNG, not
// interlaced), for a canvas that sits at a fraction of a CSS pixel: a screenshot's clip is taken in
// CSS pixels and rounded inwards, which loses the canvas's last device pixel at some positions.
import { deflateSync, inflateSync } from 'node:zlib';

const kSignature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const kMaxSide = 16384;

function chunksOf(png) {
  if (png.length < 8 || !png.subarray(0, 8).equals(kSignature)) throw new Error('not a PNG');
  const chunks = [];
  for (let at = 8; at + 12 <= png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    if (at + 12 + length > png.length) throw new Error('a PNG chunk runs past the end');
    chunks.push({ type, data: png.subarray(at + 8, at + 8 + length) });
    at += 12 + length;
    if (type === 'IEND') break;
  }
  return chunks;
}

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The image unfiltered: width, height, bytes per pixel and the pixels, row by row.
export function decodePng(png) {
  const chunks = chunksOf(png);
  const header = chunks.find((c) => c.type === 'IHDR');
  if (!header) throw new Error('a PNG without a header');
  const width = header.data.readUInt32BE(0), height = header.data.readUInt32BE(4);
  const [depth, colour, , , interlace] = header.data.subarray(8, 13);
  const bpp = colour === 6 ? 4 : colour === 2 ? 3 : 0;
  if (depth !== 8 || bpp === 0 || interlace !== 0 || width > kMaxSide || height > kMaxSide) {
    throw new Error(`a PNG this cropper does not take (${width}x${height}, depth ${depth}, colour ${colour}, interlace ${interlace})`);
  }
  const raw = inflateSync(Buffer.concat(chunks.filter((c) => c.type === 'IDAT').map((c) => c.data)));
  const stride = width * bpp;
  if (raw.length < height * (stride + 1)) throw new Error('a PNG with too few rows');
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : null;
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? out[i - bpp] : 0, b = up ? up[i] : 0, c = up && i >= bpp ? up[i - bpp] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      if (predictor === undefined) throw new Error(`a PNG row with filter ${filter}`);
      out[i] = (line[i] + predictor) & 0xff;
    }
  }
  return { width, height, bpp, pixels };
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

let crcTable = null;
function crc32(bytes) {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// The rectangle x, y, width, height (device pixels, inside the image) as a PNG of its own.
export function cropPng(png, x, y, width, height) {
  const image = decodePng(png);
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > image.width || y + height > image.height) {
    throw new Error(`the rectangle ${x},${y} ${width}x${height} is not inside the ${image.width}x${image.height} screenshot`);
  }
  const stride = width * image.bpp;
  const raw = Buffer.alloc(height * (stride + 1));
  for (let row = 0; row < height; ++row) {
    const from = ((y + row) * image.width + x) * image.bpp;
    image.pixels.copy(raw, row * (stride + 1) + 1, from, from + stride);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = image.bpp === 4 ? 6 : 2;
  return Buffer.concat([kSignature, chunk('IHDR', header), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}
