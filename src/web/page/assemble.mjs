// Puts the page together into one file:
//   node assemble.mjs PAGE_FOLDER CORE.wasm VERSION OUTPUT.html
// The style, the script, the worker's script and the module (as base64) go
// inside page.html, and its Content-Security-Policy allows exactly that
// style and script (by their SHA-256) and nothing from anywhere else.
import {createHash} from 'node:crypto';
import {readFileSync, renameSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

const [folder, wasmPath, version, outputPath] = process.argv.slice(2);
if (!outputPath) {
  console.error('usage: node assemble.mjs PAGE_FOLDER CORE.wasm VERSION OUTPUT.html');
  process.exit(1);
}
const read = (name) => readFileSync(join(folder, name), 'utf8');
const style = read('page.css');
// The list of changes (changes.js) is part of the page's one script.
const script = read('changes.js') + read('page.js');
const worker = read('worker.js');
const wasm = readFileSync(wasmPath).toString('base64');
for (const [name, text] of [['page.css', style], ['page.js', script], ['worker.js', worker]]) {
  if (/<\/(script|style)/i.test(text)) {
    console.error(`${name} holds a closing tag, which would end its element early`);
    process.exit(1);
  }
}
const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
// A worker made from a Blob takes this policy too: it may compile the
// module, and neither may connect anywhere.
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  'worker-src blob:',
  'img-src data:',
  "connect-src 'none'",
  "form-action 'none'",
  "base-uri 'none'",
].join('; ');
const fill = {CSP: policy, STYLE: style, SCRIPT: script, WORKER: worker, WASM: wasm, VERSION: version};
const template = read('page.html');
const page = template.replace(/\{\{([A-Z]+)\}\}/g, (whole, key) => {
  if (!(key in fill)) throw new Error(`page.html names an unknown part ${whole}`);
  return fill[key];
});
writeFileSync(outputPath + '.part', page);
renameSync(outputPath + '.part', outputPath);
