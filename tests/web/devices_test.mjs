// The page on a phone, a phone held sideways and a laptop, in headless Chromium:
//
//   node --experimental-websocket tests/web/devices_test.mjs PAGE_DIR NATIVE_BUILD SOURCE_DIR
//
// - at 390 x 844 with touch, a whole game played by taps alone on the controls and the picture
//   (the next bar, a buy at a limit on the pad, the layers, the name, the keys' box, a sell, the
//   end and the screens after it, the review stepped to both ends and back to the results); its
//   trade log is the native game's of the same keys and clock, byte for byte, and the review's
//   pictures at both ends are the native SHOT= of the same keys, pixel for pixel; the same game
//   at 844 x 390 and 1280 x 800 with the mouse;
// - at each size: the picture whole in view, the full width in portrait, no control over it or
//   smaller than 48 CSS px, no text of the page cut; screenshots in both languages, to look at;
// - the settings panel before the game: its fields checked, its choice in the address;
// - the axe-core audit (web/node_modules) finds nothing serious or critical;
// - installable (Page.getInstallabilityErrors is empty); a new build's copy takes the old one's
//   place whole; with the server gone after a visit, the page
//   opens, plays, starts a new game and imports prices from its offline copy.
import { spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { inflateSync } from 'node:zlib';
import { evaluateIn, openTab, removeWork, runThenStop, startServer, stop, waitForIn } from './browser.mjs';

const [pageDir, nativeDir, sourceDir] = process.argv.slice(2).map((p) => resolve(p));
if (!pageDir || !nativeDir || !sourceDir || typeof WebSocket !== 'function') {
  console.error('usage: node --experimental-websocket devices_test.mjs PAGE_DIR NATIVE_BUILD SOURCE_DIR (node 20.10 or later)');
  process.exit(2);
}
const axeScript = join(sourceDir, 'web/node_modules/axe-core/axe.min.js');
const work = mkdtempSync(join(tmpdir(), 'travekon-devices-'));
const served = join(work, 'served');
const nativeRun = join(work, 'native');
const shots = process.cwd(); // the screenshots, to look at
let failures = 0;

function check(ok, what) {
  if (!ok) {
    failures++;
    console.log(`FAILED: ${what}`);
  }
  return ok;
}

const sameBytes = (a, b) => a !== null && b !== null && a.length === b.length && a.every((v, i) => v === b[i]);

let tools, session, base;

const evaluate = (expression) => evaluateIn(tools, session, expression);
const waitFor = (expression, ms, what) => waitForIn(tools, session, expression, ms, what);

async function openPage(query, path = 'index.html') {
  await evaluate('window.leftBehind = true').catch(() => {});
  await tools.send('Page.navigate', { url: base + path + (query ? '?' + new URLSearchParams(query) : '') }, session);
  await waitFor('!window.leftBehind && document.readyState === "complete" && window.travekon !== undefined', 30000, 'the page');
}

async function screenshot(name) {
  const shot = await tools.send('Page.captureScreenshot', { format: 'png' }, session);
  writeFileSync(join(shots, name), Buffer.from(shot.data, 'base64'));
}

// The sizes, and how the player points: taps on a touch screen, else the mouse.
const DEVICES = [
  { name: 'phone', width: 390, height: 844, scale: 3, touch: true },
  { name: 'phone-sideways', width: 844, height: 390, scale: 3, touch: false },
  { name: 'laptop', width: 1280, height: 800, scale: 1, touch: false },
];

async function useDevice(d) {
  await tools.send('Emulation.setDeviceMetricsOverride',
    { width: d.width, height: d.height, deviceScaleFactor: d.scale, mobile: d.touch }, session);
  await tools.send('Emulation.setTouchEmulationEnabled', { enabled: d.touch, maxTouchPoints: d.touch ? 5 : 1 }, session);
}

async function browserIn(lang) {
  const userAgent = await evaluate('navigator.userAgent');
  await tools.send('Emulation.setUserAgentOverride', { userAgent, acceptLanguage: lang === 'ja' ? 'ja-JP,ja' : 'en-US,en' }, session);
}

// The middle of the element the selector finds shown, as the player's finger or mouse meets it.
async function place(selector) {
  const r = await evaluate(`(() => { const e = Array.from(document.querySelectorAll(${JSON.stringify(selector)}))
    .find((x) => !x.hidden && x.getClientRects().length > 0); if (!e) return null;
    e.scrollIntoView({ block: 'nearest' }); const b = e.getBoundingClientRect(); return { x: b.x + b.width / 2, y: b.y + b.height / 2, w: b.width, h: b.height }; })()`);
  if (!r) throw new Error(`nothing shown for ${selector}`);
  return r;
}

// A tap or a click, once the page has taken it.
async function point(d, selector) {
  const { x, y } = await place(selector);
  const before = await evaluate('travekon.pointed');
  if (d.touch) {
    await tools.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] }, session);
    await tools.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }, session);
  } else {
    const e = { x, y, button: 'left', clickCount: 1 };
    await tools.send('Input.dispatchMouseEvent', { ...e, type: 'mouseMoved' }, session);
    await tools.send('Input.dispatchMouseEvent', { ...e, type: 'mousePressed' }, session);
    await tools.send('Input.dispatchMouseEvent', { ...e, type: 'mouseReleased' }, session);
  }
  if (!selector.startsWith('#settings') && selector !== '#again')
    await waitFor(`travekon.pointed > ${before}`, 10000, `the page to take ${selector}`);
}

