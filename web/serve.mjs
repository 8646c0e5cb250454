// A static web server for the page: node web/serve.mjs DIR [PORT]. It listens on 127.0.0.1
// only (port 0 or none: a free one), serves the files under DIR and nothing outside it, and
// prints the address to open at the start of its first line. What compresses (all but the
// pictures) goes out in brotli or gzip, as the browser accepts, each file compressed once for
// each version of it and kept in memory; the folder's files are compressed at the start. A
// request for a range of a file gets those bytes as they are (206), cut from the file's bytes
// kept in memory as well, several ranges in one multipart/byteranges response; one past its end
// gets a 416.
import { randomBytes } from 'node:crypto';
import { createServer } from 'node:http';
import { createReadStream, readFile, readdirSync, statSync } from 'node:fs';
import { extname, join, resolve, sep } from 'node:path';
import { promisify } from 'node:util';
import { brotliCompress, constants, gzip } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.keys': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

const UNCOMPRESSED = new Set(['.png']); // compressed already

// Quality 5: some 10 % larger than brotli's best, in a fiftieth of its time.
const ENCODERS = {
  br: (bytes) =>
    promisify(brotliCompress)(bytes, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 5, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    }),
  gzip: (bytes) => promisify(gzip)(bytes, { level: 9 }),
  identity: async (bytes) => bytes, // the bytes as they are, which a range is cut from
};

const [, , dirArg, portArg] = process.argv;
if (!dirArg) {
  console.error('usage: node web/serve.mjs DIR [PORT]');
  process.exit(2);
}
const root = resolve(dirArg);
try {
  statSync(join(root, 'index.html'));
} catch {
  console.error(`serve: no index.html in ${root} (make web builds the page)`);
  process.exit(1);
}

function fileFor(url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname);
  } catch {
    return null;
  }
  if (path.includes('\0')) return null;
  const file = resolve(root, '.' + path);
  if (file !== root && !file.startsWith(root + sep)) return null; // nothing outside the page
  try {
    const st = statSync(file);
    if (st.isDirectory()) return fileFor(url.replace(/\/?(\?.*)?$/, '/index.html'));
    return st.isFile() ? { file, size: st.size, mtime: st.mtimeMs } : null;
  } catch {
    return null;
  }
}

// The coding of the browser's choice that the server has, or null for the bytes as they are.
function encodingFor(req, file) {
  if (UNCOMPRESSED.has(extname(file))) return null;
  const accepted = String(req.headers['accept-encoding'] || '')
    .split(',')
    .map((w) => w.trim().split(';'))
    .filter(([, q]) => !q || !/^q=0(\.0*)?$/.test(q.trim()))
    .map(([name]) => name.toLowerCase());
  return ['br', 'gzip'].find((e) => accepted.includes(e)) || null;
}

// A request for ranges of the file's bytes (Range: bytes=A-B, A-, -N, several with commas): a
// list of [first, last], as they are (a part of a compressed file would be no part of the file),
// those past the end left out; 'unsatisfiable' when every one lies past it; null for the whole
// file (no Range, a malformed one, more than MAX_RANGES, If-Range: the server keeps no validators
// to compare).
const MAX_RANGES = 64;

function rangeOf(req, size) {
  const m = /^bytes=(.*)$/.exec(String(req.headers.range || '').trim());
  if (!m || req.headers['if-range'] !== undefined) return null;
  const asked = m[1].split(',').map((w) => w.trim());
  if (asked.length > MAX_RANGES) return null;
  const ranges = [];
  for (const part of asked) {
    const r = /^(\d*)-(\d*)$/.exec(part);
    if (!r || (r[1] === '' && r[2] === '')) return null;
    if (r[1] === '') {
      const n = Number(r[2]);
      if (n > 0 && size > 0) ranges.push([Math.max(0, size - n), size - 1]);
      continue;
    }
    const first = Number(r[1]), last = r[2] === '' ? size - 1 : Number(r[2]);
    if (r[2] !== '' && last < first) return null; // not a range at all
    if (first < size) ranges.push([first, Math.min(last, size - 1)]);
  }
  return ranges.length === 0 ? 'unsatisfiable' : ranges;
}

