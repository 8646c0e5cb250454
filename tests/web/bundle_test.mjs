// web/bundle.mjs: the one script runs as the modules do (the same steps in the same order, the
// same values under their own and other names), and a form it cannot make mean the same stops
// it with the module's name.   node tests/web/bundle_test.mjs SOURCE_DIR
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [sourceDir] = process.argv.slice(2);
if (!sourceDir) {
  console.error('usage: node tests/web/bundle_test.mjs SOURCE_DIR');
  process.exit(2);
}
let failed = 0;
function check(ok, what) {
  if (!ok) {
    failed++;
    console.error('FAILED: ' + what);
  }
}

const work = mkdtempSync(join(tmpdir(), 'travekon-bundle-'));
function modules(name, files) {
  const dir = join(work, name);
  mkdirSync(join(dir, 'page'), { recursive: true });
  for (const [file, text] of Object.entries(files)) writeFileSync(join(dir, file), text);
  return dir;
}
const bundle = (dir, ...entries) =>
  spawnSync(process.execPath, [join(sourceDir, 'web/bundle.mjs'), join(dir, 'out.mjs'), ...entries.map((e) => join(dir, e))], {
    encoding: 'utf8',
  });

// Two entries sharing a module, one imported under another name, a function used before its
// line, a value made once: each step logged.
const dir = modules('runs', {
  'page/a.mjs': "globalThis.steps.push('a');\nexport const made = { n: 1 };\nexport function twice(x) {\n  return 2 * x;\n}\n",
  'page/b.mjs':
    "import { made, twice as double } from './a.mjs';\nglobalThis.steps.push('b ' + double(made.n));\n" +
    "made.n = 5;\nexport async function later() {\n  return made.n;\n}\n",
  'first.mjs': "import { made } from './page/a.mjs';\nglobalThis.steps.push('first ' + made.n);\n",
  'main.mjs':
    "import { later } from './page/b.mjs';\nimport {\n  made,\n  twice,\n} from './page/a.mjs';\n" +
    "globalThis.steps.push('main ' + twice(made.n) + ' ' + early());\nfunction early() {\n  return 'hoisted';\n}\n" +
    "globalThis.later = later;\n",
});
const made = bundle(dir, 'first.mjs', 'main.mjs');
check(made.status === 0, `a bundle of modules it takes: ${made.stderr}`);
async function run(entries) {
  globalThis.steps = [];
  try {
    for (const e of entries) await import(pathToFileURL(e).href + '?' + Math.random());
    return [...globalThis.steps, await globalThis.later()];
  } catch (e) {
    return [...globalThis.steps, 'stopped: ' + e.message];
  }
}
const asModules = await run([join(dir, 'first.mjs'), join(dir, 'main.mjs')]);
const asOne = await run([join(dir, 'out.mjs')]);
check(JSON.stringify(asOne) === JSON.stringify(asModules), `the one script ran ${JSON.stringify(asOne)}, the modules ${JSON.stringify(asModules)}`);

// what it refuses, with the module that has it
const refused = [
  { what: 'a circle of imports', files: { 'main.mjs': "import { b } from './b.mjs';\nexport const a = 1;\n", 'b.mjs': "import { a } from './main.mjs';\nexport const b = a;\n" }, names: 'main.mjs' },
  { what: 'an export that takes new values', files: { 'main.mjs': 'export let n = 1;\nn = 2;\n' }, names: 'export let' },
  { what: 'a default export', files: { 'main.mjs': 'export default 1;\n' }, names: 'export default' },
  { what: 'an import of all names', files: { 'main.mjs': "import * as b from './b.mjs';\n", 'b.mjs': 'export const b = 1;\n' }, names: 'import * as b' },
  { what: 'a list of exports', files: { 'main.mjs': 'const a = 1;\nexport { a };\n' }, names: 'export { a }' },
  { what: 'an import at run time', files: { 'main.mjs': "const b = await import('./b.mjs');\n", 'b.mjs': '' }, names: 'import' },
  { what: "the module's own address", files: { 'main.mjs': 'const here = import.meta.url;\n' }, names: 'import' },
  { what: 'a missing module', files: { 'main.mjs': "import { b } from './gone.mjs';\n" }, names: 'gone.mjs' },
];
for (const { what, files, names } of refused) {
  const d = modules(what.replace(/\W+/g, '-'), files);
  const r = bundle(d, 'main.mjs');
  check(r.status === 1 && r.stderr.includes(names), `${what}: ${r.status} "${r.stderr.trim()}"`);
}
// a word in a comment is no form of import
const commented = modules('comment', { 'main.mjs': '// import (the words alone)\n/* export let */\nexport const a = 1;\n' });
check(bundle(commented, 'main.mjs').status === 0, 'the words import and export in comments stopped it');

rmSync(work, { recursive: true, force: true });
if (failed > 0) {
  console.error(`${failed} checks failed`);
  process.exit(1);
}
console.log('bundle.mjs: the one script runs as its modules do');