// The game waits for the player's key of this kind, with none queued.
// (the side with the controls shows a frame after the first screen, as a player sees it)
const waitsFor = (kind) => waitFor(`travekon.waiting && travekon.wait === ${JSON.stringify(kind)} && ` +
  '!document.documentElement.classList.contains("starting")', 20000, `a wait for ${kind}`);

// The game by pointing alone: [what the game waits for, what is pointed at, the key script's
// token of it (none: nothing the game reads)]; ['shot', NAME]: the picture as it stands, to be
// the native game's SHOT=NAME.png of the same keys.
const key = (k) => `#controls [data-key="${k}"]`;
const act = (a) => `#controls [data-action="${a}"]`;
const PLAN = [
  ['command', '#canvas', 'RETURN'],
  ['command', '#canvas', 'RETURN'],
  ['command', key('RETURN'), 'RETURN'],
  ['command', key('F1'), 'F1'],
  ['command', key('F3'), 'F3'],
  ['command', key('k'), 'k'],
  ['line', '#canvas', null], // nothing at the prompt
  ...['9', '9', '9', '9', ',', '2', 'BS', '1', 'RETURN'].map((k) => ['line', key(k), k]),
  ['any', key('RETURN'), 'RETURN'], // continue after the fill's message
  ['command', key('HELP'), 'HELP'],
  ['command', act('help'), null], // the keys' box, which the game does not see
  ['any', key('RETURN'), null], // and the key that takes it away
  ['command', '#canvas', 'RETURN'],
  ['command', key('F3'), 'F3'],
  ['command', key('u'), 'u'],
  ['line', key('RETURN'), 'RETURN'], // an empty line: at the open
  ['any', '#canvas', 'RETURN'],
  ['command', key('ESC'), 'ESC'],
  ['any', '#canvas', 'RETURN'], // the log's screen
  ['results', key('r'), 'r'],
  ['review', key('LEFT'), 'LEFT'],
  ['review', key('PGUP'), 'PGUP'],
  ['review', key('HOME'), 'HOME'],
  ['review', key('LEFT'), 'LEFT'], // at the first bar already
  ['shot', 'review-first'],
  ['review', key('F2'), 'F2'],
  ['review', key('RIGHT'), 'RIGHT'],
  ['review', key('PGDN'), 'PGDN'],
  ['review', key('HELP'), 'HELP'],
  ['review', '#canvas', null], // nothing in the review
  ['shot', 'review-last'],
  ['review', key('ESC'), 'ESC'],
  ['results', '#canvas', 'RETURN'],
];
const CLOCK = '20261221';

function playNative(words) {
  const r = spawnSync(join(nativeDir, 'travekon'), [...words, '--headless'], { cwd: nativeRun, env: { ...process.env, XDG_DATA_HOME: join(work, 'data') } });
  return r.status;
}

