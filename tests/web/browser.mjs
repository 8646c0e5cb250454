// What the page's tests share: headless Chromium driven through the DevTools protocol with
// node's own WebSocket (no packages), the page's static server on a free port of 127.0.0.1,
// and both stopped by their process ids.
import { spawn } from 'node:child_process';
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
