// The page's server (web/serve.mjs) on a folder of the test's own:
//
//   node tests/web/serve_test.mjs SOURCE_DIR
//
// Each file comes back as its bytes in every coding the request accepts (brotli, gzip or none,
// a coding at q=0 refused), a picture as it is, HEAD with the length GET sends, a range of a
// file as its bytes, a new version of a file compressed anew, nothing outside the folder. The
// server is stopped by its id.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

const sourceDir = resolve(process.argv[2] || '.');
const work = mkdtempSync(join(tmpdir(), 'travekon-serve-'));
const page = join(work, 'page');
mkdirSync(join(page, 'sample'), { recursive: true });
writeFileSync(join(work, 'secret.txt'), 'outside\n');
const files = {
  'index.html': Buffer.from('<!DOCTYPE html><title>t</title>\n'.repeat(40)),
  'sample/1980.dpac': Buffer.from(Array.from({ length: 50000 }, (_, i) => (i * 7919) % 251)),
  'sample/RDD.CFG': Buffer.from('1980.dpac\n'),
  'shot.png': Buffer.from('\x89PNG not really a picture, sent as it is'.repeat(30)),
};
for (const [name, bytes] of Object.entries(files)) writeFileSync(join(page, name), bytes);

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log(`FAILED: ${what}`);
  }
}

const server = spawn(process.execPath, [join(sourceDir, 'web/serve.mjs'), page, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((res, rej) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = /^http:\/\/127\.0\.0\.1:(\d+)\//m.exec(out);
    if (m) res(Number(m[1]));
  });
  server.on('exit', (code) => rej(new Error(`the server ended (${code})`)));
});

function get(path, headers = {}, method = 'GET') {
  return new Promise((res, rej) => {
    const req = request({ host: '127.0.0.1', port: base, path, method, headers }, (r) => {
      const parts = [];
      r.on('data', (d) => parts.push(d));
      r.on('end', () => res({ status: r.statusCode, headers: r.headers, body: Buffer.concat(parts) }));
    });
    req.on('error', rej);
    req.end();
  });
}

