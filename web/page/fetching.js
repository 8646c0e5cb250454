// The page's first fetches: the game's code, the sample's list and each file's first bytes, and
// the key script of ?keys=, started as the page starts, before the runtime is there (data.js
// puts them in the game's folder then); and the parts of files that data.js asks for later.
import { commandLine, params, playsOwnPrices, servedName } from './address.js';

async function fetchBytes(url) {
  const r = await fetch(url);
  if (!r.ok) throw new Error(url + ': ' + r.status + ' ' + r.statusText);
  return new Uint8Array(await r.arrayBuffer());
}

// Bytes start .. end - 1 of url: { start, bytes, size } with the file's size; a server or an
// offline copy that sends the whole file gives it all (start 0).
export async function fetchPart(url, start, end) {
  const r = await fetch(url, { headers: { Range: `bytes=${start}-${end - 1}` } });
  const range = /^bytes (?:(\d+)-(\d+)|\*)\/(\d+)$/.exec(r.headers.get('Content-Range') || '');
  if (r.status === 416 && range && range[1] === undefined && start >= Number(range[3]))
    return { start, bytes: new Uint8Array(0), size: Number(range[3]) }; // nothing there to send
  if (r.status === 200) {
    const bytes = new Uint8Array(await r.arrayBuffer());
    return { start: 0, bytes, size: bytes.length };
  }
  if (r.status !== 206) throw new Error(url + ': ' + r.status + ' ' + r.statusText);
  const bytes = new Uint8Array(await r.arrayBuffer());
  if (!range || Number(range[1]) !== start || Number(range[2]) - start + 1 !== bytes.length)
    throw new Error(url + ': not the part asked for');
  return { start, bytes, size: Number(range[3]) };
}

// Each file's first bytes: the header and the two tables of every sample file lie there (what
// lies past them the game asks for).
const HEAD_BYTES = 1024;

// The sample's files and the key script, fetched as the page starts, while the game's own code
// comes in; they go into the game's folder when the runtime is there (loadDataSet, loadKeys).
let sample = null;
let keys = null;

// A headless game (a benchmark's) has no page to ask for parts: it gets the files whole.
export const whole = () => commandLine().includes('--headless');

// What index.html began before any script was in: the compile and RDD.CFG's bytes (listBytes
// once they are in; null when the server refused them; missing where that line did not run).
const early = window.travekonEarly || {};

// One of index.html's reads: the bytes when they are in already (most often by the time this
// runs: what depends on them goes on at once, not after the rest of the page's script), else
// when they come; null when the server had none.
async function earlyBytes(name) {
  if (early[name + 'Bytes'] !== undefined) return early[name + 'Bytes'];
  return early[name] ? early[name].catch(() => null) : null;
}

// heads.bin (heads.mjs, made with the sample): each file's name, size, place in sample.bin and
// first bytes.
function readHeads(bytes) {
  const heads = new Map();
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = 0; at + 2 <= bytes.length; ) {
    const n = view.getUint16(at, true);
    if (at + 2 + n + 10 > bytes.length) break;
    const name = new TextDecoder('latin1').decode(bytes.subarray(at + 2, at + 2 + n));
    const size = view.getUint32(at + 2 + n, true), offset = view.getUint32(at + 6 + n, true);
    const length = view.getUint16(at + 10 + n, true);
    at += 12 + n;
    if (at + length > bytes.length || length > size) break;
    heads.set(name, { bytes: bytes.slice(at, at + length), size, offset });
    at += length;
  }
  return heads;
}

// The parts of a multipart/byteranges body: [first, bytes] each, or null when it is not one.
function byteranges(type, body) {
  const boundary = /^multipart\/byteranges;\s*boundary="?([^";]+)"?/i.exec(type || '');
  if (!boundary) return null;
  const text = new TextDecoder('latin1').decode(body); // one character a byte: places stay
  const delimiter = '\r\n--' + boundary[1];
  const all = text.startsWith('--') ? '\r\n' + text : text, shift = all.length - text.length;
  const parts = [];
  for (let at = all.indexOf(delimiter); at >= 0; ) {
    const start = at + delimiter.length;
    if (all.startsWith('--', start)) return parts;
    const end = all.indexOf(delimiter, start), headEnd = all.indexOf('\r\n\r\n', start);
    if (end < 0 || headEnd < 0 || headEnd > end) return null;
    const range = /\r\ncontent-range:\s*bytes (\d+)-(\d+)\/\d+/i.exec(all.slice(start, headEnd + 2));
    if (!range) return null;
    const bytes = body.subarray(headEnd + 4 - shift, end - shift);
    if (bytes.length !== Number(range[2]) - Number(range[1]) + 1) return null;
    parts.push([Number(range[1]), bytes]);
    at = end;
  }
  return null;
}

