// The page's modules as one script, so that the browser fetches one file where it fetched 22,
// each behind the one before on its few connections to the server:
//
//   node web/bundle.mjs OUT ENTRY...
//
// Each module becomes a function run once, in the order the browser runs them (every import
// before the module that imports it, the entries in turn), that gives its exports to the modules
// after it. That is the modules' own meaning while no two import each other round a circle and
// no export is a variable that takes a new value (export let): either, and any form of import or
// export but `import { a, b as c } from './m.js'` and `export function|async function|const|class`,
// stops the build with the module's name rather than make a page that works otherwise.
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';

const [out, ...entries] = process.argv.slice(2);
if (!out || entries.length === 0) {
  console.error('usage: node web/bundle.mjs OUT ENTRY...');
  process.exit(2);
}
const base = dirname(resolve(entries[entries.length - 1]));

const IMPORT = /^import \{([^}]*)\} from '(\.{1,2}\/[^']+)';[ \t]*\n/gm;
const EXPORT = /^export (?:async function|function|const|class) ([A-Za-z_$][\w$]*)/gm;

function refuse(file, why) {
  console.error(`bundle: ${relative(base, file)}: ${why}`);
  process.exit(1);
}

const modules = new Map(); // path -> { name, deps, body, exports }
const order = [];
const visiting = new Set();

const nameOf = (file) => '$' + relative(base, file).replace(/[^\w$]/g, '_');

function visit(file) {
  if (modules.has(file)) return;
  if (visiting.has(file)) refuse(file, 'imported round a circle');
  visiting.add(file);
  let source;
  try {
    source = readFileSync(file, 'utf8');
  } catch (e) {
    refuse(file, e.message);
  }
  const deps = [];
  let body = source.replace(IMPORT, (_, names, from) => {
    const dep = join(dirname(file), from);
    deps.push(dep);
    const binds = names
      .split(',')
      .map((n) => n.trim())
      .filter((n) => n !== '')
      .map((n) => {
        const m = /^([A-Za-z_$][\w$]*)(?:\s+as\s+([A-Za-z_$][\w$]*))?$/.exec(n);
        if (!m) refuse(file, `an import it cannot read: ${n}`);
        return m[2] ? `${m[1]}: ${m[2]}` : m[1];
      });
    return `const { ${binds.join(', ')} } = ${nameOf(dep)};\n`;
  });
  const exports = [...body.matchAll(EXPORT)].map((m) => m[1]);
  body = body.replace(EXPORT, (whole) => whole.slice('export '.length));
  const code = body.replace(/\/\*[\s\S]*?\*\/|\/\/.*$/gm, ''); // what the words may stand in
  const left = /^\s*(import|export)\b.*$|\bimport\s*\(|\bimport\.meta\b/m.exec(code);
  if (left) refuse(file, `a form of import or export it does not take: ${left[0].trim()}`);
  for (const dep of deps) visit(dep);
  visiting.delete(file);
  modules.set(file, { name: nameOf(file), body, exports });
  order.push(file);
}

for (const entry of entries) visit(resolve(entry));

// The page runs nearly all of its script at its start: V8 compiles every function as it parses
// the script beside the download, where it compiled each on the page's own thread at its first
// call, on the way to the first screen (the comment heads the file to count).
let text = '//# allFunctionsCalledOnLoad\n// made by web/bundle.mjs from ' + order.map((f) => relative(base, f)).join(', ') + '\n';
for (const file of order) {
  const { name, body, exports } = modules.get(file);
  text += `// ${relative(base, file)}\nconst ${name} = (() => {\n${body}\nreturn { ${exports.join(', ')} };\n})();\n`;
}
writeFileSync(out + '.tmp', text);
renameSync(out + '.tmp', out);
