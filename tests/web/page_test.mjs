// The browser edition against the native game, in headless Chromium driven through the DevTools
// protocol with node's own WebSocket (no packages):
//
//   node --experimental-websocket tests/web/page_test.mjs PAGE_DIR NATIVE_BUILD SOURCE_DIR
//
// PAGE_DIR is what make web writes (build-web), NATIVE_BUILD the native build whose travekon and
// dpac it is held to. The page is served on a free port of 127.0.0.1. Every game is played in
// the page and by the native headless game in one folder, in the same order, so the trade logs
// collect alike (the page keeps them in the browser's storage across loads):
// - the golden replays (tests/replays): ?keys= plays each key script; the trade log, every SHOT=
//   picture and TEXT= dump, the text the game writes to its terminal and the beeps are the same,
//   the page having fetched only the parts of the sample's files that the game reads;
// - addresses the game refuses or answers without a game (usage, bad words, a missing script);
// - a # viewer, which shows nothing in the page; --sample, which plays what the page plays;
// - one game played with real key events (Input.dispatchKeyEvent), held to the key script of
//   the same keys;
// - the page's languages: its own words in the browser's, the game's from --lang and the switch.
// - the words that write a file, which no address can point at a kept log or the history;
// - a part of the sample that cannot be fetched, which the page and the game say.
// The server and the browser are stopped by their process ids. Timings are printed, not judged.
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { evaluateIn, openTab, removeWork, runThenStop, startServer, waitForIn } from './browser.mjs';

const [pageDir, nativeDir, sourceDir] = process.argv.slice(2).map((p) => resolve(p));
if (!pageDir || !nativeDir || !sourceDir) {
  console.error('usage: node --experimental-websocket page_test.mjs PAGE_DIR NATIVE_BUILD SOURCE_DIR');
  process.exit(2);
}
if (typeof WebSocket !== 'function') {
  console.error('page_test: this node has no WebSocket (node 20.10 or later, with --experimental-websocket)');
  process.exit(2);
}

const work = mkdtempSync(join(tmpdir(), 'travekon-page-'));
const served = join(work, 'served'); // the page, and the key scripts beside it
const nativeRun = join(work, 'native'); // the native games' folder
const nativeData = join(work, 'data'); // and their data folder, with history.csv
const PAGE_HISTORY = '/home/web_user/.local/share/travekon/history.csv'; // the page's, in the browser's storage
const firstScreen = join(process.cwd(), 'page-first-screen.png'); // the page as a player sees it, to look at
let failures = 0;
let checks = 0;

function check(ok, what) {
  checks++;
  if (!ok) {
    failures++;
    console.log(`FAILED: ${what}`);
  }
  return ok;
}

function sameBytes(a, b) {
  return a !== null && b !== null && a.length === b.length && a.every((v, i) => v === b[i]);
}

// ---- the native game ----

function readMaybe(path) {
  try {
    return new Uint8Array(readFileSync(path));
  } catch {
    return null;
  }
}

// Trade logs are named by the stock's code.
function logSizes(dir) {
  const sizes = {};
  for (const n of readdirSync(dir)) if (/^\d+$/.test(n)) sizes[n] = statSync(join(dir, n)).size;
  return sizes;
}

// the history of these games alone, and no language of the player's (TRAVEKON_LANG)
const nativeEnv = { ...process.env, XDG_DATA_HOME: nativeData };
delete nativeEnv.TRAVEKON_LANG;

function playNative(words, cwd = nativeRun, env = nativeEnv) {
  const before = logSizes(cwd);
  const t0 = performance.now();
  const r = spawnSync(join(nativeDir, 'travekon'), [...words, '--headless'], {
    cwd,
    maxBuffer: 1 << 26,
    env,
  });
  const ms = performance.now() - t0;
  const after = logSizes(cwd);
  const log = Object.keys(after).find((n) => after[n] !== before[n]) || null;
  return { status: r.status, stdout: new Uint8Array(r.stdout), log, ms, cwd };
}

// ---- the browser, through the DevTools protocol (browser.mjs) ----

let tools, session, base;

const evaluate = (expression) => evaluateIn(tools, session, expression);
const waitFor = (expression, ms, what) => waitForIn(tools, session, expression, ms, what);

function address(query) {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(query)) q.set(k, v);
  return `${base}index.html?${q}`;
}

async function openPage(query) {
  await evaluate('window.leftBehind = true'); // so the page before is never taken for this one
  await tools.send('Page.navigate', { url: address(query) }, session);
  await waitFor('!window.leftBehind && document.readyState === "complete" && window.travekon !== undefined',
    30000, 'the page');
}

// A file of the game's file system in the page, or null.
async function pageFile(path) {
  const v = await evaluate(`(() => { const b = travekon.readFile(${JSON.stringify(path)}); return b && Array.from(b); })()`);
  return v ? Uint8Array.from(v) : null;
}

async function pageResult() {
  try {
    await waitFor('travekon.done', 20000, "the end of the game in the page");
  } catch (e) {
    await screenshot('page-failure.png').catch(() => {});
    const said = await evaluate('location.href + " " + JSON.stringify(travekon) + " " + document.getElementById("status").textContent + " | " + ' +
      'document.getElementById("terminal").textContent.slice(-300)').catch(() => '');
    const out = await evaluate('new TextDecoder().decode(travekon.output()).slice(-400)').catch(() => '');
    throw new Error(`${e.message} (the page: ${said}; its standard output ends: ${JSON.stringify(out)})`);
  }
  const r = await evaluate('({ status: travekon.status, beeps: travekon.beeps, out: Array.from(travekon.output()), ' +
    'first: travekon.firstScreen, start: travekon.mainStart, end: travekon.ended })');
  r.out = Uint8Array.from(r.out);
  return r;
}