// The colours of a PNG's pixels (paletted, 8 bits or fewer a pixel, as SHOT= writes), RGBA.
function pngPixels(bytes) {
  let at = 8;
  let width = 0, height = 0, depth = 0, palette = null;
  const data = [];
  while (at < bytes.length) {
    const n = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + n);
    if (type === 'IHDR') [width, height, depth] = [body.readUInt32BE(0), body.readUInt32BE(4), body[8]];
    else if (type === 'PLTE') palette = body;
    else if (type === 'IDAT') data.push(body);
    at += 12 + n;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = Math.ceil((width * depth) / 8);
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; i++) {
      const v = raw[y * (stride + 1) + 1 + i];
      const a = i > 0 ? rows[y * stride + i - 1] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i > 0 && y > 0 ? rows[(y - 1) * stride + i - 1] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      rows[y * stride + i] = (v + [0, a, b, (a + b) >> 1, paeth][filter]) & 255;
    }
  }
  const out = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const bit = x * depth;
      const index = (rows[y * stride + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
      palette.copy(out, (y * width + x) * 4, index * 3, index * 3 + 3);
      out[(y * width + x) * 4 + 3] = 255;
    }
  return out;
}

// The picture the page shows, RGBA.
async function canvasPixels() {
  const b64 = await evaluate(`(() => { const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data; let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode(...d.subarray(i, i + 0x8000)); return btoa(s); })()`);
  return Buffer.from(b64, 'base64');
}

// What the page shows at a size: the picture whole in view (the status row not cut), in
// portrait the full width; the controls shown at least 48 CSS px and never over the picture;
// nothing of the side cut. "" or what is wrong.
async function layoutFaults(d) {
  return evaluate(`(() => {
    const wrong = [];
    const c = document.getElementById(travekon.done ? 'terminal' : 'canvas').getBoundingClientRect();
    if (c.top < 0 || c.left < 0 || c.bottom > innerHeight + 0.5 || c.right > innerWidth + 0.5) wrong.push('the picture is cut: ' + JSON.stringify(c));
    if (${d.width < d.height} && Math.abs(c.width - innerWidth) > 1) wrong.push('not the full width: ' + c.width);
    if (getComputedStyle(document.getElementById('canvas')).imageRendering !== 'pixelated') wrong.push('not crisp');
    for (const b of document.querySelectorAll('#controls button, #bar a, #bar button, #bar input[type=text], #lang a')) {
      if (b.hidden || b.getClientRects().length === 0) continue;
      const r = b.getBoundingClientRect();
      if (r.width < 48 || r.height < 48) wrong.push((b.dataset.key || b.dataset.action || b.id) + ' is ' + r.width + 'x' + r.height);
      if (r.left < c.right && r.right > c.left && r.top < c.bottom && r.bottom > c.top) wrong.push((b.dataset.key || b.dataset.action || b.id) + ' over the picture');
    }
    const side = document.getElementById('side');
    if (side.scrollWidth > side.clientWidth + 1) wrong.push('the side is cut: ' + side.scrollWidth + ' > ' + side.clientWidth);
    return wrong.join('; ');
  })()`);
}

async function audit(where) {
  if (!(await evaluate('typeof axe !== "undefined"'))) await evaluate(readFileSync(axeScript, 'utf8') + ';true');
  const found = await evaluate(`axe.run(document, { resultTypes: ['violations'] }).then((r) => r.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => v.id + ' (' + v.impact + '): ' + v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')))`);
  check(found.length === 0, `axe at ${where}: ${found.join('; ')}`);
}

