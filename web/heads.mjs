// The first bytes of every file RDD.CFG lists, in one file the page fetches with its first
// requests (heads.bin, beside sample/), where it would ask each file for them in turn:
//
//   node web/heads.mjs SAMPLE_DIR OUT
//
// For each file in RDD.CFG's order: its name's length (2 bytes), the name, the file's size (4),
// the length of the bytes that follow (2) and its first HEAD_BYTES bytes (all of a shorter one);
// little-endian. A name that is not a plain file of the folder is left out (the page asks for it
// itself, and the game says what is wrong with it).
import { readFileSync, renameSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

// as much as the page asks each file for first: the header and the two tables of a sample file
const HEAD_BYTES = 1024;

const [dir, out] = process.argv.slice(2);
if (!dir || !out) {
  console.error('usage: node web/heads.mjs SAMPLE_DIR OUT');
  process.exit(2);
}
const names = readFileSync(join(dir, 'RDD.CFG'), 'latin1')
  .split(/\s+/)
  .filter((w) => /^[A-Za-z0-9._-]+$/.test(w));
const parts = [];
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
  const head = readFileSync(path).subarray(0, HEAD_BYTES);
  const record = Buffer.alloc(2 + name.length + 4 + 2);
  record.writeUInt16LE(name.length, 0);
  record.write(name, 2, 'latin1');
  record.writeUInt32LE(size, 2 + name.length);
  record.writeUInt16LE(head.length, 6 + name.length);
  parts.push(record, head);
}
writeFileSync(out + '.tmp', Buffer.concat(parts));
renameSync(out + '.tmp', out);
