// Files kept in the browser's storage: the trade logs and history.csv by their paths, put back
// at every visit so that games collect in them across reloads as they do in files; and the
// storage's names and bytes, which the own prices keep there too.
import { SCRATCH, absolute, readFile, writeFile } from './fs.js';
import { pageText } from './lang.js';
import { say } from './status.js';

const KEEP = 'travekon:file:'; // a kept file's bytes by its path
const logs = document.getElementById('logs');

// Bytes as a string of one character a byte, the form the storage keeps.
export function toBinary(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  return s;
}

export function fromBinary(s) {
  const bytes = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
  return bytes;
}

// The names kept in the browser's storage under a prefix, sorted; none in a browser that lets
// the page keep nothing (the files then last as long as the page).
export function storedNames(prefix) {
  const names = [];
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i);
      if (k.startsWith(prefix)) names.push(k.substring(prefix.length));
    }
  } catch {
    // nothing kept
  }
  return names.sort();
}

const inScratch = (path) => path.startsWith(SCRATCH + '/');

function keptPaths() {
  return storedNames(KEEP).filter((path) => !inScratch(path));
}

export function restoreKept() {
  for (const path of keptPaths()) {
    try {
      writeFile(path, fromBinary(localStorage.getItem(KEEP + path)));
    } catch (e) {
      console.warn('cannot restore ' + path + ': ' + e.message);
    }
  }
}

// A file the game has written and asks to keep: a trade log, history.csv.
export function keep(path) {
  const abs = absolute(path);
  if (inScratch(abs)) {
    showLinks(abs); // for this visit only
    return;
  }
  try {
    localStorage.setItem(KEEP + abs, toBinary(Module.FS.readFile(abs)));
  } catch (e) {
    say(pageText('notKept', path, e.name));
  }
  showLinks(abs);
}

let links = [];

// A link beside the screen for each kept file (the trade logs, history.csv), the same bytes
// as on disk.
export function showLinks(fresh) {
  for (const url of links) URL.revokeObjectURL(url);
  links = [];
  logs.textContent = '';
  const paths = keptPaths();
  if (fresh && !paths.includes(fresh)) paths.push(fresh);
  if (paths.length === 0) return;
  logs.append(pageText('download'));
  for (const path of paths) {
    const bytes = readFile(path);
    if (bytes === null) continue;
    const name = path.substring(path.lastIndexOf('/') + 1);
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain;charset=shift_jis' }));
    a.download = name;
    a.textContent = name;
    links.push(a.href);
    logs.append(a, ' ');
  }
}
