// The first bytes of every file RDD.CFG lists, in one file the page fetches with its first
// requests (heads.bin, beside sample/), where it would ask each file for them in turn; and the
// files one after the other (sample.bin), so that the page can ask for the parts of every file a
// game reads next in one request of several ranges, where it would ask each file apart:
//
//   node web/heads.mjs SAMPLE_DIR HEADS ALL
//
// For each file in RDD.CFG's order: its name's length (2 bytes), the name, the file's size (4),
// where it starts in ALL (4), the length of the bytes that follow (2) and its first HEAD_BYTES
// bytes (all of a shorter one); little-endian. A name that is not a plain file of the folder is
// left out (the page asks for it itself, and the game says what is wrong with it).
import { readFileSync, renameSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

// as much as the page asks each file for first: the header and the two tables of a sample file
const HEAD_BYTES = 1024;

const [dir, out, allOut] = process.argv.slice(2);
if (!dir || !out || !allOut) {
  console.error('usage: node web/heads.mjs SAMPLE_DIR HEADS ALL');
  process.exit(2);
}
const names = readFileSync(join(dir, 'RDD.CFG'), 'latin1')
  .split(/\s+/)
  .filter((w) => /^[A-Za-z0-9._-]+$/.test(w));
const parts = [];
const all = [];
let offset = 0;
for (const name of [...new Set(names)]) {
  const path = join(dir, name);
  let size;
  try {
    const st = statSync(path);
    if (!st.isFile() || st.size > 0xffffffff) continue;
    size = st.size;
  } catch {
    continue;
  }
  const bytes = readFileSync(path);
  if (bytes.length !== size || offset + size > 0xffffffff) continue;
  const head = bytes.subarray(0, HEAD_BYTES);
  const record = Buffer.alloc(2 + name.length + 4 + 4 + 2);
  record.writeUInt16LE(name.length, 0);
  record.write(name, 2, 'latin1');
  record.writeUInt32LE(size, 2 + name.length);
  record.writeUInt32LE(offset, 6 + name.length);
  record.writeUInt16LE(head.length, 10 + name.length);
  parts.push(record, head);
  all.push(bytes);
  offset += size;
}
writeFileSync(allOut + '.tmp', Buffer.concat(all));
renameSync(allOut + '.tmp', allOut);
writeFileSync(out + '.tmp', Buffer.concat(parts));
renameSync(out + '.tmp', out);
