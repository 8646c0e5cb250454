// The player's own prices: CSV files made a data set in the page by dpac import (dpac.js, the
// same import as the tool's), kept in the browser's storage for ?data=own.
import { ownAddress } from './address.js';
import { travekon } from './hooks.js';
import { fromBinary, storedNames, toBinary } from './kept.js';
import { pageText } from './lang.js';
import { pictureShown } from './screen.js';
import { say, sayWith } from './status.js';
import { addLines } from './terminal.js';

const OWN = 'travekon:data:'; // the own data set's files by name
let dpacScript = null;

function ownDataNames() {
  return storedNames(OWN);
}

// The kept data set: [name, bytes] of each of its files.
export function ownDataSet() {
  return ownDataNames().map((n) => [n, fromBinary(localStorage.getItem(OWN + n))]);
}

// dpac.js is loaded the first time; each import runs a module of its own, as a run of the tool.
async function dpacModule(report) {
  if (!dpacScript)
    dpacScript = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'dpac.js';
      script.onload = resolve;
      script.onerror = () => reject(new Error(pageText('noDpac')));
      document.head.append(script);
    });
  await dpacScript;
  return TravekonDpac({ noInitialRun: true, print: (t) => report.push(t), printErr: (t) => report.push(t) });
}

// dpac import your-prices FILE.csv...: its report on the text screen, the data set kept.
export async function importPrices(files) {
  const report = [];
  say(pageText('importing'));
  let code = 1;
  try {
    const dpac = await dpacModule(report);
    const names = [];
    for (const f of files) {
      dpac.FS.writeFile('/' + f.name, new Uint8Array(await f.arrayBuffer()));
      names.push(f.name.startsWith('-') ? './' + f.name : f.name); // a name, never an option
    }
    code = dpac.callMain(['import', 'your-prices', ...names]);
    if (code === 0) {
      for (const n of ownDataNames()) localStorage.removeItem(OWN + n);
      for (const n of dpac.FS.readdir('/your-prices'))
        if (n !== '.' && n !== '..') localStorage.setItem(OWN + n, toBinary(dpac.FS.readFile('/your-prices/' + n)));
    }
  } catch (e) {
    report.push(e.name === 'QuotaExceededError' ? pageText('storageFull') : String(e.message || e));
    code = 1;
  }
  travekon.imported = { status: code, report: report.join('\n') };
  if (!travekon.done && pictureShown()) console.log(report.join('\n'));
  else addLines(report.join('\n'));
  if (code !== 0) {
    say(pageText('notImported', report[report.length - 1] || ''));
    return;
  }
  const a = document.createElement('a');
  a.href = ownAddress();
  a.textContent = pageText('playOwn');
  sayWith(pageText('ready', report.filter((l) => /^your-prices:/.test(l)).join('')), a);
}
