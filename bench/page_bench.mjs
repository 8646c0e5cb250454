// The page's figures for make bench, from headless Chromium through the DevTools protocol:
//
//   node --experimental-websocket bench/page_bench.mjs PAGE_DIR NATIVE_GAME [RUNS] [--vs=OTHER_PAGE_DIR]
//
// - the navigation to the first screen (the chart on the canvas), in ms from the navigation's
//   start, with the page served by web/serve.mjs on 127.0.0.1: at a first visit, in a browser
//   context of its own (nothing cached, no offline copy), and at the visit after it;
// - what the page transfers before that screen at a first visit (every response's bytes on the
//   wire, headers too), and how many responses of the sample's data (its files, heads.bin and
//   sample.bin);
// - a step of a headless game with every layer (the first 500 from the first screen) in the page
//   and in the native game (NATIVE_GAME), each from the game's own --key-times: from the first
//   SPACE read to the ESC after the 500th, over 500; the ratio of the two; the same at the
//   defaults.
// Each figure is the median of RUNS (7 unless given) with the lowest and the highest; each run of
// a step takes the least of three games on each side, one after the other so that the load
// falls on both. Nothing is judged here: the figures are printed, beside the goals.
//
// With --vs, only first visits, of PAGE_DIR and OTHER_PAGE_DIR in turn (each served apart, each
// visit in a browser context of its own, the one that goes first changing from pair to pair):
// RUNS pairs (20 unless given), each page's first screen and the ratio PAGE / OTHER pair by pair,
// the median with its quartiles, which the machine's load moves far less than the times.
import { spawn, spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const words = process.argv.slice(2);
const vsArg = words.find((w) => w.startsWith('--vs='))?.slice(5);
const [pageArg, nativeArg, runsArg] = words.filter((w) => !w.startsWith('--vs='));
if (!pageArg || !nativeArg || vsArg === '') {
  console.error('usage: node --experimental-websocket bench/page_bench.mjs PAGE_DIR NATIVE_GAME [RUNS] [--vs=OTHER_PAGE_DIR]');
  process.exit(2);
}
const RUNS = Number(runsArg || (vsArg ? 20 : 7));
const native = resolve(nativeArg);
const work = mkdtempSync(join(tmpdir(), 'travekon-page-bench-'));
const served = join(work, 'served');
cpSync(resolve(pageArg), served, { recursive: true });
const LAYERS = ['-A5,25,75,100,200', '-R9,20,52,100,200'];
const SCRIPTS = { defaults: 'SPACE*500\n', layers: 'F1 F2 F3 F4 F5 SPACE*500\n' };
for (const [name, keys] of Object.entries(SCRIPTS)) writeFileSync(join(served, `${name}.keys`), keys);

const children = [];
let browser = null; // the browser's process and its DevTools connection, once they are there
// The browser closed as it closes (its helpers with it, which a kill leaves writing in its
// folder for a moment), the rest by their own ids; their folder once they are gone.
async function finish(code) {
  if (browser?.socket.readyState === WebSocket.OPEN && browser.child.exitCode === null) {
    const gone = new Promise((r) => browser.child.on('exit', r));
    browser.socket.send(JSON.stringify({ id: 0, method: 'Browser.close' }));
    await Promise.race([gone, new Promise((r) => setTimeout(r, 5000))]);
  }
  await Promise.all(
    children.map((c) => (c.exitCode !== null || c.signalCode !== null ? null : new Promise((r) => {
      c.on('exit', r);
      c.kill('SIGKILL');
    }))),
  );
  try {
    rmSync(work, { recursive: true, force: true, maxRetries: 10 });
  } catch (e) {
    console.error(`page_bench: ${work} is left (${e.code}); the figures stand`);
  }
  process.exit(code);
}
for (const event of ['unhandledRejection', 'uncaughtException'])
  process.on(event, (e) => {
    console.error(e.message || e);
    finish(1);
  });

// A child's first line that matches re: what it says it listens on.
function started(cmd, args, stream, re) {
  const child = spawn(cmd, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(child);
  return new Promise((res, rej) => {
    let said = '';
    child[stream].on('data', (d) => {
      said += d;
      const m = re.exec(said);
      if (m) res(m[1]);
    });
    child.on('exit', (code) => rej(new Error(`${cmd} ended (${code}): ${said.slice(-400)}`)));
  });
}

const here = dirname(fileURLToPath(import.meta.url));
const serve = (dir) => started(process.execPath, [join(here, '../web/serve.mjs'), dir, '0'], 'stdout',
  /^(http:\/\/127\.0\.0\.1:\d+\/)/m);
const base = await serve(served);
let otherBase = null;
if (vsArg) {
  cpSync(resolve(vsArg), join(work, 'other'), { recursive: true });
  otherBase = await serve(join(work, 'other'));
}
const browserArgs = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${join(work, 'profile')}`,
  '--remote-debugging-port=0', '--window-size=1280,880', 'about:blank'];
if (process.getuid?.() === 0) browserArgs.unshift('--no-sandbox');
const endpoint = await started(process.env.CHROMIUM || 'chromium', browserArgs, 'stderr',
  /DevTools listening on (ws:\/\/\S+)/);

const ws = new WebSocket(endpoint);
await new Promise((res, rej) => {
  ws.onopen = res;
  ws.onerror = () => rej(new Error('no connection to the browser'));
});
browser = { child: children[children.length - 1], socket: ws };
let lastId = 0;
const pending = new Map();
ws.onmessage = (m) => {
  const msg = JSON.parse(m.data);
  const p = pending.get(msg.id);
  if (!p) return;
  pending.delete(msg.id);
  if (msg.error) p.rej(new Error(msg.error.message));
  else p.res(msg.result);
};
function send(method, params = {}, sessionId = undefined) {
  const id = ++lastId;
  ws.send(JSON.stringify({ id, method, params, sessionId }));
  return new Promise((res, rej) => pending.set(id, { res, rej }));
}
const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });

async function evaluate(expression, session = sessionId) {
  const r = await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, session);
  return r.exceptionDetails ? undefined : r.result.value;
}

async function until(expression, what, session = sessionId) {
  const end = Date.now() + 60000;
  for (;;) {
    const v = await evaluate(expression, session);
    if (v) return v;
    if (Date.now() > end) throw new Error(`page_bench: timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 5));
  }
}