const DECODE = { br: brotliDecompressSync, gzip: gunzipSync, none: (b) => b };
const cases = [
  { accept: 'gzip, deflate, br', coding: 'br' },
  { accept: 'gzip', coding: 'gzip' },
  { accept: 'br;q=0, gzip;q=0.5', coding: 'gzip' },
  { accept: 'br;q=0.0, gzip;q=0', coding: 'none' },
  { accept: undefined, coding: 'none' },
  { accept: 'identity', coding: 'none' },
];
try {
  for (const [name, bytes] of Object.entries(files)) {
    for (const c of cases) {
      const r = await get('/' + name, c.accept === undefined ? {} : { 'Accept-Encoding': c.accept });
      const picture = name.endsWith('.png');
      const coding = picture ? 'none' : c.coding;
      const what = `${name} with Accept-Encoding ${c.accept}`;
      check(r.status === 200, `${what}: status ${r.status}`);
      check((r.headers['content-encoding'] || 'none') === coding, `${what}: coded ${r.headers['content-encoding']}`);
      check(Number(r.headers['content-length']) === r.body.length, `${what}: Content-Length is not the body's`);
      check(DECODE[coding](r.body).equals(bytes), `${what}: not the file's bytes`);
      check(picture || r.headers.vary === 'Accept-Encoding', `${what}: no Vary`);
      const head = await get('/' + name, c.accept === undefined ? {} : { 'Accept-Encoding': c.accept }, 'HEAD');
      check(head.body.length === 0 && head.headers['content-length'] === r.headers['content-length'],
        `${what}: HEAD says another length`);
    }
    check((await get('/' + name, { 'Accept-Encoding': 'br' })).body.length < bytes.length || name.endsWith('.png') ||
      bytes.length < 100, `${name}: no smaller in brotli`);
  }
  // a range of a file: its bytes as they are (whatever the coding accepted), with its place and
  // the file's size; several in one multipart response; those past the end left out, and refused
  // with the size when none is left; what is no range (or too many), the whole
  const dpac = files['sample/1980.dpac'], size = dpac.length;
  const ranges = [
    { range: 'bytes=0-1023', part: [0, 1023] },
    { range: 'bytes=49000-', part: [49000, size - 1] },
    { range: 'bytes=49000-99999', part: [49000, size - 1] },
    { range: 'bytes=-100', part: [size - 100, size - 1] },
    { range: 'bytes=-100000', part: [0, size - 1] },
    { range: `bytes=${size - 1}-${size - 1}`, part: [size - 1, size - 1] },
    { range: `bytes=${size}-`, part: 'past' },
    { range: 'bytes=-0', part: 'past' },
    { range: 'bytes=10-5', part: 'whole' },
    { range: 'bytes=0-1,5-9', part: [[0, 1], [5, 9]] },
    { range: 'bytes=40000-40099, 0-9,-5', part: [[40000, 40099], [0, 9], [size - 5, size - 1]] },
    { range: `bytes=0-1,${size}-`, part: [0, 1] },
    { range: `bytes=${size}-,${size + 5}-${size + 9}`, part: 'past' },
    { range: 'bytes=0-1,9-x', part: 'whole' },
    { range: 'bytes=' + Array.from({ length: 65 }, (_, i) => `${i}-${i}`).join(','), part: 'whole' },
    { range: 'lines=0-1', part: 'whole' },
  ];
  for (const { range, part } of ranges)
    for (const method of ['GET', 'HEAD']) {
      const r = await get('/sample/1980.dpac', { Range: range, 'Accept-Encoding': 'gzip, br' }, method);
      const what = `${method} Range: ${range}`;
      check(r.headers['accept-ranges'] === 'bytes', `${what}: no Accept-Ranges`);
      if (part === 'past') {
        check(r.status === 416 && r.headers['content-range'] === `bytes */${size}`, `${what}: ${r.status}, not refused`);
        continue;
      }
      if (part === 'whole') {
        check(r.status === 200 && (method === 'HEAD' || brotliDecompressSync(r.body).equals(dpac)), `${what}: not the whole file`);
        continue;
      }
      if (Array.isArray(part[0])) {
        const type = /^multipart\/byteranges; boundary=(\S+)$/.exec(r.headers['content-type'] || '');
        check(r.status === 206 && type, `${what}: ${r.status} ${r.headers['content-type']}, not the parts`);
        if (!type) continue;
        check(Number(r.headers['content-length']) === (method === 'HEAD' ? Number(r.headers['content-length']) : r.body.length),
          `${what}: Content-Length is not the body's`);
        if (method === 'HEAD') continue;
        // each part: its place in the file and its bytes, in the order asked
        const got = r.body.toString('latin1').split(`\r\n--${type[1]}`);
        check(got[0] === '' && got[got.length - 1] === '--\r\n' && got.length === part.length + 2, `${what}: not ${part.length} parts`);
        part.forEach(([a, b], i) => {
          const m = /^\r\nContent-Type: application\/octet-stream\r\nContent-Range: bytes (\d+)-(\d+)\/(\d+)\r\n\r\n/.exec(got[i + 1] || '');
          check(m && Number(m[1]) === a && Number(m[2]) === b && Number(m[3]) === size, `${what}: part ${i} not at ${a}-${b}`);
          if (m) check(Buffer.from(got[i + 1].slice(m[0].length), 'latin1').equals(dpac.subarray(a, b + 1)), `${what}: part ${i}'s bytes`);
        });
        continue;
      }
      const [a, b] = part;
      check(r.status === 206, `${what}: status ${r.status}`);
      check(r.headers['content-range'] === `bytes ${a}-${b}/${size}`, `${what}: Content-Range ${r.headers['content-range']}`);
      check(r.headers['content-encoding'] === undefined, `${what}: coded ${r.headers['content-encoding']}`);
      check(Number(r.headers['content-length']) === b - a + 1, `${what}: Content-Length ${r.headers['content-length']}`);
      check(method === 'HEAD' ? r.body.length === 0 : r.body.equals(dpac.subarray(a, b + 1)), `${what}: not the part`);
    }
  // a file rewritten while the server runs is sent as it is now
  const now = Buffer.from('1980.dpac\n1981.dpac\n');
  writeFileSync(join(page, 'sample/RDD.CFG'), now);
  utimesSync(join(page, 'sample/RDD.CFG'), new Date(), new Date(Date.now() + 5000));
  for (const coding of ['br', 'gzip'])
    check(DECODE[coding]((await get('/sample/RDD.CFG', { 'Accept-Encoding': coding })).body).equals(now),
      `a new RDD.CFG in ${coding}: the old bytes`);
  check((await get('/sample/RDD.CFG', { Range: 'bytes=10-' })).body.equals(now.subarray(10)), 'a range of a new RDD.CFG: the old bytes');
  const dir = await get('/', { 'Accept-Encoding': 'gzip' });
  check(dir.status === 200 && gunzipSync(dir.body).equals(files['index.html']), 'the folder: not its index.html');
  for (const path of ['/../secret.txt', '/%2e%2e/secret.txt', '/sample/..%2f..%2fsecret.txt', '/nothing.js'])
    check((await get(path, { 'Accept-Encoding': 'br' })).status === 404, `${path}: not refused`);
  check((await get('/index.html', {}, 'POST')).status === 405, 'POST: not refused');
} finally {
  server.kill();
  rmSync(work, { recursive: true, force: true });
}
if (failures > 0) {
  console.log(`${failures} checks failed`);
  process.exit(1);
}
console.log('serve.mjs: every file in every coding');
