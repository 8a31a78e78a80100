#!/usr/bin/env node
// page_bench: the page's conversion in headless browsers against the native
// program on the same collection, side by side in one run, and the memory
// of all of each browser's processes while it converts.
//
//   node bench/page_bench.mjs [--page build/web/rcpcnv.html]
//        [--native build/bench/rcpcnv]
//        [--make-collection build/web/native/make_collection]
//        [--engines chromium,firefox,webkit] [--megabytes 100]
//        [--memory-megabytes 100,1000] [--runs 5]
//
// Each round times the native program (output and progress written to files
// in a temporary folder, as bench/run does) and then the page in each
// engine, in a browser of its own, from the file given to its picker until
// its result says what was converted, by the page's own clock (the time as
// the driver sees it, with its round trips, is printed beside it); the
// figures are the medians. The memory, for a
// collection of each size in --memory-megabytes, one conversion in a fresh
// browser per engine: the resident size (VmRSS) summed over every process
// the browser started, read from /proc every 50 ms, with the page open and
// idle, at its peak while converting, and a second after the result shows,
// while the page holds it for Save (for WebKit, with its driver and the X
// server that xvfb-run starts for it where there is no display). The
// browsers are driven as the page's tests drive them (tests/browser/
// harness.mjs); an engine whose driver or browser is missing is skipped,
// with the reason.
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, readdirSync, rmSync, statSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import {findEngine, kEngines, launchBrowser, openPage, pageFileUrl} from '../tests/browser/harness.mjs';