const BEL = 7;
const withoutBel = (bytes) => bytes.filter((b) => b !== BEL);
const count = (bytes, v) => bytes.reduce((n, b) => n + (b === v ? 1 : 0), 0);
const text = (bytes) => new TextDecoder().decode(bytes);

// The page's game and the native one: exit code, terminal text, beeps, and the files named.
// mask: what of the terminal's text may differ (the wall clock), made the same on both sides.
async function compare(name, page, native, files, mask = null) {
  check(page.status === native.status, `${name}: exit code ${page.status} in the page, ${native.status} natively`);
  const a = withoutBel(page.out);
  const b = withoutBel(native.stdout);
  const same = mask ? mask(text(a)) === mask(text(b)) : sameBytes(a, b);
  if (!check(same, `${name}: the terminal's text differs`)) {
    writeFileSync(join(work, `${name}.page.out`), a);
    writeFileSync(join(work, `${name}.native.out`), b);
  }
  // the headless game writes a BEL for every beep, and the page sounds it instead
  check(page.beeps === count(native.stdout, BEL) - count(page.out, BEL),
    `${name}: ${page.beeps} beeps in the page, ${count(native.stdout, BEL) - count(page.out, BEL)} natively`);
  for (const f of files) {
    if (!check(f !== null, `${name}: a file the native game did not write`)) continue;
    const p = await pageFile(f);
    const n = readMaybe(join(native.cwd || nativeRun, f));
    check(n !== null, `${name}: the native game wrote no ${f}`);
    if (!check(sameBytes(p, n), `${name}: ${f} differs (${p ? p.length : 'none'} bytes in the page, ${n ? n.length : 'none'} natively)`)) {
      if (p) writeFileSync(join(work, `${name}.page.${f.replace(/\//g, '_')}`), p);
    }
  }
}