async function gameByPointing(d, lang) {
  await useDevice(d);
  await browserIn(lang);
  // no trade log kept from before, in the page or natively: each game writes its own
  await openPage({ args: '?' });
  await evaluate('Object.keys(localStorage).filter((k) => k.startsWith("travekon:file:")).forEach((k) => localStorage.removeItem(k))');
  for (const f of readdirSync(nativeRun)) if (/^\d+$/.test(f)) rmSync(join(nativeRun, f));
  const words = ['-P', `--lang=${lang}`];
  await openPage({ args: words.join(' '), clock: CLOCK });
  await waitFor('travekon.firstScreen !== null && !document.documentElement.classList.contains("starting")', 30000, 'the first screen');
  const script = PLAN.map(([kind, name, token]) => (kind === 'shot' ? `SHOT=${name}.png` : token)).filter((t) => t).join(' ') + '\n';
  writeFileSync(join(nativeRun, `${d.name}.keys`), script);
  check(playNative([...words, `--clock=${CLOCK}`, `--keys=${d.name}.keys`]) === 0, `${d.name}: the native game`);
  for (const [i, [kind, selector]] of PLAN.entries()) {
    if (kind === 'shot') {
      await waitsFor(PLAN[i + 1][0]); // the screen of the keys before drawn
      const page = await canvasPixels();
      const native = pngPixels(readFileSync(join(nativeRun, `${selector}.png`)));
      check(page.equals(native), `${d.name}: the page's ${selector} is not the native game's SHOT=`);
      await screenshot(`devices-${d.name}-${lang}-${selector}.png`);
      if (selector === 'review-last') {
        const layers = await evaluate('Array.from(document.querySelectorAll("#controls [data-key^=F]"), (b) => b.getAttribute("aria-pressed")).join()');
        check(layers === 'true,true,false,false,true', `${d.name}: the layer buttons say ${layers} after F2 in the review`);
      }
      continue;
    }
    await waitsFor(kind);
    if ((kind === 'results' || kind === 'review') && PLAN.findIndex(([k]) => k === kind) === i) {
      check((await layoutFaults(d)) === '', `${d.name} at the ${kind}: ${await layoutFaults(d)}`);
      await screenshot(`devices-${d.name}-${lang}-${kind}.png`);
      if (d.touch) await audit(`${d.name}, the ${kind}`);
    }
    if (i === 0) {
      check((await layoutFaults(d)) === '', `${d.name}: ${await layoutFaults(d)}`);
      // what the picture's text says, for a screen reader: the status row, in the game's language
      const said = await evaluate('document.getElementById("said").textContent');
      check(said.startsWith(lang === 'ja' ? '資金 = ' : 'Cash = '), `${d.name}: the live region says "${said}"`);
      await screenshot(`devices-${d.name}-${lang}.png`);
      if (d.touch) await audit(`${d.name}, the next command`);
    }
    if (selector === key('9') && i === PLAN.findIndex(([, s]) => s === key('9'))) {
      check((await layoutFaults(d)) === '', `${d.name} at the pad: ${await layoutFaults(d)}`);
      await screenshot(`devices-${d.name}-${lang}-pad.png`);
      if (d.touch) await audit(`${d.name}, the limit prompt's pad`);
    }
    if (selector === key('F3') && i < 6) {
      const layers = await evaluate('Array.from(document.querySelectorAll("#controls [data-key^=F]"), (b) => b.getAttribute("aria-pressed")).join()');
      check(layers === 'true,false,false,false,true', `${d.name}: the layer buttons say ${layers} after F1 (with -P's data line)`);
    }
    await point(d, selector);
  }
  await waitFor('travekon.done', 20000, 'the end of the game');
  check((await evaluate('travekon.status')) === 0, `${d.name}: exit code ${await evaluate('travekon.status')}`);
  // the one trade log the page keeps, named by the stock's code as the native game's
  const logs = await evaluate('Object.keys(localStorage).filter((k) => /^travekon:file:\\/game\\/\\d+$/.test(k)).map((k) => k.slice("travekon:file:/game/".length))');
  const page = logs.length === 1 ? await evaluate(`Array.from(travekon.readFile("/game/${logs[0]}") || [])`) : [];
  let native = null;
  try {
    native = new Uint8Array(readFileSync(join(nativeRun, logs[0] || 'none')));
  } catch {
    // the native game wrote none of that name
  }
  check(logs.length === 1 && sameBytes(Uint8Array.from(page), native), `${d.name}: the trade log ${logs} is not the native game's`);
  // the other language: the first screen, to look at
  const other = lang === 'ja' ? 'en' : 'ja';
  await browserIn(other);
  await openPage({ args: `-P --lang=${other}`, clock: CLOCK });
  await waitsFor('command');
  check((await layoutFaults(d)) === '', `${d.name} in ${other}: ${await layoutFaults(d)}`);
  check((await evaluate('document.documentElement.lang + document.getElementById("side").lang')) === other + other,
    `${d.name}: the page's languages are not ${other}`);
  await screenshot(`devices-${d.name}-${other}.png`);
}

