// A static web server for the page: node web/serve.mjs DIR [PORT]. It listens on 127.0.0.1
// only (port 0 or none: a free one), serves the files under DIR and nothing outside it, and
// prints the address to open at the start of its first line.
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { extname, join, resolve, sep } from 'node:path';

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
    return st.isFile() ? { file, size: st.size } : null;
  } catch {
    return null;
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
  res.writeHead(200, {
    'Content-Type': TYPES[extname(found.file)] || 'application/octet-stream',
    'Content-Length': found.size,
    'Cache-Control': 'no-cache',
  });
  if (req.method === 'HEAD') res.end();
  else createReadStream(found.file).pipe(res);
});

server.on('error', (e) => {
  console.error(e.code === 'EADDRINUSE' ? `serve: port ${portArg} is taken (PORT=N gives another)` : `serve: ${e.message}`);
  process.exit(1);
});
server.listen(Number(portArg || 0), '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/  (open it in a browser; Ctrl-C stops the server)`);
});
