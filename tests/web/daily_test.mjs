// The daily game and the links of games in the page, against the native game, in headless
// Chromium through the DevTools protocol (node's own WebSocket, no packages):
//
//   node --experimental-websocket tests/web/daily_test.mjs PAGE_DIR NATIVE_BUILD SOURCE_DIR
//
// - the day's game of ?daily=DATE is the native --daily=DATE's: the same terminal text, share
//   text and link (both made from the page's address);
// - the page's link plays natively, and the native link (and one with a key changed) in the
//   page, at once and through "open a link", to the same log and figures;
// - "share" gives the share text to the share sheet, or to the clipboard without one;
// - "today's chart" is today's by the UTC date. A picture at phone size is kept to look at.
import { spawn, spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { DevTools, closeBrowser, removeWork, stop, withTimeout } from './browser.mjs';

const [pageDir, nativeDir, sourceDir] = process.argv.slice(2).map((p) => resolve(p));
if (!pageDir || !nativeDir || !sourceDir || typeof WebSocket !== 'function') {
  console.error('usage: node --experimental-websocket daily_test.mjs PAGE_DIR NATIVE_BUILD SOURCE_DIR');
  process.exit(2);
}

const work = mkdtempSync(join(tmpdir(), 'travekon-daily-'));
const served = join(work, 'served');
const KEYS = 'SPACE*5 k SPACE*4 u SPACE*2 ESC RETURN RETURN RETURN\n';
let failures = 0;

function check(ok, what) {
  if (!ok) {
    failures++;
    console.log(`FAILED: ${what}`);
  }
  return ok;
}


const text = (bytes) => new TextDecoder().decode(Uint8Array.from(bytes).filter((b) => b !== 7)); // no BEL
const lastLine = (s) => s.trimEnd().split('\n').pop();

let base, pageUrl;

function native(words, env = {}) {
  const r = spawnSync(join(nativeDir, 'travekon'), [...words, '--headless', '--lang=en'], {
    cwd: work,
    env: { ...process.env, XDG_DATA_HOME: join(work, 'data'), TRAVEKON_PAGE: pageUrl, TRAVEKON_LANG: '', ...env },
    maxBuffer: 1 << 26,
  });
  return { status: r.status, out: text(r.stdout) };
}

// ---- the browser ----


function started(child, pattern, what) {
  return withTimeout(
    new Promise((res, rej) => {
      let said = '';
      const heard = (d) => {
        said += d;
        const m = pattern.exec(said);
        if (m) res(m[1]);
      };
      child.stdout?.on('data', heard);
      child.stderr?.on('data', heard);
      child.on('exit', (code) => rej(new Error(`${what} ended (${code})`)));
    }),
    30000,
    what,
  );
}

let tools, session;

async function evaluate(expression) {
  const r = await tools.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, session);
  if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.text}`);
  return r.result.value;
}

async function waitFor(expression, what) {
  const end = Date.now() + 30000;
  for (;;) {
    const v = await evaluate(expression).catch(() => null);
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out: ${what}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

async function loaded() {
  await waitFor('!window.leftBehind && document.readyState === "complete" && window.travekon !== undefined', 'the page');
}

async function open(query) {
  await evaluate('window.leftBehind = true');
  await tools.send('Page.navigate', { url: `${pageUrl}?${new URLSearchParams(query)}` }, session);
  await loaded();
}

// A replay's results screen waits for the player, as in the window: a RETURN closes it.
async function closeResults(picture = null) {
  await waitFor('travekon.waiting', "the replay's results screen");
  if (picture) {
    const shot = await tools.send('Page.captureScreenshot', { format: 'png' }, session);
    writeFileSync(join(process.cwd(), picture), Buffer.from(shot.data, 'base64'));
  }
  const key = { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, nativeVirtualKeyCode: 13 };
  await tools.send('Input.dispatchKeyEvent', { ...key, type: 'keyDown', text: '\r', unmodifiedText: '\r' }, session);
  await tools.send('Input.dispatchKeyEvent', { ...key, type: 'keyUp' }, session);
}

async function played() {
  await waitFor('travekon.done', 'the end of the game in the page');
  return evaluate('({ status: travekon.status, out: Array.from(travekon.output()) })').then((r) => ({
    status: r.status,
    out: text(r.out),
  }));
}

// ---- the checks ----

async function daysGame() {
  const n = native(['--daily=2026-12-21', '--keys=daily.keys']);
  check(n.status === 0, `the native day's game: exit code ${n.status}`);
  await open({ daily: '2026-12-21', keys: 'daily.keys', args: '--lang=en --pace=0' });
  const p = await played();
  check(p.status === 0, `the page's day's game: exit code ${p.status}`);
  check(p.out === n.out, `the day's game in the page is not the native one:\n${p.out.slice(-600)}\n----\n${n.out.slice(-600)}`);
  const link = lastLine(p.out);
  check(link.startsWith(pageUrl + '?replay='), `the page's link is made from its address: ${link}`);
  check(lastLine(p.out.trimEnd().split('\n').slice(-4)[0]) === 'TRAVEKON daily 2026-12-21', 'the share text names the day');

  // share: the sheet where there is one, else the clipboard
  check(await evaluate('!document.getElementById("share").hidden'), '"share" after a day\'s game');
  const shared = await evaluate(`(async () => {
    navigator.share = (d) => { window.sheet = d.text; return Promise.resolve(); };
    document.getElementById('share').click();
    await new Promise((r) => setTimeout(r, 50));
    delete navigator.share;
    Object.defineProperty(navigator, 'share', { value: undefined, configurable: true });
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: (t) => { window.copied = t; return Promise.resolve(); } }, configurable: true });
    document.getElementById('share').click();
    await new Promise((r) => setTimeout(r, 50));
    return { sheet: window.sheet, copied: window.copied, said: document.getElementById('status').textContent };
  })()`);
  const shareText = p.out.trimEnd().split('\n').slice(-4).join('\n');
  check(shared.sheet === shareText, `the share sheet got ${JSON.stringify(shared.sheet)}`);
  check(shared.copied === shareText && shared.said !== '', `the clipboard got ${JSON.stringify(shared.copied)}`);

  // the day's controls at each size: whole in view once scrolled to, large enough to tap
  for (const [name, width, height, touch] of [['phone', 390, 844, true], ['phone-sideways', 844, 390, true], ['laptop', 1280, 800, false]]) {
    await tools.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 2, mobile: touch }, session);
    await tools.send('Emulation.setTouchEmulationEnabled', { enabled: touch }, session);
    const wrong = await evaluate(`Array.from(document.querySelectorAll('#again, #daily, #share, #open-link input, #open-link button')).map((e) => {
      e.scrollIntoView({ block: 'nearest', inline: 'nearest' }); const r = e.getBoundingClientRect();
      const side = document.getElementById('side').getBoundingClientRect();
      return r.width < 48 || r.height < 48 || r.left < side.left - 0.5 || r.right > side.right + 0.5 ? (e.id || e.textContent) + ' ' + r.width + 'x' + r.height : '';
    }).filter((w) => w).join('; ')`);
    check(wrong === '', `the day's controls at ${name}: ${wrong}`);
    await evaluate('document.getElementById("side").scrollTop = 1e6');
    const shot = await tools.send('Page.captureScreenshot', { format: 'png' }, session);
    writeFileSync(join(process.cwd(), `page-daily-${name}.png`), Buffer.from(shot.data, 'base64'));
  }
  await tools.send('Emulation.clearDeviceMetricsOverride', {}, session);

  // the page's link natively: the same figures, and nothing else kept
  const r = native([`--replay=${link}`]);
  check(r.status === 0 && lastLine(r.out) === "The link's result holds.", `the page's link natively: ${r.status} ${lastLine(r.out)}`);
  return link;
}