// The auto-play button starts and stops auto-play, and shows that it runs as the game says it;
// its bars are RETURNs to the game, so the page's --record of the game, played natively, gives
// the same log.
async function autoPlayButton() {
  const d = DEVICES[2];
  await useDevice(d);
  const words = ['-M'];
  await openPage({ args: '?' });
  await evaluate('Object.keys(localStorage).filter((k) => k.startsWith("travekon:file:")).forEach((k) => localStorage.removeItem(k))');
  await openPage({ args: [...words, '--record=auto.keys'].join(' '), clock: '4242' });
  await waitsFor('command');
  await point(d, act('slower')); // 600 ms a bar: time to stop it before the last
  await point(d, act('autoplay'));
  await waitFor(`document.querySelector('${act('autoplay')}').getAttribute('aria-pressed') === 'true'`, 10000, 'auto-play on');
  await point(d, act('autoplay')); // a press while it runs stops it
  await waitFor(`travekon.waiting && document.querySelector('${act('autoplay')}').getAttribute('aria-pressed') === 'false'`, 10000, 'auto-play off');
  await point(d, key('ESC'));
  for (const kind of ['any', 'results']) { // the log's screen, the results
    await waitsFor(kind);
    await point(d, key('RETURN'));
  }
  await waitFor('travekon.done', 20000, 'the end of the auto-played game');
  const record = await evaluate('new TextDecoder().decode(travekon.readFile("/scratch/auto.keys") || new Uint8Array())');
  writeFileSync(join(nativeRun, 'auto.keys'), record);
  for (const f of readdirSync(nativeRun)) if (/^\d+$/.test(f)) rmSync(join(nativeRun, f));
  check(playNative([...words, '--keys=auto.keys']) === 0, 'auto-play: the native game of its record');
  const logs = readdirSync(nativeRun).filter((f) => /^\d+$/.test(f));
  const page = logs.length === 1 ? await evaluate(`Array.from(travekon.readFile("/game/${logs[0]}") || [])`) : [];
  check(logs.length === 1 && sameBytes(Uint8Array.from(page), new Uint8Array(readFileSync(join(nativeRun, logs[0])))),
    `auto-play: the trade log is not the native game's of its record (${record.replace(/\s+/g, ' ').slice(0, 200)})`);
}

// The panel before the game: a bare address shows it and plays nothing; a wrong field is said
// and keeps the panel; the choice goes into the address, and a later bare visit fills it in.
async function settingsPanel() {
  await useDevice(DEVICES[0]);
  await browserIn('en');
  await openPage({ args: '?' }); // on the page's own address, where its storage is
  await evaluate('localStorage.removeItem("travekon:settings"); localStorage.removeItem("travekon:lang")');
  await openPage(null);
  await waitFor('document.getElementById("settings").open', 10000, 'the settings panel');
  // a start that waits (here for the panel) shows the text screen after its moment
  await waitFor('document.getElementById("terminal").style.display === "block"', 10000, 'the text screen behind the panel');
  await screenshot('devices-settings.png');
  await audit('the settings panel');
  const fill = (values) => evaluate(`(() => { const f = document.querySelector('#settings form');
    for (const [n, v] of Object.entries(${JSON.stringify(values)})) { const e = f.elements[n];
      if (e.type === 'checkbox') e.checked = v; else e.value = v; } })()`);
  const cases = [
    [{ width: '0' }, 'width'],
    [{ width: '40000' }, 'width'],
    [{ averages: '5,x' }, 'averages'],
    [{ averages: '1,2,3,4,5,6' }, 'averages'],
    [{ codes: '5401,,x' }, 'codes'],
    [{ pace: '60001' }, 'pace'],
  ];
  for (const [values, field] of cases) {
    await fill({ width: '', averages: '', codes: '', pace: '', ...values });
    await point(DEVICES[0], '#settings-play');
    const said = await evaluate(`document.getElementById("wrong-${field}").textContent`);
    check(said !== '' && (await evaluate('document.getElementById("settings").open && travekon.mainStart === null')),
      `settings: ${JSON.stringify(values)} was taken (said "${said}")`);
  }
  await fill({ period: '-W', width: '8', averages: '5,20', rci: '', loss: '30', target: '', funds: '300', days: '', short: false, limit: true,
    codes: '5401,5402', lang: 'en', pace: '50', assist: true });
  await evaluate('window.leftBehind = true');
  await point(DEVICES[0], '#settings-play');
  await waitFor('!window.leftBehind && document.readyState === "complete" && travekon.firstScreen !== null && !document.documentElement.classList.contains("starting")', 30000, 'the game of the panel');
  const args = await evaluate('new URLSearchParams(location.search).get("args")');
  check(args === '-W -G8 -A5,20 -L30 -S300 -K -P --codes=5401,5402 --lang=en --pace=50 --assist', `settings: the address says ${args}`);
  await openPage(null);
  await waitFor('document.getElementById("settings").open', 10000, 'the settings panel again');
  const kept = await evaluate('(() => { const f = document.querySelector("#settings form"); return [f.elements.width.value, f.elements.limit.checked, f.elements.lang.value, f.elements.assist.checked].join(); })()');
  check(kept === '8,true,en,true', `settings: the last choice is not filled in (${kept})`);
}

