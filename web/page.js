// The page around the game (travekon.js and travekon.wasm, built with em++): the command line
// from the address, the data set and the kept trade logs in the game's file system, the canvas
// and the text screen, the keys, the beep, and the hooks of the tests (window.travekon).
// The game's side of it is src/platform/backend_browser.cpp (Module.page).
'use strict';

(function () {
  const WORK = '/game'; // the game's folder: the data set and the trade logs, as build/sample is
  const KEEP = 'travekon:file:'; // the browser's storage: a kept file's bytes by its path
  const params = new URLSearchParams(location.search);

  const box = document.getElementById('screen');
  const canvas = document.getElementById('canvas');
  const terminal = document.getElementById('terminal');
  const status = document.getElementById('status');
  const logs = document.getElementById('logs');
  const context = canvas.getContext('2d');
  const picture = context.createImageData(640, 400);

  // The hooks of the tests, and of anyone who wants to look in (README, "The browser edition").
  const travekon = {
    done: false, // the game has ended (its main returned or it exited)
    status: null, // its exit code then
    beeps: 0,
    waiting: false, // the game waits for the player's key (not auto-play's), and none is queued
    // milliseconds from the page's start: the game begins, its first screen, its end
    mainStart: null,
    firstScreen: null,
    ended: null,
    readFile(path) {
      try {
        return Module.FS.readFile(path); // a path of the game's folder, or an absolute one
      } catch (e) {
        return null;
      }
    },
    output() {
      return Uint8Array.from(stdout);
    },
  };
  window.travekon = travekon;

  // ---- the command line: ?args=WORDS (+ or blanks between them), ?clock=N, ?keys=NAME ----

  function commandLine() {
    const words = (params.get('args') || '').split(/\s+/).filter((w) => w !== '');
    if (params.has('clock')) words.push('--clock=' + params.get('clock'));
    if (params.has('keys')) words.push('--keys=' + params.get('keys'));
    return words;
  }

  // A key script comes from the page's own server, by a plain relative name; any other name is
  // not fetched, and the game says it cannot read it.
  function servedName(name) {
    return /^[A-Za-z0-9._-]+(\/[A-Za-z0-9._-]+)*$/.test(name) && !name.split('/').some((s) => s === '..' || s === '.');
  }

  // ---- the game's file system ----

  function writeFile(path, bytes) {
    const FS = Module.FS;
    const dir = path.substring(0, path.lastIndexOf('/'));
    if (dir !== '') FS.mkdirTree(dir);
    FS.writeFile(path, bytes);
  }

  async function fetchBytes(url) {
    const r = await fetch(url);
    if (!r.ok) throw new Error(url + ': ' + r.status + ' ' + r.statusText);
    return new Uint8Array(await r.arrayBuffer());
  }

  // The data set: the sample (RDD.CFG and the files it names, as build/sample has them), or with
  // ?data=own the player's own prices, kept in the browser's storage by the last import.
  async function loadDataSet() {
    if (params.get('data') === 'own') {
      const names = ownDataNames();
      if (names.length === 0) say('No prices of your own are kept in this browser: choose CSV files first.');
      for (const n of names) writeFile(WORK + '/' + n, fromBinary(localStorage.getItem(OWN + n)));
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

  async function loadKeys() {
    const name = params.get('keys');
    if (name === null || !servedName(name)) return;
    try {
      writeFile(WORK + '/' + name, await fetchBytes(name));
    } catch (e) {
      console.warn(e.message); // the game reports the script it cannot read
    }
  }

  // ---- files kept in the browser's storage: the trade logs and history.csv ----
  // Put back at every visit, so games collect in them across reloads as they do in files.

  function toBinary(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return s;
  }

  function fromBinary(s) {
    const bytes = new Uint8Array(s.length);
    for (let i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
  }

  // The names kept in the browser's storage under a prefix, sorted; none in a browser that lets
  // the page keep nothing (the files then last as long as the page).
  function storedNames(prefix) {
    const names = [];
    try {
      for (let i = 0; i < localStorage.length; i++) {
        const k = localStorage.key(i);
        if (k.startsWith(prefix)) names.push(k.substring(prefix.length));
      }
    } catch (e) {
      // nothing kept
    }
    return names.sort();
  }

  function keptPaths() {
    return storedNames(KEEP);
  }

  function restoreKept() {
    for (const path of keptPaths()) {
      try {
        writeFile(path, fromBinary(localStorage.getItem(KEEP + path)));
      } catch (e) {
        console.warn('cannot restore ' + path + ': ' + e.message);
      }
    }
  }

  function absolute(path) {
    return path.startsWith('/') ? path : Module.FS.cwd() + '/' + path;
  }

  function keep(path) {
    const abs = absolute(path);
    try {
      localStorage.setItem(KEEP + abs, toBinary(Module.FS.readFile(abs)));
    } catch (e) {
      say('The browser did not keep ' + path + ' (' + e.name + '): download it before you leave the page.');
    }
    showLinks(abs);
  }

  let links = [];

  // A link beside the screen for each kept file (the trade logs, history.csv), the same bytes
  // as on disk.
  function showLinks(fresh) {
    for (const url of links) URL.revokeObjectURL(url);
    links = [];
    logs.textContent = '';
    const paths = keptPaths();
    if (fresh && !paths.includes(fresh)) paths.push(fresh);
    if (paths.length === 0) return;
    logs.append('Download: ');
    for (const path of paths) {
      let bytes = null;
      try {
        bytes = Module.FS.readFile(path);
      } catch (e) {
        continue;
      }
      const name = path.substring(path.lastIndexOf('/') + 1);
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain;charset=shift_jis' }));
      a.download = name;
      a.textContent = name;
      links.push(a.href);
      logs.append(a, ' ');
    }
  }

  // ---- the player's own prices: CSV files made a data set in the page by dpac import ----

  const OWN = 'travekon:data:'; // the browser's storage: the own data set's files by name
  let dpacScript = null;

  function ownDataNames() {
    return storedNames(OWN);
  }

  // dpac.js is loaded the first time; each import runs a module of its own, as a run of the tool.
  async function dpacModule(report) {
    if (!dpacScript)
      dpacScript = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'dpac.js';
        script.onload = resolve;
        script.onerror = () => reject(new Error('dpac.js could not be loaded'));
        document.head.append(script);
      });
    await dpacScript;
    return TravekonDpac({ noInitialRun: true, print: (t) => report.push(t), printErr: (t) => report.push(t) });
  }

  // The address that plays the own data set: the same words, and --codes=all (every stock of it).
  function ownAddress() {
    const q = new URLSearchParams(params);
    q.delete('keys');
    q.delete('clock');
    q.set('data', 'own');
    const words = (q.get('args') || '').split(/\s+/).filter((w) => w !== '' && !w.startsWith('--codes='));
    q.set('args', [...words, '--codes=all'].join(' '));
    return '?' + q.toString();
  }

  // dpac import your-prices FILE.csv...: its report on the text screen, the data set kept.
  async function importPrices(files) {
    const report = [];
    say('Making a data set of your prices...');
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
      report.push(e.name === 'QuotaExceededError' ? "The browser's storage cannot take the data set." : String(e.message || e));
      code = 1;
    }
    travekon.imported = { status: code, report: report.join('\n') };
    if (!travekon.done && canvas.style.display === 'block') console.log(report.join('\n'));
    else {
      shown += '\n' + report.join('\n') + '\n';
      terminal.textContent = shown;
      terminal.scrollTop = terminal.scrollHeight;
    }
    if (code !== 0) {
      say('dpac import did not take the files: ' + (report[report.length - 1] || ''));
      return;
    }
    const a = document.createElement('a');
    a.href = ownAddress();
    a.textContent = 'play on your prices';
    status.replaceChildren('Your prices are ready (' + report.filter((l) => /^your-prices:/.test(l)).join('') + '): ', a);
  }

  // ---- standard output: the text the desktop game writes to its terminal ----

  const stdout = [];
  let pending = [];
  let shown = ''; // the terminal's text
  let carry = ''; // an escape sequence not yet whole
  let renderQueued = false;
  const decoder = new TextDecoder('utf-8');

  function output(byte) {
    if (byte === null || byte === undefined) return;
    stdout.push(byte);
    toTerminal(byte);
  }

  function errors(byte) {
    if (byte !== null && byte !== undefined) toTerminal(byte); // a terminal shows both
  }

  function toTerminal(byte) {
    pending.push(byte);
    if (!renderQueued) {
      renderQueued = true;
      setTimeout(render, 0);
    }
  }

  // "\e[2J" clears the terminal; other escape sequences, BEL and carriage returns show nothing.
  function render() {
    renderQueued = false;
    if (pending.length === 0) return;
    let text = carry + decoder.decode(Uint8Array.from(pending), { stream: true });
    pending = [];
    const open = /\x1b(\[[0-9;?]*)?$/.exec(text);
    carry = open ? open[0] : '';
    if (open) text = text.substring(0, open.index);
    const parts = text.split(/(\x1b\[[0-9;?]*[A-Za-z])/);
    for (let i = 0; i < parts.length; i++) {
      if (i % 2 === 1) {
        if (parts[i] === '\x1b[2J') shown = '';
        continue;
      }
      shown += parts[i].replace(/[\x07\r\x1b]/g, '');
    }
    terminal.textContent = shown;
    terminal.scrollTop = terminal.scrollHeight;
  }

  // ---- the screen: the canvas while graphics is open, else the terminal ----

  function showing(what) {
    canvas.style.display = what === 'canvas' ? 'block' : 'none';
    terminal.style.display = what === 'canvas' ? 'none' : 'block';
    fit();
  }

  // The 640 x 400 screen as large as the page holds, keeping its shape, on whole device pixels;
  // its pixels stay sharp squares (image-rendering: pixelated).
  function fit() {
    const full = document.fullscreenElement === box;
    const w = full ? screen.width : box.clientWidth;
    const h = full ? screen.height : box.clientHeight;
    const dpr = window.devicePixelRatio || 1;
    const s = Math.min((w * dpr) / 640, (h * dpr) / 400);
    const cw = Math.floor(640 * s) / dpr;
    const ch = Math.floor(400 * s) / dpr;
    for (const e of [canvas, terminal]) {
      e.style.width = cw + 'px';
      e.style.height = ch + 'px';
    }
    terminal.style.fontSize = (ch / 25) * 0.82 + 'px';
    terminal.style.lineHeight = ch / 25 + 'px';
  }

  // In full screen the browser would take ESC for leaving it: the game's ESC is kept for the
  // game where the browser lets the page have it (then holding ESC leaves full screen).
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (box.requestFullscreen) {
      box
        .requestFullscreen()
        .then(() => navigator.keyboard && navigator.keyboard.lock && navigator.keyboard.lock(['Escape']))
        .catch(() => {});
    }
  }

  function say(text) {
    status.textContent = text;
  }

  // ---- keys ----

  const keys = [];
  let waiter = null;
  let waiterTimed = false; // auto-play's wait: the game goes on by itself after it
  let quitting = false;

  function wake() {
    if (!waiter) return;
    const w = waiter;
    if (quitting) {
      waiter = null;
      w(null);
    } else if (keys.length > 0) {
      waiter = null;
      w(keys.shift());
    }
    travekon.waiting = waiter !== null && !waiterTimed;
  }

  // Every key goes to the game, but F11 and Alt+Enter (the page's full screen, as the window's),
  // keys held with Ctrl, Alt or Meta, which stay the browser's, and every key once the game has
  // ended.
  window.addEventListener('keydown', (e) => {
    if (travekon.done || e.isComposing) return;
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey && !e.ctrlKey && !e.metaKey)) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    e.preventDefault();
    keys.push({
      key: e.key,
      code: e.code,
      shift: e.shiftKey,
      caps: e.getModifierState ? e.getModifierState('CapsLock') : false,
      repeat: e.repeat,
    });
    wake();
  });

  // Leaving the page ends the game as closing the window does: every read gives ESC, so the
  // game reaches its end, and its trade log is written and kept.
  window.addEventListener('pagehide', () => {
    quitting = true;
    wake();
  });

  // ---- the beep: a square tone near 2 kHz for 0.1 s; beeps follow one another ----

  let audio = null;
  let audioEnd = 0;

  function beep() {
    travekon.beeps++;
    try {
      if (!audio) audio = new AudioContext();
      if (audio.state === 'suspended') audio.resume();
      const start = Math.max(audio.currentTime, audioEnd);
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 2004;
      gain.gain.value = 0.1;
      tone.connect(gain).connect(audio.destination);
      tone.start(start);
      tone.stop(start + 0.1);
      audioEnd = start + 0.1;
    } catch (e) {
      // no audio: no beep, as on a machine without a sound device
    }
  }

  // ---- the game's side: Module.page (backend_browser.cpp) ----

  const page = {
    open(title) {
      document.title = title;
      showing('canvas');
    },
    // graphics closed: the canvas shows the text screen (the log, the results) until shut
    close() {
      keys.length = 0; // keys pressed for the game do not reach the screens after it
      render();
    },
    shut() {
      render();
      showing('terminal');
    },
    show(rgba) {
      picture.data.set(rgba);
      context.putImageData(picture, 0, 0);
      if (travekon.firstScreen === null) travekon.firstScreen = performance.now();
    },
    // The next key (null: the page is going away), or undefined after ms milliseconds (ms < 0:
    // no limit).
    nextKey(ms) {
      render();
      return new Promise((resolve) => {
        let timer = null;
        waiterTimed = ms >= 0;
        waiter = (e) => {
          if (timer !== null) clearTimeout(timer);
          resolve(e);
        };
        if (ms >= 0)
          timer = setTimeout(() => {
            waiter = null;
            travekon.waiting = false;
            resolve(undefined);
          }, ms);
        wake();
      });
    },
    // ms milliseconds, or a turn of the page's events (0), then the game goes on
    pause(ms) {
      if (quitting) return Promise.resolve();
      render();
      return new Promise((resolve) => {
        if (ms > 0) {
          setTimeout(resolve, ms);
          return;
        }
        const c = new MessageChannel();
        c.port1.onmessage = () => resolve();
        c.port2.postMessage(0);
      });
    },
    beep,
    keep,
  };

  window.Module = {
    arguments: commandLine(),
    page,
    stdin: () => null, // nothing to read: a key script of "-" is empty
    stdout: output,
    stderr: errors,
    preRun: [
      () => {
        const FS = Module.FS;
        FS.mkdir(WORK);
        FS.chdir(WORK);
        restoreKept();
        showLinks(null);
        Module.addRunDependency('page');
        say('Loading the price data...');
        Promise.all([loadDataSet(), loadKeys()]).then(
          () => {
            say('');
            Module.removeRunDependency('page');
          },
          (e) => say('The page could not load its data: ' + e.message),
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
    },
    onAbort(what) {
      travekon.done = true;
      say('The game stopped: ' + what);
    },
  };

  // A new game: the same words, a clock of its own, no key script.
  const again = document.getElementById('again');
  const next = new URLSearchParams(params);
  next.delete('clock');
  next.delete('keys');
  again.href = '?' + next.toString();

  document.getElementById('prices').addEventListener('change', (e) => {
    const files = Array.from(e.target.files);
    if (files.length > 0) importPrices(files);
  });
  if (params.get('data') === 'own') {
    const sample = new URLSearchParams(next);
    sample.delete('data');
    document.getElementById('own').hidden = false;
    document.getElementById('sample').href = '?' + sample.toString();
  }
  document.getElementById('fullscreen').addEventListener('click', (e) => {
    e.preventDefault();
    toggleFullscreen();
  });
  // The game's exit ends the wait it was called from, as an exception the runtime throws.
  window.addEventListener('unhandledrejection', (e) => {
    if (e.reason && e.reason.name === 'ExitStatus') e.preventDefault();
  });
  window.addEventListener('resize', fit);
  if (window.ResizeObserver) new ResizeObserver(fit).observe(box); // the bar below may grow
  document.addEventListener('fullscreenchange', fit);
  showing('terminal');
})();