async function links(link) {
  const packed = new URL(link).searchParams.get('replay');
  const n = native([`--replay=travekon:${packed}`]);
  await open({ replay: packed, at: 'once', args: '--lang=en' });
  await closeResults('page-replay.png');
  const p = await played();
  check(p.status === 0 && p.out === n.out, `the link in the page: ${p.status}\n${p.out.slice(-400)}\n----\n${n.out.slice(-400)}`);
  check(await evaluate('document.getElementById("share").hidden'), 'no "share" after a replay');

  // a key changed: the packed part ends with the runs SPACE*2 ESC*1; the ESC made a SPACE
  const changed = Buffer.from(packed, 'base64url');
  const end = changed.length;
  check(changed[end - 3] === 2 && changed[end - 2] === 0x1b && changed[end - 1] === 1, 'the runs the keys end with');
  changed[end - 3] = 3;
  const forged = changed.toString('base64url');
  const nf = native([`--replay=travekon:${forged}`]);
  check(nf.status === 1, `a changed key natively: exit code ${nf.status}`);
  await open({ replay: forged, at: 'once', args: '--lang=en' });
  await closeResults();
  const pf = await played();
  check(pf.status === 1 && pf.out === nf.out, `a changed key in the page: ${pf.status} ${lastLine(pf.out)}`);
  check(lastLine(pf.out).startsWith('The replay does not match the link'), `said plainly: ${lastLine(pf.out)}`);

  // "open a link": the game's own form, watched or at once
  await open({ args: '--lang=en' });
  await evaluate(`(() => {
    window.leftBehind = true;
    document.getElementById('link').value = 'travekon:${packed}';
    document.querySelectorAll('#open-link button')[1].click();
  })()`);
  await loaded();
  check((await evaluate('location.search')).includes(`replay=${packed}`), '"open a link" opens the replay');
  await closeResults();
  const po = await played();
  check(po.status === 0 && po.out === n.out, `"open a link": ${po.status}`);
  const today = new Date().toISOString().slice(0, 10);
  check((await evaluate('document.getElementById("daily").href')).endsWith(`daily=${today}`), "today's chart is today's");
  check(!(await evaluate('document.getElementById("again").href')).includes('replay='), '"new game" plays no link');
}

let chromium = null;
let server = null;

async function main() {
  cpSync(pageDir, served, { recursive: true });
  writeFileSync(join(served, 'daily.keys'), KEYS);
  writeFileSync(join(work, 'daily.keys'), KEYS);
  server = spawn(process.execPath, [join(sourceDir, 'web/serve.mjs'), served, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  base = await started(server, /^(http:\/\/127\.0\.0\.1:\d+\/)/m, 'the server');
  pageUrl = base + 'index.html';
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', `--user-data-dir=${join(work, 'profile')}`, '--remote-debugging-port=0'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  chromium = spawn(process.env.CHROMIUM || 'chromium', [...args, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
  tools = new DevTools(await started(chromium, /DevTools listening on (ws:\/\/\S+)/, 'chromium'));
  await tools.opened();
  const { targetId } = await tools.send('Target.createTarget', { url: 'about:blank' });
  ({ sessionId: session } = await tools.send('Target.attachToTarget', { targetId, flatten: true }));
  await tools.send('Page.enable', {}, session);
  await links(await daysGame());
}


try {
  await main();
} catch (e) {
  check(false, e.stack || String(e));
}
if (tools) {
  await closeBrowser(tools, chromium);
  tools.ws.close();
}
await stop(chromium);
await stop(server);
if (failures === 0) removeWork(work);
else console.log(`files kept in ${work}`);
console.log(failures === 0 ? 'the daily game in the page: passed' : `${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
