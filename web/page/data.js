// What the game reads that the page fetches: the data set (the sample as build/sample has it,
// or with ?data=own the player's own prices) and the key script of ?keys=.
//
// Of the sample's files the page fetches only what a game reads: each file's first bytes (the
// header and the tables) once RDD.CFG is in, beside the game's own code, before the game
// starts; the rest as the game asks for it (Module.page.fetchParts: the stock's block of every
// file, in one step). Each file is made in the game's folder at its true size, and the parts
// go into their place.
import { playsOwnPrices } from './address.js';
import { fetchPart, fetchTogether, keysFetched, sampleFetched, whole } from './fetching.js';
import { WORK, absolute, writeFile } from './fs.js';
import { pageText } from './lang.js';
import { ownDataSet } from './own_prices.js';
import { say } from './status.js';

// The sample's files being made in the game's folder as their first bytes come in (null once
// they are there); kept when they could not be had, so that the game's first ask says why.
let placing = null;

// The files of the game's folder not all in it yet, by their node in the file system (any name
// of the file finds it): { path, url, size, have }, have the byte ranges [start, end) in it, in
// order and apart.
const partial = new Map();

function partialOf(path) {
  try {
    return partial.get(Module.FS.lookupPath(absolute(path)).node);
  } catch {
    return undefined; // no such file: the game says it cannot open it
  }
}

// The ranges of start .. end not in have.
function gaps(have, start, end) {
  const out = [];
  for (const [a, b] of have) {
    if (b <= start) continue;
    if (a >= end) break;
    if (a > start) out.push([start, a]);
    start = Math.max(start, b);
  }
  if (start < end) out.push([start, end]);
  return out;
}

function put(file, part) {
  const FS = Module.FS;
  const stream = FS.open(file.path, 'r+');
  try {
    FS.write(stream, part.bytes, 0, part.bytes.length, part.start);
  } finally {
    FS.close(stream);
  }
  const end = part.start + part.bytes.length;
  const have = [...file.have, [part.start, end]].sort((x, y) => x[0] - y[0]);
  file.have = [];
  for (const r of have) {
    const last = file.have[file.have.length - 1];
    if (last && r[0] <= last[1]) last[1] = Math.max(last[1], r[1]);
    else file.have.push([...r]);
  }
  if (gaps(file.have, 0, file.size).length === 0) partial.delete(FS.lookupPath(file.path).node);
}

// The game's lines "OFFSET SIZE PATH": each part's gaps, [file, start, end].
function missing(lines) {
  const out = [];
  for (const line of lines.split('\n')) {
    const m = /^(-?\d+) (-?\d+) (.*)$/.exec(line);
    if (!m) continue;
    const file = partialOf(m[3]);
    if (file === undefined) continue;
    const start = Math.max(0, Number(m[1])), end = Math.min(file.size, Number(m[1]) + Number(m[2]));
    for (const [a, b] of gaps(file.have, start, end)) out.push([file, a, b]);
  }
  return out;
}

export const hasParts = (lines) => placing === null && missing(lines).length === 0;

export const wholeFile = (path) => placing === null && partialOf(path) === undefined;

// The parts not yet in the files, all fetched together and put in place; false when one could
// not be had, and the status line says why.
export async function fetchParts(lines) {
  try {
    if (placing !== null) {
      await placing;
      placing = null;
    }
    const wanted = missing(lines);
    // every gap in one request where the server has the files in one (sample.bin), else each
    // from its file
    const together =
      wanted.length > 1 && wanted.every(([file]) => file.offset !== undefined)
        ? await fetchTogether(wanted.map(([file, start, end]) => ({ offset: file.offset, start, end })))
        : null;
    const parts = together
      ? wanted.map(([file, start], i) => [file, { start, bytes: together[i], size: file.size }])
      : await Promise.all(wanted.map(async ([file, a, b]) => [file, await fetchPart(file.url, a, b)]));
    for (const [file, part] of parts) {
      if (part.size !== file.size) throw new Error(file.url + ': not the file it was');
      if (partial.has(Module.FS.lookupPath(file.path).node)) put(file, part);
    }
    return true;
  } catch (e) {
    say(pageText('noData', e.message));
    return false;
  }
}

// RDD.CFG and the files it names; what the status line is to say once they are in place.
export async function loadDataSet() {
  if (playsOwnPrices()) {
    const set = ownDataSet();
    for (const [name, bytes] of set) writeFile(WORK + '/' + name, bytes);
    return set.length === 0 ? pageText('noOwnPrices') : '';
  }
  const { list, files } = await sampleFetched();
  writeFile(WORK + '/RDD.CFG', list);
  if (whole()) place(await files);
  else {
    // The game starts once the files' first bytes are in place (they come in while its code
    // does), so that its first ask finds the headers and tables at hand and only the stock's
    // blocks take it to the network; a file that could not be had is said at that ask.
    placing = files.then(place);
    await placing.then(
      () => {
        placing = null;
      },
      () => {},
    );
  }
  return '';
}

// Each file at its true size, with the bytes fetched so far in place: a whole one as it came,
// the others at their size with their part in (have). Each is one write of an array the file
// keeps, since the game's start waits for all 21.
function place(files) {
  for (const [name, part] of files) {
    const path = WORK + '/' + name;
    const end = part.start + part.bytes.length;
    if (part.start === 0 && end === part.size) {
      writeFile(path, part.bytes, true);
      continue;
    }
    const bytes = new Uint8Array(part.size);
    bytes.set(part.bytes, part.start);
    const file = { path, url: part.url, size: part.size, offset: part.offset, have: [[part.start, end]] };
    partial.set(writeFile(path, bytes, true), file);
  }
}

export async function loadKeys() {
  const script = await keysFetched();
  if (script !== null) writeFile(WORK + '/' + script[0], script[1]);
}