const source = resolve(fileURLToPath(import.meta.url), '../..');
const options = {
  page: join(source, 'build/web/rcpcnv.html'),
  native: join(source, 'build/bench/rcpcnv'),
  'make-collection': join(source, 'build/web/native/make_collection'),
  engines: 'chromium,firefox,webkit',
  megabytes: '100',
  'memory-megabytes': '100,1000',
  runs: '5',
};
const args = process.argv.slice(2);
for (let i = 0; i < args.length; i += 2) {
  const name = args[i].replace(/^--/, '');
  if (!(name in options) || args[i + 1] === undefined) {
    console.error(`page_bench: unknown option ${args[i]}`);
    process.exit(1);
  }
  options[name] = args[i + 1];
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mib = (bytes) => (bytes / 1048576).toFixed(1);

// Every process started from this one, the browsers' and their helpers'.
function descendants(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  for (let queue = [root]; queue.length > 0;) {
    for (const child of children.get(queue.shift()) ?? []) {
      found.push(child);
      queue.push(child);
    }
  }
  return found;
}

// The resident bytes of all of them together.
function treeResident() {
  let kib = 0;
  for (const pid of descendants(process.pid)) {
    try {
      const match = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (match) kib += Number(match[1]);
    } catch {
      // gone meanwhile
    }
  }
  return kib * 1024;
}

// The page's own time, from the file given to its picker until the result
// says what was converted, taken in the page, without the driver's round
// trips: the clock starts at the picker's change event and stops when the
// status line first says what was converted. Set once the page is open, as
// every engine's driver can.
function clockPage() {
  window.pageClock = {};
  document.addEventListener('change', (event) => {
    if (event.target.id === 'picker') window.pageClock.start = performance.now();
  }, true);
  const status = document.getElementById('status');
  new MutationObserver(() => {
    if (window.pageClock.end === undefined && / converted\.$/.test(status.textContent)) {
      window.pageClock.end = performance.now();
    }
  }).observe(status, {childList: true, characterData: true, subtree: true});
}
const pageSeconds = () => (window.pageClock.end - window.pageClock.start) / 1000;

// Results show when the page has one more result and works no longer.
function resultShown(count) {
  return document.querySelectorAll('#results > li').length >= count &&
    document.getElementById('working').hidden;
}
function firstSummary() {
  const item = document.querySelector('#results > li');
  return {summary: item.querySelector('.result-summary').textContent,
    refused: item.classList.contains('refused')};
}

// Each engine through the tests' harness: open the page in a fresh
// browser, give it a file, wait for its result, close.
function engine(name) {
  return {
    missing: () => findEngine(name).missing || null,
    async open(url) {
      const browser = await launchBrowser(name);
      try {
        const {page} = await openPage(browser, url);
        await page.evaluate(clockPage);
        return {
          seconds: () => page.evaluate(pageSeconds),
          give: (input) => page.setFiles('#picker', [input]),
          wait: () => page.waitFor(resultShown, 1, {timeout: 900000, interval: 50}),
          summary: () => page.evaluate(firstSummary),
          close: () => browser.close(),
        };
      } catch (error) {
        await browser.close();
        throw error;
      }
    },
  };
}
const engines = Object.fromEntries(kEngines.map((name) => [name, engine(name)]));

// One conversion in a fresh browser: its time from the file given until the
// result shows, and the memory of all the browser's processes.
async function runPage(engine, input) {
  const opened = await engine.open(pageFileUrl(options.page));
  try {
    await new Promise((done) => setTimeout(done, 1000));
    const idle = treeResident();
    let peak = idle;
    const timer = setInterval(() => {
      peak = Math.max(peak, treeResident());
    }, 50);
    const started = process.hrtime.bigint();
    await opened.give(input);
    await opened.wait();
    const driverSeconds = Number(process.hrtime.bigint() - started) / 1e9;
    const seconds = await opened.seconds();
    await new Promise((done) => setTimeout(done, 1000));
    clearInterval(timer);
    const held = treeResident();
    peak = Math.max(peak, held);
    const result = await opened.summary();
    if (result.refused) throw new Error(`the page refused ${input}: ${result.summary}`);
    return {seconds, driverSeconds, idle, peak, held, summary: result.summary};
  } finally {
    await opened.close();
  }
}

function timeNative(input, folder) {
  const started = process.hrtime.bigint();
  const run = spawnSync('sh', ['-c', 'exec "$0" "$1" "$2" >"$3" 2>/dev/null', options.native,
    input, join(folder, 'native.dkf'), join(folder, 'native.txt')]);
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  if (run.status !== 0) throw new Error(`the native program failed on ${input}`);
  return seconds;
}

const work = mkdtempSync(join(tmpdir(), 'rcpcnv-page-bench-'));
try {
  const chosen = [];
  for (const name of options.engines.split(',')) {
    if (!(name in engines)) throw new Error(`page_bench: no engine ${name}`);
    const why = await engines[name].missing();
    if (why) console.log(`${name}: skipped, ${why}`);
    else chosen.push(name);
  }
  const collection = (megabytes) => {
    const path = join(work, `collection-${megabytes}MB.txt`);
    const made = spawnSync(options['make-collection'], ['--megabytes', megabytes, '--seed', '1',
      '--output', path]);
    if (made.status !== 0) throw new Error(`make_collection failed: ${made.stderr}`);
    return path;
  };
  const large = collection(options.megabytes);
  const bytes = statSync(large).size;
  const times = {native: []};
  const driverTimes = {};
  for (const name of chosen) {
    times[name] = [];
    driverTimes[name] = [];
  }
  for (let round = 0; round < Number(options.runs); round++) {
    times.native.push(timeNative(large, work));
    for (const name of chosen) {
      const run = await runPage(engines[name], large);
      times[name].push(run.seconds);
      driverTimes[name].push(run.driverSeconds);
    }
  }
  const nativeSeconds = median(times.native);
  console.log(`collection: ${bytes} bytes (make_collection --megabytes ${options.megabytes} --seed 1)`);
  for (const [name, seconds] of Object.entries(times)) {
    const s = median(seconds);
    const driver = driverTimes[name] ?
      `; ${median(driverTimes[name]).toFixed(3)} s as the driver sees it` : '';
    console.log(`${name.padEnd(9)} ${s.toFixed(3)} s, ${(bytes / 1e6 / s).toFixed(0)} MB/s ` +
        `(median of ${seconds.length}), ${(nativeSeconds / s).toFixed(2)} of the native throughput${driver}`);
  }
  for (const megabytes of options['memory-megabytes'].split(',')) {
    if (chosen.length === 0) break;
    const path = megabytes === options.megabytes ? large : collection(megabytes);
    const size = statSync(path).size;
    for (const name of chosen) {
      const run = await runPage(engines[name], path);
      console.log(`memory, ${name}, ${size} bytes (${run.summary}, ${run.seconds.toFixed(2)} s): ` +
          `idle ${mib(run.idle)} MiB, peak ${mib(run.peak)} MiB, held ${mib(run.held)} MiB; ` +
          `growth at peak ${((run.peak - run.idle) / size).toFixed(2)} of the file, ` +
          `holding the result ${((run.held - run.idle) / size).toFixed(2)}`);
    }
    if (path !== large) rmSync(path);
  }
} finally {
  rmSync(work, {recursive: true, force: true});
}
