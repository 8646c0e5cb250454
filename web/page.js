// The page around the game (travekon.js and travekon.wasm, built with em++), one module a
// concern under page/: the command line from the address, the data set and the kept trade logs
// in the game's file system, the player's own prices, the canvas and the text screen, the keys,
// the beep, the page's languages, and the hooks of the tests (window.travekon). This module puts them together as
// the runtime's Module before travekon.js runs (index.html loads that after it). The game's
// side of it is the browser backend (Module.page).
import { commandLine, newGameAddress, playsOwnPrices, sampleAddress } from './page/address.js';
import { dailyWords, offerShare, setPageAddress, setUpDaily } from './page/daily.js';
import { loadDataSet, loadKeys, startFetching } from './page/data.js';
import { SCRATCH, WORK } from './page/fs.js';
import { page } from './page/game_side.js';
import { travekon } from './page/hooks.js';
import { restoreKept, showLinks } from './page/kept.js';
import { listenToKeys } from './page/keys.js';
import { keptLanguage, labelPage, languageSwitch, pageText } from './page/lang.js';
import { importPrices } from './page/own_prices.js';
import { followPageSize, showing, toggleFullscreen } from './page/screen.js';
import { say } from './page/status.js';
import { errors, output, render } from './page/terminal.js';

window.travekon = travekon;
startFetching(); // beside the game's download, not after it
keptLanguage(); // before the address is read as the command line
labelPage();
languageSwitch();

const again = document.getElementById('again');
again.href = newGameAddress();
setUpDaily(again);

window.Module = {
  arguments: [...commandLine(), ...dailyWords()],
  page,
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
      say(pageText('loadingData'));
      Promise.all([loadDataSet(), loadKeys()]).then(
        ([said]) => {
          say(said);
          window.Module.removeRunDependency('page');
        },
        (e) => say(pageText('noData', e.message)),
      );
    },
  ],
  onRuntimeInitialized() {
    travekon.mainStart = performance.now();
  },
  onExit(code) {
    travekon.ended = performance.now();
    travekon.status = code;
    travekon.done = true;
    render();
    showing('terminal');
    again.hidden = false;
    offerShare();
  },
  onAbort(what) {
    travekon.done = true;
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
document.getElementById('fullscreen').addEventListener('click', (e) => {
  e.preventDefault();
  toggleFullscreen();
});
listenToKeys();
// The game's exit ends the wait it was called from, as an exception the runtime throws.
window.addEventListener('unhandledrejection', (e) => {
  if (e.reason && e.reason.name === 'ExitStatus') e.preventDefault();
});
followPageSize();
showing('terminal');
