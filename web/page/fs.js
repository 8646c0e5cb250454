// The game's file system (Emscripten's, Module.FS): its folder holds the data set and the trade
// logs, as build/sample does natively.
export const WORK = '/game';
// The game's scratch folder: what --record, --key-times and --shots write goes there by a plain
// name (the game's own rule in the page), and nothing in it is kept in the browser's storage,
// so that no address can name a kept log or the history.
export const SCRATCH = '/scratch';

// The file at path made anew with bytes; its node. With own, the file keeps bytes as its
// contents (no copy): the caller writes no more to them.
export function writeFile(path, bytes, own = false) {
  const FS = Module.FS;
  const dir = path.substring(0, path.lastIndexOf('/'));
  if (dir !== '') FS.mkdirTree(dir);
  const stream = FS.open(path, 'w');
  try {
    FS.write(stream, bytes, 0, bytes.length, 0, own);
  } finally {
    FS.close(stream);
  }
  return stream.node;
}

export function readFile(path) {
  try {
    return Module.FS.readFile(path);
  } catch {
    return null;
  }
}

export function absolute(path) {
  return path.startsWith('/') ? path : Module.FS.cwd() + '/' + path;
}