async function open(query, session = sessionId, at = base) {
  await evaluate('window.leftBehind = true', session);
  await send('Page.navigate', { url: `${at}index.html?${new URLSearchParams(query)}` }, session);
  await until('!window.leftBehind && window.travekon !== undefined', 'the page', session);
}

// The first screen and what came over the wire before it.
async function firstScreen(session, at = base) {
  await open({ clock: '1' }, session, at);
  return until(`travekon.firstScreen !== null && (() => {
    const t = travekon.firstScreen, all = [...performance.getEntriesByType('navigation'),
      ...performance.getEntriesByType('resource')].filter((e) => e.responseEnd <= t);
    return { ms: t, bytes: all.reduce((n, e) => n + e.transferSize, 0),
             files: all.filter((e) => e.name.includes('/sample/') || /[/](heads|sample)[.]bin$/.test(e.name)).length };
  })()`, 'the first screen', session);
}

// What visit(session) gives in a tab of a browser context of its own (no cache, no offline copy
// yet), the context gone after it.
async function inContext(visit) {
  const { browserContextId } = await send('Target.createBrowserContext');
  try {
    const { targetId: t } = await send('Target.createTarget', { url: 'about:blank', browserContextId });
    const { sessionId: s } = await send('Target.attachToTarget', { targetId: t, flatten: true });
    return await visit(s);
  } finally {
    await send('Target.disposeBrowserContext', { browserContextId });
  }
}

// A player's first visit and the visit after it in the same context (the offline copy and the
// cache): the two first screens.
const visits = () => inContext(async (s) => {
  const first = await firstScreen(s);
  await until('navigator.serviceWorker.ready.then(() => true)', 'the offline copy', s);
  return { first, again: await firstScreen(s) };
});

// A first visit alone: its first screen's ms.
const firstVisit = (at) => inContext(async (s) => (await firstScreen(s, at)).ms);

// The ms of a step from a --key-times file: the first SPACE read to the ESC that ends the game.
function stepMs(times) {
  const lines = times.split('\n').map((l) => l.split(' '));
  const first = lines.find((l) => l[1] === 'SPACE'), end = lines.find((l) => l[1] === 'ESC');
  if (!first || !end) throw new Error(`page_bench: no SPACE and ESC in the key times:\n${times}`);
  return (Number(end[0]) - Number(first[0])) / 500;
}