// Installable, then offline: the server stops, and the page still opens from its copy, plays,
// starts a new game and imports a CSV file.
async function offline() {
  await useDevice(DEVICES[2]);
  await openPage({ args: '-W', clock: '7' });
  await waitFor('navigator.serviceWorker.ready.then((r) => r.active && r.active.state === "activated" && navigator.serviceWorker.controller !== null)',
    60000, 'the offline copy');
  await waitFor('caches.keys().then((k) => k.length === 1)', 30000, 'the cache');
  const { installabilityErrors } = await tools.send('Page.getInstallabilityErrors', {}, session);
  check(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);
  // a new build: the page's own files changed and its sw.js made again, as the build makes it
  const old = await evaluate('caches.keys().then((k) => k[0])');
  writeFileSync(join(served, 'index.html'), readFileSync(join(served, 'index.html'), 'utf8').replace('</body>', '<!-- the next build --></body>'));
  const made = spawnSync('cmake', [`-DDIR=${served}`, `-DIN=${join(sourceDir, 'web/sw.js.in')}`, '-P', join(sourceDir, 'web/offline_list.cmake')]);
  check(made.status === 0, `the next build's sw.js: ${made.stderr}`);
  await openPage({ args: '-W', clock: '7' });
  // its copy takes the old one's place once it is whole, and the next page is all of it
  await waitFor(`caches.keys().then((k) => k.length === 1 && k[0] !== ${JSON.stringify(old)})`, 60000, "the next build's copy");
  await openPage({ args: '-W', clock: '7' });
  check(await evaluate('document.documentElement.outerHTML.includes("the next build")'), 'the next build did not take over');
  await stop(server);
  await openPage({ args: '-W', clock: '7' });
  await waitsFor('command');
  await point(DEVICES[2], key('RETURN'));
  await waitsFor('command');
  await point(DEVICES[2], key('ESC'));
  await waitsFor('any');
  await point(DEVICES[2], key('RETURN'));
  await waitsFor('results');
  await point(DEVICES[2], key('RETURN'));
  await waitFor('travekon.done', 20000, 'the end of the offline game');
  check((await evaluate('travekon.status')) === 0, 'offline: the game did not end with exit code 0');
  await evaluate('window.leftBehind = true');
  await point(DEVICES[2], '#again');
  await waitFor('!window.leftBehind && document.readyState === "complete" && travekon.firstScreen !== null && !document.documentElement.classList.contains("starting")', 30000, 'a new game offline');
  await waitsFor('command');
  const { root } = await tools.send('DOM.getDocument', {}, session);
  const { nodeId } = await tools.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#prices' }, session);
  await tools.send('DOM.setFileInputFiles', { nodeId, files: [join(sourceDir, 'docs/ACME.csv')] }, session);
  const imported = await waitFor('travekon.imported', 30000, 'the import offline');
  check(imported.status === 0, `offline: the import says ${imported.report}`);
}

let chromium = null;
let server = null;
async function main() {
  cpSync(pageDir, served, { recursive: true });
  mkdirSync(nativeRun);
  if (spawnSync(join(nativeDir, 'dpac'), ['sample', nativeRun]).status !== 0) throw new Error('dpac sample failed');
  const s = startServer(sourceDir, served);
  server = s.server;
  base = await s.address;
  ({ tools, session } = await openTab(work, (c) => (chromium = c)));
  // PAGE_TEST_ONLY=name plays that part alone (phone, phone-sideways, laptop, autoplay, settings, offline)
  const only = process.env.PAGE_TEST_ONLY;
  for (const [i, d] of DEVICES.entries()) if (!only || only === d.name) await gameByPointing(d, i === 1 ? 'en' : 'ja');
  if (!only || only === 'autoplay') await autoPlayButton();
  if (!only || only === 'settings') await settingsPanel();
  if (!only || only === 'offline') await offline();
}

if (await runThenStop(main, () => ({ tools, chromium, server }))) failures++;
console.log(`screenshots: ${shots}/devices-*.png`);
if (failures === 0) removeWork(work);
else console.log(`files kept in ${work}`);
console.log(failures === 0 ? 'passed' : `${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
