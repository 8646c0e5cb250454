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

async function fetchSample() {
  // in already, most often: the files' first bytes are then asked for now, not after the rest
  // of the page's script has run
  const got =
    early.listBytes !== undefined ? early.listBytes : early.list && (await early.list.catch(() => null));
  const list = got ? new Uint8Array(got) : await fetchBytes('sample/RDD.CFG');
  const words = new TextDecoder('latin1').decode(list).split(/\s+/).filter((w) => w !== '');
  const fetchFile = async (w) => {
    const url = 'sample/' + w;
    if (whole()) {
      const bytes = await fetchBytes(url);
      return [w, { url, start: 0, bytes, size: bytes.length }];
    }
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