// asks ([{ offset, start, end }]: bytes start .. end - 1 of the file at offset in sample.bin)
// in one request of several ranges: the bytes of each, or null when the server did not send
// them so (a server that sends all of sample.bin has the request stopped at its first bytes).
export async function fetchTogether(asks) {
  const stop = new AbortController();
  try {
    const ranges = asks.map((a) => `${a.offset + a.start}-${a.offset + a.end - 1}`).join(',');
    const r = await fetch('sample.bin', { headers: { Range: 'bytes=' + ranges }, signal: stop.signal });
    if (r.status !== 206) return null;
    const body = new Uint8Array(await r.arrayBuffer());
    const single = /^bytes (\d+)-\d+\/\d+$/.exec(r.headers.get('Content-Range') || '');
    const parts = single ? [[Number(single[1]), body]] : byteranges(r.headers.get('Content-Type'), body);
    if (parts === null) return null;
    const got = asks.map((a) => {
      const from = a.offset + a.start, to = a.offset + a.end;
      const p = parts.find(([first, bytes]) => first <= from && to <= first + bytes.length);
      return p ? p[1].slice(from - p[0], to - p[0]) : null;
    });
    return got.includes(null) ? null : got;
  } catch {
    return null; // asked for file by file then, which says what went wrong
  } finally {
    stop.abort(); // nothing more of it is read
  }
}

async function fetchSample() {
  const got = await earlyBytes('list');
  const list = got ? new Uint8Array(got) : await fetchBytes('sample/RDD.CFG');
  const words = new TextDecoder('latin1').decode(list).split(/\s+/).filter((w) => w !== '');
  // An offline copy gives every file whole from the first ask (the heads would only make a
  // second ask); elsewhere the heads' first bytes stand for each file's first request.
  const offline = navigator.serviceWorker && navigator.serviceWorker.controller;
  const headBytes = whole() || offline ? null : await earlyBytes('heads');
  const heads = headBytes ? readHeads(new Uint8Array(headBytes)) : new Map();
  const fetchFile = async (w) => {
    const url = 'sample/' + w;
    if (whole()) {
      const bytes = await fetchBytes(url);
      return [w, { url, start: 0, bytes, size: bytes.length }];
    }
    const head = heads.get(w);
    if (head) return [w, { url, start: 0, ...head }]; // with its offset in sample.bin
    return [w, { url, ...(await fetchPart(url, 0, HEAD_BYTES)) }];
  };
  const files = Promise.all(words.filter(servedName).map(fetchFile));
  files.catch(() => {}); // reported when the game asks for the files' parts
  return { list, files };
}

async function fetchKeys() {
  const name = params.get('keys');
  if (name === null || !servedName(name)) return null;
  try {
    return [name, await fetchBytes(name)];
  } catch (e) {
    console.warn(e.message); // the game reports the script it cannot read
    return null;
  }
}

// As soon as the page's script runs (this module is the first of it), beside the game's
// download.
if (!playsOwnPrices()) {
  sample = fetchSample();
  sample.catch(() => {}); // reported when the game's folder is filled
}
keys = fetchKeys();

// The game's code compiled as it comes in (the preload's response), not once travekon.js has
// run; a server that does not send it as application/wasm has it compiled from its bytes.
export const wasmCompiled = (
  early.wasm || WebAssembly.compileStreaming(fetch('travekon.wasm', { credentials: 'same-origin' }))
).catch(async () => WebAssembly.compile(await fetchBytes('travekon.wasm')));
wasmCompiled.catch(() => {}); // the runtime says why it stops

export const sampleFetched = () => sample;
export const keysFetched = () => keys;