// A headless game in the page (the key times go to its scratch folder).
async function pageStep(script, words) {
  await open({ args: ['--headless', '--no-results', '--key-times=bench.times', ...words].join(' '), clock: '1',
    keys: `${script}.keys` });
  await until('travekon.done && travekon.status === 0', 'a headless game');
  return stepMs(await evaluate('new TextDecoder().decode(travekon.readFile("/scratch/bench.times"))'));
}

// The same game natively, in a folder of its own with the page's sample.
const nativeDir = join(work, 'native');
cpSync(join(served, 'sample'), nativeDir, { recursive: true });
function nativeStep(script, words) {
  const times = join(nativeDir, 'bench.times');
  const r = spawnSync(native, ['--headless', '--no-results', '--clock=1', `--keys=${join(served, script + '.keys')}`,
    `--key-times=${times}`, ...words], { cwd: nativeDir, env: { ...process.env, XDG_DATA_HOME: nativeDir }, stdio: 'ignore' });
  if (r.status !== 0) throw new Error(`page_bench: ${native} failed (${r.status ?? r.signal})`);
  for (const n of readdirSync(nativeDir)) if (/^\d+$/.test(n)) rmSync(join(nativeDir, n)); // the trade log
  rmSync(join(nativeDir, 'travekon'), { recursive: true, force: true }); // the history
  return stepMs(readFileSync(times, 'utf8'));
}

// The least of k runs: what the machine's other work left of the figure.
async function best(k, run) {
  let least = Infinity;
  for (let i = 0; i < k; i++) least = Math.min(least, await run());
  return least;
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const spread = (v, digits) =>
  `${median(v).toFixed(digits)} (${Math.min(...v).toFixed(digits)} .. ${Math.max(...v).toFixed(digits)})`;

if (otherBase) {
  const quartiles = (v) => {
    const o = [...v].sort((a, b) => a - b), at = (f) => o[Math.round(f * (o.length - 1))];
    return `${median(v).toFixed(3)} (quartiles ${at(0.25).toFixed(3)} .. ${at(0.75).toFixed(3)})`;
  };
  await firstVisit(base); // the browser's own first start is no page's
  await firstVisit(otherBase);
  const mine = [], other = [], ratio = [];
  for (let i = 0; i < RUNS; i++) {
    const pair = i % 2 === 0 ? [await firstVisit(base), await firstVisit(otherBase)]
      : [await firstVisit(otherBase), await firstVisit(base)].reverse();
    mine.push(pair[0]);
    other.push(pair[1]);
    ratio.push(pair[0] / pair[1]);
  }
  console.log(`page: a first visit to the first screen, ${pageArg}  ${spread(mine, 1)} ms`);
  console.log(`page: the same, ${vsArg}  ${spread(other, 1)} ms`);
  console.log(`page: the first of the two over the second, pair by pair  ${quartiles(ratio)}, ${RUNS} pairs`);
  await finish(0);
}

await visits(); // the browser's own first start is no page's
const firsts = [], agains = [];
for (let i = 0; i < RUNS; i++) {
  const v = await visits();
  firsts.push(v.first);
  agains.push(v.again);
}
console.log(`page: navigation to the first screen, a first visit  ${spread(firsts.map((s) => s.ms), 1)} ms   goal <= 100 ms`);
console.log(`page: the same, a visit after it  ${spread(agains.map((s) => s.ms), 1)} ms`);
console.log(`page: transfer before the first screen, a first visit  ${spread(firsts.map((s) => s.bytes / 1024), 0)} KB ` +
  `(${firsts[0].files} responses of the sample)   goal <= 600 KB`);

// A step in the page and natively, one run after the other so that the load falls on both.
for (const [name, words] of [['every layer', LAYERS], ['defaults', []]]) {
  const script = name === 'defaults' ? 'defaults' : 'layers';
  const page = [], natively = [], ratio = [];
  for (let i = 0; i < RUNS; i++) {
    const p = await best(3, () => pageStep(script, words));
    const n = await best(3, () => nativeStep(script, words));
    page.push(p);
    natively.push(n);
    ratio.push(p / n);
  }
  console.log(`page: a step, ${name}  ${spread(page, 4)} ms, natively ${spread(natively, 4)} ms, ` +
    `page / native ${spread(ratio, 2)}${name === 'every layer' ? '   goal <= 2' : ''}`);
}
await finish(0);