function scriptOutputs(keys) {
  const names = [];
  for (const line of keys.split('\n')) {
    const code = line.replace(/#.*/, '');
    for (const m of code.matchAll(/\b(?:SHOT|TEXT)=(\S+)/g)) names.push(m[1]);
  }
  return names;
}

function replayRows() {
  const rows = [];
  for (const line of readFileSync(join(sourceDir, 'tests/replays/replays.list'), 'utf8').split('\n')) {
    const words = line.replace(/#.*/, '').trim().split(/\s+/).filter((w) => w);
    if (words.length >= 2) rows.push({ name: words[0], clock: words[1], options: words.slice(2) });
  }
  return rows;
}

// ---- the games ----

const sampleBytes = readdirSync(join(pageDir, 'sample'))
  .filter((f) => f.endsWith('.dpac'))
  .reduce((n, f) => n + statSync(join(pageDir, 'sample', f)).size, 0);

const filesAsked = []; // the sample's files asked for on their own, and the range asked

async function replays() {
  const rows = replayRows();
  check(rows.length >= 4, 'the list of golden replays');
  let collected = false;
  for (const row of rows) {
    if (row.options.includes('--history')) continue; // a picture of the history: autoPlay's, below
    const keysName = `replays/${row.name}.keys`;
    const keys = readFileSync(join(sourceDir, 'tests', keysName), 'utf8');
    // the page paces a script's keys as the window does, unless told not to
    const words = [...row.options, '--pace=0'];
    const native = playNative([...words, `--clock=${row.clock}`, `--keys=${keysName}`]); // as the page has them
    // a first visit each time: no offline copy from the game before (under one, the page takes
    // the files whole from it and asks each file)
    await tools.send('Storage.clearDataForOrigin', { origin: new URL(base).origin, storageTypes: 'service_workers' }, session);
    filesAsked.length = 0;
    await openPage({ args: words.join(' '), clock: row.clock, keys: keysName });
    const page = await pageResult();
    // the files' parts the game read, not the files (by file, or all in one from sample.bin,
    // and their first bytes in heads.bin)
    const fetched = await evaluate(`performance.getEntriesByType('resource')
      .filter((e) => /\\/sample\\/[^/]*\\.dpac$|\\/(sample|heads)\\.bin$/.test(e.name))
      .reduce((n, e) => n + e.encodedBodySize, 0)`);
    check(fetched > 0 && fetched < sampleBytes / 4, `${row.name}: ${fetched} bytes of the sample's ${sampleBytes} fetched`);
    // the files' first bytes come in one response, heads.bin, and the parts the game asks for
    // next in one from sample.bin, not from each file apart
    const apart = filesAsked.splice(0);
    check(apart.length === 0, `${row.name}: ${apart.join(', ')} asked for apart from heads.bin and sample.bin`);
    check(native.log !== null, `${row.name}: the native game wrote no trade log`);
    await compare(row.name, page, native, [native.log, ...scriptOutputs(keys)]);
    const log = readMaybe(join(nativeRun, native.log));
    if (log && text(log).split(`[${native.log}]`).length > 2) collected = true;
    console.log(`${row.name}: first screen ${page.first.toFixed(0)} ms after opening; the game ` +
      `${(page.end - page.start).toFixed(0)} ms in the page, ${native.ms.toFixed(0)} ms natively (whole run)`);
  }
  check(collected, 'no trade log collected two games (the replays give the same stock twice)');
  // the history the page keeps: the same games, line by line, but for the wall clock of each
  // and the native game's --headless among the words
  const wallClockCut = (bytes) =>
    text(bytes || new Uint8Array()).replace(/^[^,\n]*,/gm, ',').replace(/ --headless$/gm, '');
  const pageHistory = await pageFile(PAGE_HISTORY);
  const nativeHistory = readMaybe(join(nativeData, 'travekon/history.csv'));
  check(nativeHistory !== null && wallClockCut(pageHistory) === wallClockCut(nativeHistory),
    `the history in the page is not the native one:\n${wallClockCut(pageHistory)}\n${wallClockCut(nativeHistory)}`);
}

// Addresses without a game: the same texts and exit codes as the native game's command lines.
async function noGames() {
  const cases = [
    { name: 'usage', query: { args: '?' }, words: ['?'] },
    { name: 'help', query: { args: '--help' }, words: ['--help'] },
    { name: 'bad-clock', query: { clock: 'noon' }, words: ['--clock=noon'] },
    { name: 'unknown-word', query: { args: '-W --fast' }, words: ['-W', '--fast'] },
    { name: 'missing-script', query: { keys: 'nothing.keys' }, words: ['--keys=nothing.keys'] },
    { name: 'script-outside', query: { keys: '../page_test.keys' }, words: ['--keys=../page_test.keys'] },
    { name: 'bad-script', query: { keys: 'bad.keys' }, words: ['--keys=bad.keys'] },
    { name: 'zero-width', query: { args: '-G0', clock: '5' }, words: ['-G0', '--clock=5'] },
  ];
  writeFileSync(join(served, 'bad.keys'), 'SPACE FLY ESC\n');
  writeFileSync(join(nativeRun, 'bad.keys'), 'SPACE FLY ESC\n');
  for (const c of cases) {
    const native = playNative(c.words);
    await openPage(c.query);
    const page = await pageResult();
    await compare(c.name, page, native, []);
  }
}

// The glyphs that only a stock's name or a player's text shows are not in the page's program:
// the screen of the stock's name (HELP) is the native game's, pixel for pixel, in a page that
// fetches them after its first screen and in one that shows none (--headless), where the game
// waits for them at the screen that needs them; either way the game asked for them. The page
// keeps no file of a headless game: natively that game is played in a copy of the folders.
async function glyphsApart() {
  const keys = 'SPACE*2 HELP SHOT=name.png TEXT=name.txt ESC\n';
  writeFileSync(join(served, 'name.keys'), keys);
  writeFileSync(join(nativeRun, 'name.keys'), keys);
  for (const headless of [false, true]) {
    const name = headless ? 'glyphs-apart-headless' : 'glyphs-apart';
    const words = ['--no-results', ...(headless ? ['--headless'] : ['--pace=0'])];
    let cwd = nativeRun;
    let env = nativeEnv;
    if (headless) {
      cwd = join(work, 'native-headless');
      cpSync(nativeRun, cwd, { recursive: true });
      env = { ...nativeEnv, XDG_DATA_HOME: join(work, 'data-headless') };
      if (existsSync(nativeData)) cpSync(nativeData, env.XDG_DATA_HOME, { recursive: true });
    }
    const native = playNative([...words, '--clock=2024', '--keys=name.keys'], cwd, env);
    await openPage({ args: words.join(' '), clock: '2024', keys: 'name.keys' });
    const page = await pageResult();
    check((await evaluate('travekon.glyphsAsked')) === 1, `${name}: the game did not ask once for the glyphs apart`);
    await compare(name, page, native, [native.log, 'name.png', 'name.txt']);
  }
}

// A viewer is a program of the desktop, which the page cannot start: the log is shown as TYPE
// shows it. Natively the viewer true shows nothing; up to the end the two runs write the same.
async function viewer() {
  const keys = 'SPACE*3 k SPACE*2 ESC\n';
  writeFileSync(join(served, 'viewer.keys'), keys);
  writeFileSync(join(nativeRun, 'viewer.keys'), keys);
  const native = playNative(['--clock=31337', '#true', '--keys=viewer.keys']);
  await openPage({ args: '#true', clock: '31337', keys: 'viewer.keys' });
  const page = await pageResult();
  const clear = '\x1b[2J';
  const pageOut = text(withoutBel(page.out));
  const nativeOut = text(withoutBel(native.stdout));
  const end = pageOut.lastIndexOf(clear) + clear.length;
  check(nativeOut.endsWith(clear), 'viewer: the native viewer true printed something');
  check(pageOut.slice(0, end) === nativeOut, 'viewer: the page and the native game differ before the log is shown');
  // the game's own conversion: CP932, 0x5C as the yen sign
  const log = new TextDecoder('shift_jis').decode(readMaybe(join(nativeRun, native.log))).replaceAll('\\', '\u00a5');
  check(pageOut.slice(end) === log, 'viewer: the page does not show the log as TYPE does');
  check(page.status === 0 && native.status === 0, 'viewer: the game did not end with exit code 0');
  check(sameBytes(await pageFile(native.log), readMaybe(join(nativeRun, native.log))), 'viewer: the trade logs differ');
}

// --sample in the address plays what the page always plays: the game of the same keys without it.
async function sampleWord() {
  const keys = 'SPACE*4 k SPACE*3 ESC\n';
  writeFileSync(join(served, 'sample.keys'), keys);
  writeFileSync(join(nativeRun, 'sample.keys'), keys);
  const native = playNative(['--clock=4711', '--keys=sample.keys']);
  await openPage({ args: '--sample', clock: '4711', keys: 'sample.keys' });
  await compare('sample', await pageResult(), native, [native.log]);
}

// Real key events, as a player's: keyDown and keyUp of each key, with the names the page reads.
const VK = { ' ': 32, Enter: 13, Escape: 27, Backspace: 8, Tab: 9, End: 35 };
function keyEvent(key, code, shift = false, ctrl = false) {
  let vk = VK[key];
  if (vk === undefined && /^F\d+$/.test(key)) vk = 111 + Number(key.slice(1));
  if (vk === undefined && /^Digit\d$/.test(code)) vk = 48 + Number(code.slice(5));
  if (vk === undefined && /^Numpad\d$/.test(code)) vk = 96 + Number(code.slice(6));
  if (vk === undefined && /^Key[A-Z]$/.test(code)) vk = code.charCodeAt(3);
  const printable = key.length === 1 || key === 'Enter';
  if (vk === undefined) vk = 0;
  return { key, code, vk, shift, ctrl, text: ctrl ? '' : key === 'Enter' ? '\r' : printable ? key : '' };
}

async function press(e) {
  const base = {
    key: e.key,
    code: e.code,
    windowsVirtualKeyCode: e.vk,
    nativeVirtualKeyCode: e.vk,
    modifiers: (e.shift ? 8 : 0) | (e.ctrl ? 2 : 0),
    location: e.code.startsWith('Numpad') ? 3 : 0,
  };
  await tools.send('Input.dispatchKeyEvent', { ...base, type: e.text ? 'keyDown' : 'rawKeyDown', text: e.text, unmodifiedText: e.text }, session);
  await tools.send('Input.dispatchKeyEvent', { ...base, type: 'keyUp' }, session);
}

async function keyEvents() {
  // [the page's key, its code, Shift] and the same key in a key script
  const k = (key, code, shift, token, ctrl = false) => ({ event: keyEvent(key, code, shift, ctrl), token });
  const space = k(' ', 'Space', false, 'SPACE');
  const plan = [
    ...Array(6).fill(space),
    k('h', 'KeyH', false, null), // the keys over the screen: the page's, as the window's
    k('z', 'KeyZ', false, null), // and the key that takes them away
    k('k', 'KeyK', false, 'k'), // a buy at a limit, typed at the prompt (-P): "9999 3"
    k('9', 'Digit9', false, '9'),
    k('9', 'Digit9', false, '9'),
    k('9', 'Digit9', false, '9'),
    k('9', 'Digit9', false, '9'),
    k(' ', 'Space', false, 'SPACE'),
    k('#', 'Digit3', true, '3'), // Shift does not change a digit: three units
    k('6', 'Digit6', false, '6'),
    k('Backspace', 'Backspace', false, 'BS'), // 36 units would be more than the funds
    k('1', 'Numpad1', false, null), // the number pad has no digits for the game
    k('Enter', 'NumpadEnter', false, 'RETURN'),
    k('x', 'KeyX', false, 'x'), // the fill's message waits for a key
    k('Enter', 'Enter', false, 'RETURN'),
    k('F1', 'F1', false, 'F1'),
    k('F2', 'F2', false, 'F2'),
    k('F3', 'F3', false, 'F3'),
    k('F4', 'F4', false, 'F4'),
    k('b', 'KeyB', false, null, true), // Ctrl+b is the browser's
    k('F11', 'F11', false, null), // the page's full screen
    k('End', 'End', false, 'HELP'),
    ...Array(4).fill(space),
    k('U', 'KeyU', true, 'U'), // a sell, Shift making the capital
    k('Enter', 'Enter', false, 'RETURN'), // an empty line: at the open
    k('y', 'KeyY', false, 'y'),
    k('Tab', 'Tab', false, 'TAB'),
    k('F12', 'F12', false, 'HELP'),
    ...Array(3).fill(space),
    k('\u0438', 'KeyB', false, 'b'), // a Cyrillic layout's key B
    k('Escape', 'Escape', false, 'ESC'), // the limit prompt takes the order back
    ...Array(2).fill(space),
    k('Escape', 'Escape', false, 'ESC'),
  ];
  // the log's screen and the results screen, a key each once it shows
  const after = [k('Enter', 'Enter', false, 'RETURN'), k(' ', 'Space', false, 'SPACE')];
  plan.push(...after);
  const script = plan.map((p) => p.token).filter((t) => t).join(' ') + '\n';
  writeFileSync(join(nativeRun, 'events.keys'), script);
  const native = playNative(['-P', '--clock=424243', '--keys=events.keys']);

  await openPage({ args: '-P', clock: '424243' });
  await waitFor('travekon.firstScreen !== null', 30000, 'the first screen');
  // the side (left out of the page's first frames) comes with the first screen: its controls
  // and status line laid out
  await waitFor('!document.documentElement.classList.contains("starting") && ' +
    'document.getElementById("status").getClientRects().length > 0 && document.querySelector("#controls button") !== null && ' +
    'document.querySelector("#controls button").getClientRects().length > 0', 30000, 'the side after the first screen');
  const shot = await tools.send('Page.captureScreenshot', { format: 'png' }, session);
  writeFileSync(firstScreen, Buffer.from(shot.data, 'base64'));
  // the screen as large as the page holds, keeping its shape
  const fit = await evaluate('(() => { const c = document.getElementById("canvas").getBoundingClientRect(), b = document.getElementById("screen").getBoundingClientRect(); ' +
    'return [c.width, c.height, b.width, b.height]; })()');
  check(Math.abs(fit[0] / fit[1] - 1.6) < 0.01 && (fit[2] - fit[0] < 2 || fit[3] - fit[1] < 2) &&
    fit[0] <= fit[2] && fit[1] <= fit[3], `key-events: the screen does not fit the page (${fit})`);
  for (const p of plan.slice(0, -after.length)) await press(p.event);
  for (const p of after) {
    await waitFor('travekon.waiting', 10000, 'the screen after the game');
    await press(p.event);
  }
  const page = await pageResult();
  await compare('key-events', page, native, [native.log]);
}

// Leaving the page in the middle of a game ends it as closing the window does: its trade log
// is complete, and kept for the next visit.
async function leaving() {
  const plan = [...Array(4).fill(keyEvent(' ', 'Space')), keyEvent('b', 'KeyB'), keyEvent(' ', 'Space')];
  writeFileSync(join(nativeRun, 'leave.keys'), 'SPACE*4 b SPACE ESC\n');
  const native = playNative(['--clock=8086', '--keys=leave.keys']);
  await openPage({ clock: '8086' });
  await waitFor('travekon.firstScreen !== null', 30000, 'the first screen');
  for (const e of plan) await press(e);
  await waitFor('travekon.waiting', 10000, 'the game to take the keys');
  await tools.send('Page.navigate', { url: 'about:blank' }, session);
  await openPage({ args: '?' }); // no game: only the kept files
  await pageResult();
  const log = await pageFile(native.log);
  check(sameBytes(log, readMaybe(join(nativeRun, native.log))), `leaving: the kept ${native.log} is not the native one`);
}

// A browser's storage that cannot take the log: the page says so, and the game goes on.
async function storageFull() {
  writeFileSync(join(nativeRun, 'full.keys'), 'SPACE*2 k SPACE ESC\n');
  const native = playNative(['--clock=2718', '--keys=full.keys']);
  await openPage({ args: '?' });
  await pageResult();
  await evaluate(`(() => {
    let n = 0;
    for (const size of [1e6, 1e5, 1e4, 1e3, 100, 10, 1])
      for (;;) {
        try { localStorage.setItem('junk' + n++, 'x'.repeat(size)); } catch (e) { break; }
      }
    return n;
  })()`);
  writeFileSync(join(served, 'full.keys'), 'SPACE*2 k SPACE ESC\n');
  await openPage({ clock: '2718', keys: 'full.keys' });
  const page = await pageResult();
  const said = await evaluate('document.getElementById("status").textContent');
  await evaluate('Object.keys(localStorage).filter((k) => k.startsWith("junk")).forEach((k) => localStorage.removeItem(k))');
  check(page.status === 0, 'storage-full: the game did not end with exit code 0');
  check(said.includes('The browser did not keep '), `storage-full: the page said "${said}"`);
  check(sameBytes(await pageFile(native.log), readMaybe(join(nativeRun, native.log))), 'storage-full: the trade logs differ');
}

// A part of the sample that cannot be fetched (here every one past a file's first bytes): the
// status line says so and the game stops at the file, with no day of made-up prices played.
let failParts = false;
async function partsFailing() {
  await tools.send('Fetch.enable', { patterns: [{ urlPattern: '*/sample/*.dpac' }, { urlPattern: '*/sample.bin' }] }, session);
  if (!partsFailing.listening)
    tools.on('Fetch.requestPaused', (p) => {
      const range = Object.entries(p.request.headers).find(([k]) => k.toLowerCase() === 'range');
      const fail = failParts && !(range && /^bytes=0-/.test(range[1]));
      tools.send(fail ? 'Fetch.failRequest' : 'Fetch.continueRequest',
        fail ? { requestId: p.requestId, errorReason: 'ConnectionRefused' } : { requestId: p.requestId }, session).catch(() => {});
    });
  partsFailing.listening = true;
  failParts = true;
  try {
    await openPage({ clock: '5' });
    const page = await pageResult();
    const said = await evaluate('document.getElementById("status").textContent');
    const terminal = await evaluate('document.getElementById("terminal").textContent');
    check(page.status === 1, `parts failing: exit code ${page.status}`);
    check(said.startsWith('The page could not load its data: '), `parts failing: the page said "${said}"`);
    check(terminal.includes("error : can't read dpac_file[] (1980.dpac)"), `parts failing: the game said ${terminal.slice(-200)}`);
  } finally {
    failParts = false;
    await tools.send('Fetch.disable', {}, session);
  }
}

// Auto-play (the a key, as in the window) steps by itself until a notice, the last bar or a
// key; its steps are RETURNs to the game, so the page's --record of the game, played natively,
// writes the same log.
async function autoPlay() {
  const words = ['-M', '--pace=1'];
  await openPage({ args: [...words, '--record=auto.keys'].join(' '), clock: '7777' });
  await waitFor('travekon.firstScreen !== null', 30000, 'the first screen');
  // a starts auto-play where the game waits for its next command, and answers a notice,
  // "hit any key" and the screens after the game like any key
  for (let i = 0; i < 200 && !(await evaluate('travekon.done')); i++) {
    await waitFor('travekon.waiting || travekon.done', 30000, 'auto-play to stop');
    if (!(await evaluate('travekon.done'))) await press(keyEvent('a', 'KeyA'));
  }
  const page = await pageResult();
  const record = await pageFile('/scratch/auto.keys');
  check(record !== null && (text(record).match(/^RETURN$/gm) || []).length >= 20, 'auto-play: too few steps recorded');
  writeFileSync(join(nativeRun, 'auto.keys'), record || '');
  const native = playNative([...words, '--keys=auto.keys']);
  await compare('auto-play', page, native, [native.log]);

  const history = playNative(['--history']);
  await openPage({ args: '--history' });
  await waitFor('travekon.waiting', 30000, "the history's picture");
  await screenshot('page-history.png');
  await press(keyEvent(' ', 'Space'));
  // the table names the history's file: the page's is in its own home folder
  const atPage = Buffer.from(history.stdout).toString('latin1').replaceAll(`${nativeData}/travekon/`,
    PAGE_HISTORY.replace(/history\.csv$/, ''));
  const wallClock = (t) => t.replace(/\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d/g, 'WHEN');
  await compare('history', await pageResult(), { ...history, stdout: new Uint8Array(Buffer.from(atPage, 'latin1')) }, [],
    wallClock);

  // in English, the picture taken by the keys of the golden row history_en
  const english = ['--history', '--lang=en'];
  const inEnglish = playNative([...english, '--keys=replays/history_en.keys']);
  await openPage({ args: english.join(' '), keys: 'replays/history_en.keys' });
  const englishAtPage = Buffer.from(inEnglish.stdout).toString('latin1').replaceAll(`${nativeData}/travekon/`,
    PAGE_HISTORY.replace(/history\.csv$/, ''));
  await compare('history-en', await pageResult(), { ...inEnglish, stdout: new Uint8Array(Buffer.from(englishAtPage, 'latin1')) },
    ['final.txt', 'final.png'], wallClock);
}

// Auto-play stops on any key: an arrow up, which the game has not, only stops it (the game's
// wait for its next key is no longer timed, and nothing is recorded); the left arrow stops it
// and reaches the game as LEFT. The record plays the same game natively.
async function autoPlayStops() {
  const words = ['--pace=20', '--assist'];
  await openPage({ args: [...words, '--record=stops.keys'].join(' '), clock: '2024' });
  await waitFor('travekon.firstScreen !== null && travekon.waiting', 30000, 'the first screen');
  const recorded = async () => text((await pageFile('/scratch/stops.keys')) || new Uint8Array()).split('\n').filter((t) => t);
  const stopsOn = async (event, last) => {
    await press(keyEvent('a', 'KeyA'));
    await waitFor('!travekon.waiting', 10000, 'auto-play to start');
    for (const end = Date.now() + 30000; (await recorded()).filter((t) => t === 'RETURN').length < 3;) {
      if (Date.now() > end) throw new Error('timed out: auto-play to step');
      await new Promise((r) => setTimeout(r, 25));
    }
    await press(event);
    await waitFor('travekon.waiting', 10000, `auto-play to stop on ${event.key}`);
    const keys = await recorded();
    check(keys[keys.length - 1] === last, `auto-play-stops: ${event.key} left the record ending ${keys[keys.length - 1]}`);
  };
  await stopsOn({ ...keyEvent('ArrowUp', 'ArrowUp'), vk: 38 }, 'RETURN');
  await stopsOn({ ...keyEvent('ArrowLeft', 'ArrowLeft'), vk: 37 }, 'LEFT');
  for (const e of [keyEvent('Escape', 'Escape'), keyEvent('Enter', 'Enter'), keyEvent(' ', 'Space')]) {
    await waitFor('travekon.waiting || travekon.done', 10000, 'the next screen');
    await press(e);
  }
  const page = await pageResult();
  writeFileSync(join(nativeRun, 'stops.keys'), (await pageFile('/scratch/stops.keys')) || '');
  const native = playNative([...words, '--keys=stops.keys']);
  await compare('auto-play-stops', page, native, [native.log]);
}

// The page's own words follow the browser's language (Japanese where it comes first); the
// game's follows --lang in the address, Japanese without it, and the switch at the top sets it,
// writes it into the address and keeps it for a later visit whose address has none.
async function languages() {
  const LANG = 'travekon:lang';
  // the page is in the game's language, its own words around the picture in the browser's
  const labels = () => evaluate('({ lang: document.documentElement.lang, side: document.getElementById("side").lang, again: document.getElementById("again").textContent, ' +
    'keys: document.querySelector("#bar [data-text=keys]").textContent, search: location.search, ' +
    'current: Array.from(document.querySelectorAll("#lang a[aria-current]"), (a) => a.id).join(), ' +
    `kept: localStorage.getItem("${LANG}") })`);
  const agent = await evaluate('navigator.userAgent');
  const browserIn = (acceptLanguage) => tools.send('Emulation.setUserAgentOverride', { userAgent: agent, acceptLanguage }, session);
  const usage = (words) => playNative(['?', ...words]);
  await openPage({ args: '?' }); // on the page's own address, where its storage is
  await pageResult();
  await evaluate(`localStorage.removeItem("${LANG}")`);

  await browserIn('ja-JP,ja,en');
  await openPage({ args: '?' });
  await compare('lang-ja-browser', await pageResult(), usage([]), []); // the described game all the same
  let l = await labels();
  check(l.lang === 'ja' && l.side === 'ja' && l.again === '新しいゲーム' && l.keys.includes('h キー一覧') && l.current === 'lang-ja',
    `languages: a page in a Japanese browser: ${JSON.stringify(l)}`);
  await browserIn('en-US,en');
  await openPage({ args: '?' });
  await pageResult();
  l = await labels();
  check(l.lang === 'ja' && l.side === 'en' && l.again === 'new game' && l.keys.includes('h the keys') && l.kept === null,
    `languages: a page in an English browser: ${JSON.stringify(l)}`);

  async function choose(lang) {
    await evaluate(`window.leftBehind = true; document.getElementById("lang-${lang}").click()`);
    await waitFor('!window.leftBehind && document.readyState === "complete" && window.travekon !== undefined', 30000,
      'the page in the language chosen');
    return pageResult();
  }
  await compare('lang-switch-en', await choose('en'), usage(['--lang=en']), []);
  l = await labels();
  check(l.search === '?args=%3F+--lang%3Den' && l.kept === 'en' && l.current === 'lang-en' && l.lang === 'en',
    `languages: the switch to English: ${JSON.stringify(l)}`);
  await openPage({ args: '?' }); // a later visit, no --lang in its address
  await compare('lang-kept-en', await pageResult(), usage(['--lang=en']), []);
  l = await labels();
  check(l.search === '?args=%3F+--lang%3Den', `languages: the kept language is not in the address: ${l.search}`);
  await openPage({ args: '? --lang=ja' }); // the address wins over what is kept
  await compare('lang-address-ja', await pageResult(), usage(['--lang=ja']), []);
  await compare('lang-switch-ja', await choose('ja'), usage(['--lang=ja']), []);
  l = await labels();
  check(l.kept === 'ja' && l.current === 'lang-ja', `languages: the switch to Japanese: ${JSON.stringify(l)}`);
  await evaluate(`localStorage.removeItem("${LANG}")`); // a fresh browser again for what follows
}

// The words that write a file: in the page --record, --key-times and --shots take a plain name,
// which lands in the scratch folder, whose files are never kept; any other is refused before
// the game, and a key script's SHOT= keeps to the game's folder. No address changes a kept log
// or the history.
async function writingWords() {
  const kept = () => evaluate(`JSON.stringify(Object.keys(localStorage).filter((k) => k.startsWith('travekon:file:'))
    .sort().map((k) => [k, localStorage.getItem(k)]))`);
  await openPage({ args: '?' });
  await pageResult();
  const before = await kept();
  check(before.includes(PAGE_HISTORY) && before.includes('/game/'), 'writing words: no kept history or log to guard');
  for (const word of [`--record=${PAGE_HISTORY}`, '--record=/game/5401', '--key-times=../game/5402', '--shots=/game',
    '--record=..', '--shots=a/b']) {
    await openPage({ args: `${word} -W`, clock: '5' });
    const r = await pageResult();
    check(r.status === 1 && text(r.out).includes(`error : ${word}: the page writes only a plain name`),
      `${word}: exit code ${r.status}, said ${JSON.stringify(text(r.out).slice(-200))}`);
    check((await kept()) === before, `${word}: a kept file changed`);
  }
  writeFileSync(join(served, 'outside.keys'), `SPACE SHOT=${PAGE_HISTORY.replace(/csv$/, 'png')} ESC\n`);
  await openPage({ keys: 'outside.keys', clock: '5' });
  const outside = await pageResult();
  check(outside.status === 1 && text(outside.out).includes('not below the current folder'),
    `a script's SHOT= outside the game's folder: exit code ${outside.status}`);
  check((await kept()) === before, "a script's SHOT= outside the game's folder: a kept file changed");

  await openPage({ args: '--record=history.csv --key-times=5401 --shots=pics ?' });
  const plain = await pageResult();
  check(plain.status === 0, `plain names: exit code ${plain.status}`);
  check(text((await pageFile('/scratch/history.csv')) || new Uint8Array()).startsWith('CLOCK='),
    'plain names: the record is not in the scratch folder');
  check((await pageFile('/scratch/5401')) !== null, 'plain names: the key times are not in the scratch folder');
  check((await kept()) === before, 'plain names: a kept file changed');
  await openPage({ args: '?' });
  await pageResult();
  check((await pageFile('/scratch/history.csv')) === null, 'the scratch folder outlived the page');
}

async function screenshot(name) {
  const shot = await tools.send('Page.captureScreenshot', { format: 'png' }, session);
  writeFileSync(join(process.cwd(), name), Buffer.from(shot.data, 'base64'));
}

// Own prices: CSV files given to the page's file picker become a data set there with the same
// import as the native dpac import (the same report, the same files), and the page plays it
// with --codes=all as the native game does in that folder. A file the import refuses is
// refused with the native message.
async function ownPrices() {
  const csv = join(sourceDir, 'docs/ACME.csv');
  const importDir = join(work, 'import');
  mkdirSync(importDir);
  cpSync(csv, join(importDir, 'ACME.csv'));
  writeFileSync(join(importDir, 'BAD.csv'), 'Date,Open,High,Low,Close\n2021-01-04,1,2,1,2\n');
  // with the game on the PATH, as the page's play line names it
  const env = { ...process.env, PATH: `${nativeDir}:${process.env.PATH}` };
  const dpac = (args) => spawnSync(join(nativeDir, 'dpac'), args, { cwd: importDir, env });

  async function choose(file) {
    await openPage({ args: '?' });
    await pageResult();
    const { root } = await tools.send('DOM.getDocument', {}, session);
    const { nodeId } = await tools.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#prices' }, session);
    await tools.send('DOM.setFileInputFiles', { nodeId, files: [file] }, session);
    return waitFor('travekon.imported', 30000, 'the import of your prices');
  }
  const lines = (t) => t.split('\n').filter((l) => l !== '').sort().join('\n');

  // before any import the own data set is empty, and the page says so
  await openPage({ data: 'own', args: '?' });
  await pageResult();
  const none = await evaluate('document.getElementById("status").textContent');
  check(none.startsWith('No prices of your own are kept in this browser'), `own prices: with none kept the page said "${none}"`);

  const bad = dpac(['import', 'your-prices', 'BAD.csv']);
  const refused = await choose(join(importDir, 'BAD.csv'));
  check(refused.status === bad.status && bad.status === 1, `own prices: a bad file gives ${refused.status}, natively ${bad.status}`);
  check(lines(refused.report) === lines(String(bad.stdout) + String(bad.stderr)),
    `own prices: the refusal says\n${refused.report}\nnatively\n${bad.stdout}${bad.stderr}`);

  const good = dpac(['import', 'your-prices', 'ACME.csv']);
  const taken = await choose(join(importDir, 'ACME.csv'));
  await screenshot('page-own-prices.png');
  check(taken.status === 0 && good.status === 0, `own prices: the import ends with ${taken.status}, natively ${good.status}`);
  check(lines(taken.report) === lines(String(good.stdout) + String(good.stderr)),
    `own prices: the report says\n${taken.report}\nnatively\n${good.stdout}${good.stderr}`);
  const setDir = join(importDir, 'your-prices');
  for (const f of readdirSync(setDir)) {
    const kept = await evaluate(`(() => { const s = localStorage.getItem('travekon:data:${f}');
      return s === null ? null : Array.from(s, (c) => c.charCodeAt(0)); })()`);
    check(sameBytes(kept && Uint8Array.from(kept), readMaybe(join(setDir, f))), `own prices: the page's ${f} is not dpac's`);
  }
  const link = await evaluate('document.querySelector("#status a") && document.querySelector("#status a").getAttribute("href")');
  // with the words of the play line: ACME's cents need a larger fund
  check(link === '?args=-S4100+-L410+-T820+%3F+--codes%3Dall&data=own', `own prices: the link to play them is ${link}`);

  const keys = 'SPACE*5 k SPACE*8 u SPACE*3 TEXT=own.txt SHOT=own.png ESC\n';
  writeFileSync(join(served, 'own.keys'), keys);
  writeFileSync(join(setDir, 'own.keys'), keys);
  const words = ['--codes=all', '--pace=0'];
  const native = playNative([...words, '--clock=4711', '--keys=own.keys'], setDir);
  await openPage({ data: 'own', args: words.join(' '), clock: '4711', keys: 'own.keys' });
  const page = await pageResult();
  check(native.log === '9001', `own prices: the native game's log is ${native.log}`);
  await compare('own-prices', page, native, [native.log, 'own.txt', 'own.png']);
}

// ---- the run ----

let chromium = null;
let server = null;
async function main() {
  cpSync(pageDir, served, { recursive: true });
  mkdirSync(join(served, 'replays'));
  mkdirSync(nativeRun);
  mkdirSync(join(nativeRun, 'replays'));
  for (const f of readdirSync(join(sourceDir, 'tests/replays')))
    if (f.endsWith('.keys')) {
      cpSync(join(sourceDir, 'tests/replays', f), join(served, 'replays', f));
      cpSync(join(sourceDir, 'tests/replays', f), join(nativeRun, 'replays', f));
    }
  if (spawnSync(join(nativeDir, 'dpac'), ['sample', nativeRun]).status !== 0) throw new Error('dpac sample failed');
  for (const f of readdirSync(join(served, 'sample')))
    check(sameBytes(readMaybe(join(served, 'sample', f)), readMaybe(join(nativeRun, f))), `the page's sample/${f} is the native one`);

  const s = startServer(sourceDir, served);
  server = s.server;
  base = await s.address;
  ({ tools, session } = await openTab(work, (c) => (chromium = c)));
  // every game here reads the sample from the server, by parts (the offline copy would give the
  // files whole: the devices' test plays from it)
  await tools.send('Network.enable', {}, session);
  await tools.send('Network.setBypassServiceWorker', { bypass: true }, session);
  tools.on('Network.requestWillBeSent', (p) => {
    const range = Object.entries(p.request.headers).find(([k]) => k.toLowerCase() === 'range');
    if (range && /\/sample\/[^/]*\.dpac$/.test(p.request.url)) filesAsked.push(`${p.request.url.replace(/.*\//, '')} (${range[1]})`);
  });

  // PAGE_TEST_ONLY=name plays that part alone (replays, noGames, viewer, keyEvents, ...)
  const parts = { replays, glyphsApart, noGames, languages, viewer, sampleWord, keyEvents, leaving, autoPlay, autoPlayStops, writingWords, ownPrices, storageFull, partsFailing };
  for (const [name, part] of Object.entries(parts))
    if (!process.env.PAGE_TEST_ONLY || process.env.PAGE_TEST_ONLY === name) await part();
}

const error = await runThenStop(main, () => ({ tools, chromium, server }));
if (error) failures++;
console.log(`the page's first screen: ${firstScreen}`);
if (failures === 0) removeWork(work);
else console.log(`files kept in ${work}`);
console.log(`${checks - failures + (error ? 1 : 0)} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
