// What the game reads that the page fetches: the data set (the sample as build/sample has it,
// or with ?data=own the player's own prices) and the key script of ?keys=.
import { params, playsOwnPrices, servedName } from './address.js';
import { WORK, writeFile } from './fs.js';
import { ownDataSet } from './own_prices.js';
import { say } from './status.js';

async function fetchBytes(url) {
  const r = await fetch(url);
  if (!r.ok) throw new Error(url + ': ' + r.status + ' ' + r.statusText);
  return new Uint8Array(await r.arrayBuffer());
}

// RDD.CFG and the files it names.
export async function loadDataSet() {
  if (playsOwnPrices()) {
    const set = ownDataSet();
    if (set.length === 0) say('No prices of your own are kept in this browser: choose CSV files first.');
    for (const [name, bytes] of set) writeFile(WORK + '/' + name, bytes);
    return;
  }
  const list = await fetchBytes('sample/RDD.CFG');
  writeFile(WORK + '/RDD.CFG', list);
  const words = new TextDecoder('latin1').decode(list).split(/\s+/).filter((w) => w !== '');
  await Promise.all(
    words.map(async (w) => {
      if (servedName(w)) writeFile(WORK + '/' + w, await fetchBytes('sample/' + w));
    }),
  );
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