// Several ranges in one response (multipart/byteranges), each part with its place in the file.
function multipart(ranges, bytes, size, type) {
  const boundary = randomBytes(16).toString('hex');
  const parts = [];
  for (const [a, b] of ranges) {
    parts.push(Buffer.from(`\r\n--${boundary}\r\nContent-Type: ${type}\r\nContent-Range: bytes ${a}-${b}/${size}\r\n\r\n`));
    parts.push(bytes.subarray(a, b + 1));
  }
  parts.push(Buffer.from(`\r\n--${boundary}--\r\n`));
  return { type: `multipart/byteranges; boundary=${boundary}`, body: Buffer.concat(parts) };
}

// file + coding -> { mtime, size, bytes: Promise }: a new version of the file is compressed anew.
// (identity keeps the file's own bytes, for its ranges.)
const compressed = new Map();

function compressedBytes(found, encoding) {
  const key = found.file + '\0' + encoding;
  const kept = compressed.get(key);
  if (kept && kept.mtime === found.mtime && kept.size === found.size) return kept.bytes;
  const bytes = promisify(readFile)(found.file).then((b) => ENCODERS[encoding](b));
  compressed.set(key, { mtime: found.mtime, size: found.size, bytes });
  bytes.catch(() => compressed.delete(key));
  return bytes;
}

function warm(dir) {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, e.name);
    if (e.isDirectory()) warm(path);
    else if (e.isFile() && !UNCOMPRESSED.has(extname(e.name))) {
      const st = statSync(path);
      for (const enc of Object.keys(ENCODERS))
        compressedBytes({ file: path, size: st.size, mtime: st.mtimeMs }, enc).catch(() => {});
    }
  }
}

const server = createServer((req, res) => {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const found = fileFor(req.url);
  if (!found) {
    res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
    return;
  }
  const headers = {
    'Content-Type': TYPES[extname(found.file)] || 'application/octet-stream',
    'Cache-Control': 'no-cache',
    'Accept-Ranges': 'bytes',
  };
  if (!UNCOMPRESSED.has(extname(found.file))) headers.Vary = 'Accept-Encoding';
  const range = rangeOf(req, found.size);
  if (range === 'unsatisfiable') {
    res.writeHead(416, { ...headers, 'Content-Range': `bytes */${found.size}` }).end();
    return;
  }
  if (range !== null) {
    compressedBytes(found, 'identity').then(
      (bytes) => {
        if (range.length > 1) {
          const { type, body } = multipart(range, bytes, found.size, headers['Content-Type']);
          res.writeHead(206, { ...headers, 'Content-Type': type, 'Content-Length': body.length });
          res.end(req.method === 'HEAD' ? undefined : body);
          return;
        }
        const [[start, end]] = range;
        res.writeHead(206, { ...headers, 'Content-Range': `bytes ${start}-${end}/${found.size}`, 'Content-Length': end - start + 1 });
        res.end(req.method === 'HEAD' ? undefined : bytes.subarray(start, end + 1));
      },
      (e) => {
        res.writeHead(500, { 'Content-Type': 'text/plain; charset=utf-8' }).end(`serve: ${e.message}\n`);
      },
    );
    return;
  }
  const encoding = encodingFor(req, found.file);
  if (encoding === null) {
    res.writeHead(200, { ...headers, 'Content-Length': found.size });
    if (req.method === 'HEAD') res.end();
    else createReadStream(found.file).pipe(res);
    return;
  }
  compressedBytes(found, encoding).then(
    (bytes) => {
      res.writeHead(200, { ...headers, 'Content-Encoding': encoding, 'Content-Length': bytes.length });
      res.end(req.method === 'HEAD' ? undefined : bytes);
    },
    (e) => {
      res.writeHead(500, { 'Content-Type': 'text/plain; charset=utf-8' }).end(`serve: ${e.message}\n`);
    },
  );
});

server.on('error', (e) => {
  console.error(e.code === 'EADDRINUSE' ? `serve: port ${portArg} is taken (PORT=N gives another)` : `serve: ${e.message}`);
  process.exit(1);
});
warm(root);
server.listen(Number(portArg || 0), '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/  (open it in a browser; Ctrl-C stops the server)`);
});
