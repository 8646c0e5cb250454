// The page around the game (travekon.js and travekon.wasm, built with em++), one module a
// concern under page/: the command line from the address, the data set and the kept trade logs
// in the game's file system, the player's own prices, the canvas and the text screen, the keys
// and the controls around the picture, the settings panel, the beep, the page's languages, the
// offline copy (sw.js), and the hooks of the tests (window.travekon). This module puts them
// together as the runtime's Module before travekon.js runs (index.html loads that after it).
// The game's side of it is the browser backend (Module.page).
import { commandLine, newGameAddress, playsOwnPrices, sampleAddress } from './page/address.js';
import { unlockSound } from './page/beep.js';
import { makeControls, tapPicture } from './page/controls.js';
import { dailyWords, offerShare, setPageAddress, setUpDaily } from './page/daily.js';
import { loadDataSet, loadKeys } from './page/data.js';
import { wasmCompiled } from './page/fetching.js';
import { SCRATCH, WORK } from './page/fs.js';
import { page } from './page/game_side.js';
import { glyphsApart } from './page/glyphs.js';
import { travekon } from './page/hooks.js';
import { restoreKept, showLinks } from './page/kept.js';
import { gameEnded, listenToKeys } from './page/keys.js';
import { keptLanguage, labelPage, languageSwitch, pageText } from './page/lang.js';
import { keepOffline } from './page/offline.js';
import { importPrices } from './page/own_prices.js';
import { followPageSize, showing, showingSoon } from './page/screen.js';
import { openSettings, settingsFirst } from './page/settings.js';
import { say } from './page/status.js';
import { errors, output, render } from './page/terminal.js';

window.travekon = travekon;
const first = settingsFirst(); // before the kept language goes into the address
keptLanguage(); // before the address is read as the command line
labelPage();
languageSwitch();

const again = document.getElementById('again');
again.href = newGameAddress();
setUpDaily(again);
const line = [...commandLine(), ...dailyWords()];

window.Module = {
  arguments: line,
  page,
  glyphsApart,
  stdin: () => null, // nothing to read: a key script of "-" is empty
  stdout: output,
  stderr: errors,
  preRun: [
    () => {
      const FS = window.Module.FS;
      FS.mkdir(WORK);
      FS.mkdir(SCRATCH);
      FS.chdir(WORK);
      setPageAddress(window.Module);
      restoreKept();
      showLinks(null);
      window.Module.addRunDependency('page');
      if (first) window.Module.addRunDependency('settings'); // the game starts from the panel's address
      say(pageText('loadingData'));
      Promise.all([loadDataSet(), loadKeys()]).then(
        ([said]) => {
          say(said);
          window.Module.removeRunDependency('page');
        },
        (e) => {
          say(pageText('noData', e.message));
          keepOffline();
        },
      );
    },
  ],
  // the game's code from the compile begun as the page started
  instantiateWasm(imports, receive) {
    wasmCompiled
      .then((module) => WebAssembly.instantiate(module, imports))
      .then((instance) => receive(instance), (e) => window.Module.onAbort(e.message));
    return {};
  },
  onRuntimeInitialized() {
    travekon.mainStart = performance.now();
  },
  onExit(code) {
    keepOffline(); // a game with no first screen (--headless, a refusal)
    travekon.ended = performance.now();
    travekon.status = code;
    travekon.done = true;
    gameEnded();
    render();
    showing('terminal');
    again.hidden = false;
    offerShare();
  },
  onAbort(what) {
    keepOffline();
    travekon.done = true;
    gameEnded();
    say(pageText('stopped', what));
  },
};

document.getElementById('prices').addEventListener('change', (e) => {
  const files = Array.from(e.target.files);
  if (files.length > 0) importPrices(files);
});
if (playsOwnPrices()) {
  document.getElementById('own').hidden = false;
  document.getElementById('sample').href = sampleAddress();
}
// the data line shows from the start with -P (a word -P.. or /P.., as the command line reads it)
makeControls(line.some((w) => (w[0] === '-' || w[0] === '/') && (w[1] === 'P' || w[1] === 'p')));
for (const id of ['canvas', 'terminal']) document.getElementById(id).addEventListener('click', tapPicture);
document.addEventListener('travekon-settings', () => openSettings(false));
// the browser lets a page sound only after a gesture: the first tap, click or key starts it
for (const type of ['pointerdown', 'keydown']) window.addEventListener(type, unlockSound, { once: true, capture: true });
listenToKeys();
// The game's exit ends the wait it was called from, as an exception the runtime throws.
window.addEventListener('unhandledrejection', (e) => {
  if (e.reason && e.reason.name === 'ExitStatus') e.preventDefault();
});
followPageSize();
showingSoon('terminal', 250); // the text screen, unless the game's screen comes first
if (first) {
  openSettings(true);
  keepOffline(); // the game waits for the panel
}
