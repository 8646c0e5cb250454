// What the game reads that the page fetches: the data set (the sample as build/sample has it,
// or with ?data=own the player's own prices) and the key script of ?keys=.
import { params, playsOwnPrices, servedName } from './address.js';
import { WORK, writeFile } from './fs.js';
import { pageText } from './lang.js';
import { ownDataSet } from './own_prices.js';

async function fetchBytes(url) {
  const r = await fetch(url);
  if (!r.ok) throw new Error(url + ': ' + r.status + ' ' + r.statusText);
  return new Uint8Array(await r.arrayBuffer());
}

// The sample's files and the key script, fetched as the page starts, while the game's own code
// comes in; they go into the game's folder when the runtime is there (loadDataSet, loadKeys).
let sample = null;
let keys = null;

async function fetchSample() {
  const list = await fetchBytes('sample/RDD.CFG');
  const words = new TextDecoder('latin1').decode(list).split(/\s+/).filter((w) => w !== '');
  const files = await Promise.all(words.filter(servedName).map(async (w) => [w, await fetchBytes('sample/' + w)]));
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

export function startFetching() {
  if (!playsOwnPrices()) {
    sample = fetchSample();
    sample.catch(() => {}); // reported when the game's folder is filled
  }
  keys = fetchKeys();
}

// RDD.CFG and the files it names; what the status line is to say once they are in place.
export async function loadDataSet() {
  if (playsOwnPrices()) {
    const set = ownDataSet();
    for (const [name, bytes] of set) writeFile(WORK + '/' + name, bytes);
    return set.length === 0 ? pageText('noOwnPrices') : '';
  }
  const { list, files } = await (sample || fetchSample());
  writeFile(WORK + '/RDD.CFG', list);
  for (const [name, bytes] of files) writeFile(WORK + '/' + name, bytes);
  return '';
}

export async function loadKeys() {
  const script = await (keys || fetchKeys());
  if (script !== null) writeFile(WORK + '/' + script[0], script[1]);
}
