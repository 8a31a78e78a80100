// Runs every *_test.mjs beside this file in one engine, each under node's
// own test runner:
//   node run.mjs ENGINE
// An engine that this machine lacks is skipped with the reason, in the form
// that cmake/report_skips.cmake lists at the end of ctest's run (status 77,
// which ctest takes as a skip); so is each part of a test that the engine
// cannot run (harness.mjs, skipPart).
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, readdirSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {findEngine, kEngines} from './harness.mjs';

const kSkipped = 77;

const engine = process.argv[2];
if (!kEngines.includes(engine)) {
  console.error(`usage: node run.mjs ENGINE, with ENGINE one of ${kEngines.join(', ')}`);
  process.exit(2);
}
const found = findEngine(engine);
if (found.missing) {
  console.log(`run.mjs: Skipped\n${found.missing}\n[  SKIPPED ] page_in_${engine}`);
  process.exit(kSkipped);
}

const here = dirname(fileURLToPath(import.meta.url));
const tests = readdirSync(here).filter((name) => name.endsWith('_test.mjs')).sort()
    .map((name) => join(here, name));
if (tests.length === 0) {
  console.error(`run.mjs: no *_test.mjs in ${here}`);
  process.exit(1);
}
const scratch = mkdtempSync(join(tmpdir(), 'rcpcnv-skips-'));
const skips = join(scratch, 'skips');
let status = 0;
try {
  // One file after the other: each starts browsers of its own, and files
  // run side by side would time each other out on a loaded machine.
  for (const test of tests) {
    const run = spawnSync(process.execPath, ['--test', test], {
      stdio: 'inherit',
      env: {...process.env, RCPCNV_ENGINE: engine, RCPCNV_PART_SKIPS: skips},
    });
    if (run.error) throw run.error;
    if (run.status !== 0) status = 1;
  }
  let parts = '';
  try {
    parts = readFileSync(skips, 'utf8');
  } catch (error) {
    if (error.code !== 'ENOENT') throw error;
  }
  for (const reason of parts.split('\n').filter(Boolean)) console.log(`[ SKIPPED  ] ${reason}`);
} finally {
  rmSync(scratch, {recursive: true, force: true});
}
process.exit(status);
