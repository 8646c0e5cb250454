// The player's own prices: CSV files made a data set in the page by dpac import (dpac.js, the
// same import as the tool's), kept in the browser's storage for ?data=own.
import { ownAddress } from './address.js';
import { travekon } from './hooks.js';
import { fromBinary, storedNames, toBinary } from './kept.js';
import { pageLanguage, pageText } from './lang.js';
import { pictureShown } from './screen.js';
import { say, sayWith } from './status.js';
import { addLines } from './terminal.js';

const OWN = 'travekon:data:'; // the own data set's files by name
let dpacScript = null;

// The choices the import may ask for, offered as links that import the same files again.
const CHOICES = {
  dayFirst: { ja: '日が先 (DD/MM/YYYY)', en: 'day first (DD/MM/YYYY)' },
  monthFirst: { ja: '月が先 (MM/DD/YYYY)', en: 'month first (MM/DD/YYYY)' },
  asGiven: { ja: '株価をそのままに (--scale=1)', en: 'prices as they are (--scale=1)' },
  scaled: { ja: '株価の桁を選ばせる', en: 'let the import choose the scale' },
};
const choice = (name) => CHOICES[name][pageLanguage()];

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

// A link that runs the import of the files again with these words.
function again(files, words, name) {
  const a = document.createElement('a');
  a.href = '#';
  a.textContent = choice(name);
  a.addEventListener('click', (e) => {
    e.preventDefault();
    importPrices(files, words);
  });
  return a;
}

// The address that plays the data set with the words of the import's "play:" line (-G, -S, -L,
// -T) first, where the game takes the first of each option; the address's own words after them.
function playAddress(playLine) {
  const q = new URLSearchParams(ownAddress().slice(1));
  const given = (playLine.match(/ -[GSLT]\d+/g) || []).map((w) => w.trim());
  const letters = given.map((w) => w[1]);
  const rest = (q.get('args') || '')
    .split(' ')
    .filter((w) => w && !(/^[-/][GSLTgslt]/.test(w) && letters.includes(w[1].toUpperCase())));
  q.set('args', [...given, ...rest].join(' '));
  return '?' + q.toString();
}

// dpac import your-prices FILE.csv... [WORDS]: its report on the text screen, the data set kept;
// WORDS are the choices of the links it offers (--dates=, --scale=).
export async function importPrices(files, words = []) {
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
    code = dpac.callMain(['import', 'your-prices', ...names, ...words]);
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
  const kept = words.filter((w) => !w.startsWith('--dates='));
  if (code !== 0) {
    const why = report[report.length - 1] || '';
    // a date whose order the file leaves open: the two orders to choose from
    if (/--dates=dmy/.test(why))
      sayWith(
        pageText('notImported', why) + ' ',
        again(files, [...kept, '--dates=dmy'], 'dayFirst'),
        ' / ',
        again(files, [...kept, '--dates=mdy'], 'monthFirst'),
      );
    else say(pageText('notImported', why));
    return;
  }
  const a = document.createElement('a');
  a.href = playAddress(report.find((l) => /^play: /.test(l)) || '');
  a.textContent = pageText('playOwn');
  const nodes = [pageText('ready', report.filter((l) => /^your-prices:/.test(l)).join('')), a];
  // the scale the import chose for a stock, or the one the player gave: the other way
  const dates = words.filter((w) => w.startsWith('--dates='));
  if (words.includes('--scale=1')) nodes.push(' ', again(files, dates, 'scaled'));
  else if (report.some((l) => /: prices x\d+ \(--scale=/.test(l)))
    nodes.push(' ', again(files, [...dates, '--scale=1'], 'asGiven'));
  sayWith(...nodes);
}
