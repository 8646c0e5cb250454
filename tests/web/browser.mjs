// What the page's tests share: headless Chromium driven through the DevTools protocol with
// node's own WebSocket (no packages), the page's static server on a free port of 127.0.0.1,
// and both stopped by their process ids.
import { spawn } from 'node:child_process';
import { rmSync } from 'node:fs';
import { join } from 'node:path';

export function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`timed out: ${what}`)), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

// The protocol's calls and their answers; events go to the listeners of their method.
export class DevTools {
  constructor(url) {
    this.ws = new WebSocket(url);
    this.next = 1;
    this.calls = new Map();
    this.listeners = new Map();
    this.ws.onmessage = (m) => {
      const msg = JSON.parse(m.data);
      if (msg.method) {
        for (const f of this.listeners.get(msg.method) || []) f(msg.params, msg.sessionId);
        return;
      }
      const call = this.calls.get(msg.id);
      if (!call) return;
      this.calls.delete(msg.id);
      if (msg.error) call.reject(new Error(`${call.method}: ${msg.error.message}`));
      else call.resolve(msg.result);
    };
  }
  opened() {
    return new Promise((resolve, reject) => {
      this.ws.onopen = resolve;
      this.ws.onerror = () => reject(new Error('no connection to the browser'));
    });
  }
  on(method, f) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(f);
  }
  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params, sessionId }));
    return withTimeout(
      new Promise((resolve, reject) => this.calls.set(id, { resolve, reject, method })),
      60000,
      method,
    );
  }
}

// An expression's value in the page of a session (its promise awaited).
export async function evaluateIn(tools, session, expression) {
  const r = await tools.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, session);
  if (r.exceptionDetails)
    throw new Error(`${expression.slice(0, 300)}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
  return r.result.value;
}

// The expression's value once it is true, looked at every 25 ms; after ms milliseconds the
// wait fails with what (and the page's window.travekon, when it has one).
export async function waitForIn(tools, session, expression, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    let v = null;
    try {
      v = await evaluateIn(tools, session, expression);
    } catch {
      // the page is still loading
    }
    if (v) return v;
    if (Date.now() > end) {
      const hooks = await evaluateIn(tools, session, 'JSON.stringify(window.travekon)').catch(() => '?');
      throw new Error(`timed out: ${what} (window.travekon: ${hooks})`);
    }
    await new Promise((r) => setTimeout(r, 25));
  }
}

// Chromium with a profile of its own in the folder work; its DevTools address once it listens.
export function startChromium(work) {
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--autoplay-policy=no-user-gesture-required',
    `--user-data-dir=${join(work, 'profile')}`,
    '--remote-debugging-port=0',
    '--window-size=1280,880',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox'); // Chromium will not start as root without it
  const chromium = spawn(process.env.CHROMIUM || 'chromium', [...args, 'about:blank'], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  const endpoint = new Promise((resolve, reject) => {
    let err = '';
    chromium.stderr.on('data', (d) => {
      err += d;
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(err);
      if (m) resolve(m[1]);
    });
    chromium.on('exit', (code) => reject(new Error(`chromium ended (${code}): ${err.slice(-500)}`)));
    chromium.on('error', reject);
  });
  return { chromium, endpoint: withTimeout(endpoint, 30000, 'chromium start') };
}

// web/serve.mjs of the source tree serving the folder served; its address once it listens.
export function startServer(sourceDir, served) {
  const server = spawn(process.execPath, [join(sourceDir, 'web/serve.mjs'), served, '0'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const address = new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = /^(http:\/\/127\.0\.0\.1:\d+\/)/m.exec(out);
      if (m) resolve(m[1]);
    });
    server.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
  });
  return { server, address: withTimeout(address, 10000, 'server start') };
}

export function stop(child) {
  return new Promise((resolve) => {
    if (!child || child.exitCode !== null || child.signalCode !== null) return resolve();
    const hard = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.once('exit', () => {
      clearTimeout(hard);
      resolve();
    });
    child.kill('SIGTERM'); // by its process id
  });
}

// Chromium and a tab of its own (a session of the protocol) on about:blank. started gets the
// browser's process as soon as there is one, so that a failure later still stops it.
export async function openTab(work, started) {
  const c = startChromium(work);
  started(c.chromium);
  const tools = new DevTools(await c.endpoint);
  await tools.opened();
  const { targetId } = await tools.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await tools.send('Target.attachToTarget', { targetId, flatten: true });
  await tools.send('Page.enable', {}, sessionId);
  return { tools, session: sessionId };
}

// Runs main, then closes the protocol and stops the browser and the server, whichever of them
// had started (started() names them); the error main ended with (said), or null.
// The browser closed as it closes itself, its helpers with it: a process killed by its id leaves
// them writing in its profile for a moment, and the folder then will not go.
export async function closeBrowser(tools, chromium) {
  if (!chromium || chromium.exitCode !== null || chromium.signalCode !== null) return;
  if (tools.ws.readyState !== WebSocket.OPEN) return;
  const gone = new Promise((r) => chromium.once('exit', r));
  tools.ws.send(JSON.stringify({ id: tools.next++, method: 'Browser.close' }));
  await Promise.race([gone, new Promise((r) => setTimeout(r, 5000))]);
}

// A test's scratch folder, once everything that wrote in it has stopped. One that still will not
// go is said and left: the test's verdict is the page's, not the folder's.
export function removeWork(work) {
  try {
    rmSync(work, { recursive: true, force: true, maxRetries: 10 });
  } catch (e) {
    console.log(`${work} is left (${e.code})`);
  }
}

export async function runThenStop(main, started) {
  let error = null;
  try {
    await main();
  } catch (e) {
    error = e;
  }
  const { tools, chromium, server } = started();
  if (tools) {
    await closeBrowser(tools, chromium);
    tools.ws.close();
  }
  await stop(chromium);
  await stop(server);
  if (error) console.log(`FAILED: ${error.stack || error}`);
  return error;
}
