// What the tests of the page share: the browser driven through the DevTools protocol with node's
// own WebSocket, a deadline on a promise, and a child process stopped by its process id.
export function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`timed out: ${what}`)), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

export class DevTools {
  constructor(url) {
    this.ws = new WebSocket(url);
    this.next = 1;
    this.calls = new Map();
    this.ws.onmessage = (m) => {
      const msg = JSON.parse(m.data);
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
