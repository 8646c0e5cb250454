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

// RDD.CFG and the files it names; what the status line is to say once they are in place.
export async function loadDataSet() {
  if (playsOwnPrices()) {
    const set = ownDataSet();
    for (const [name, bytes] of set) writeFile(WORK + '/' + name, bytes);
    return set.length === 0 ? pageText('noOwnPrices') : '';
  }
  const list = await fetchBytes('sample/RDD.CFG');
  writeFile(WORK + '/RDD.CFG', list);
  const words = new TextDecoder('latin1').decode(list).split(/\s+/).filter((w) => w !== '');
  await Promise.all(
    words.map(async (w) => {
      if (servedName(w)) writeFile(WORK + '/' + w, await fetchBytes('sample/' + w));
    }),
  );
  return '';
}

export async function loadKeys() {
  const name = params.get('keys');
  if (name === null || !servedName(name)) return;
  try {
    writeFile(WORK + '/' + name, await fetchBytes(name));
  } catch (e) {
    console.warn(e.message); // the game reports the script it cannot read
  }
}
