#!/usr/bin/env node
// page_bench: the page's conversion in headless Chromium against the native
// program on the same collection, in one run, and the memory the page's
// renderer process (the page and its worker) and the browser process
// reached, for a small and a large collection.
//
//   node bench/page_bench.mjs [--page build/web/rcpcnv.html]
//        [--native build/web/native/rcpcnv]
//        [--make-collection build/web/native/make_collection]
//        [--megabytes 100] [--memory-megabytes 1,10,30,100] [--runs 5]
//
// Each round times the native program (output and progress written to files
// in a temporary folder, as bench/run does) and then the page, from the
// file given to its picker until its result shows, in a browser of its own;
// the figures are the medians. The memory, for collections of each size in
// --memory-megabytes, one conversion each in a fresh browser: the worker's
// peak (its JavaScript heap and its ArrayBuffers, sampled every 20 ms
// through the DevTools protocol), and each process's peak resident size
// (VmHWM). Needs `npm ci` and
// the web preset's build (README, For developers).
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchBrowser, openPage, pageFileUrl, readResults, waitForResults} from '../tests/browser/harness.mjs';

const source = resolve(fileURLToPath(import.meta.url), '../..');
const options = {
  page: join(source, 'build/web/rcpcnv.html'),
  native: join(source, 'build/web/native/rcpcnv'),
  'make-collection': join(source, 'build/web/native/make_collection'),
  megabytes: '100',
  'memory-megabytes': '1,10,30,100',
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
const mib = (kib) => (kib / 1024).toFixed(1);

function peakKib(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmHWM:\s+(\d+)/.exec(status)[1]);
}

function timeNative(input, folder) {
  const started = process.hrtime.bigint();
  const run = spawnSync('sh', ['-c', 'exec "$0" "$1" "$2" >"$3" 2>/dev/null', options.native,
    input, join(folder, 'native.dkf'), join(folder, 'native.txt')]);
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  if (run.status !== 0) throw new Error(`the native program failed on ${input}`);
  return seconds;
}

// Samples the memory of the page's worker while it runs, through the
// browser's DevTools protocol: the worker's JavaScript heap and the bytes of
// its ArrayBuffers (the module's memory, the file's chunks, the buffers of
// output and progress). Returns a function that stops it and gives the
// peak of their sum, in bytes, and the number of samples.
async function sampleWorker(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const answers = new Map();
  let nextId = 1;
  let session = null;
  cdp.on('Target.receivedMessageFromTarget', (event) => {
    const message = JSON.parse(event.message);
    answers.get(message.id)?.(message);
    answers.delete(message.id);
  });
  cdp.on('Target.targetCreated', async (event) => {
    if (event.targetInfo.type !== 'worker') return;
    ({sessionId: session} = await cdp.send('Target.attachToTarget',
        {targetId: event.targetInfo.targetId, flatten: false}));
  });
  await cdp.send('Target.setDiscoverTargets', {discover: true});
  const ask = (method) => new Promise((resolve) => {
    const id = nextId++;
    answers.set(id, resolve);
    cdp.send('Target.sendMessageToTarget', {sessionId: session, message: JSON.stringify({id, method})})
        .catch(() => resolve(null));
    setTimeout(() => resolve(null), 1000);
  });
  let peak = 0;
  let samples = 0;
  const timer = setInterval(async () => {
    if (!session) return;
    const answer = await ask('Runtime.getHeapUsage');
    if (!answer?.result) return;
    samples++;
    peak = Math.max(peak, answer.result.totalSize + (answer.result.backingStorageSize ?? 0));
  }, 20);
  return () => {
    clearInterval(timer);
    return {peak, samples};
  };
}

// One conversion in a fresh browser: its time, and the peak memory of the
// worker, of the renderer that ran the page and its worker, and of the
// browser process.
async function runPage(input) {
  const browser = await launchBrowser();
  try {
    const stopSampling = await sampleWorker(browser);
    const opened = await openPage(browser, pageFileUrl(options.page));
    // Timed from the file given to the page until its result shows.
    await opened.page.locator('#titles').setChecked(false);
    const started = process.hrtime.bigint();
    await opened.page.locator('#picker').setInputFiles([input]);
    await waitForResults(opened.page, 1, 600000);
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    const worker = stopSampling();
    const [result] = await readResults(opened.page);
    if (result.refused) throw new Error(`the page refused ${input}: ${result.summary}`);
    const cdp = await browser.newBrowserCDPSession();
    const {processInfo} = await cdp.send('SystemInfo.getProcessInfo');
    const peak = {renderer: 0, browser: 0};
    for (const info of processInfo) {
      if (info.type === 'renderer') peak.renderer = Math.max(peak.renderer, peakKib(info.id));
      if (info.type === 'browser') peak.browser = peakKib(info.id);
    }
    return {seconds, peak, worker, summary: result.summary};
  } finally {
    await browser.close();
  }
}

const work = mkdtempSync(join(tmpdir(), 'rcpcnv-page-bench-'));
try {
  const collection = (megabytes) => {
    const path = join(work, `collection-${megabytes}MB.txt`);
    const made = spawnSync(options['make-collection'], ['--megabytes', megabytes, '--seed', '1',
      '--output', path]);
    if (made.status !== 0) throw new Error(`make_collection failed: ${made.stderr}`);
    return path;
  };
  const large = collection(options.megabytes);
  const bytes = statSync(large).size;
  const native = [];
  const page = [];
  for (let round = 0; round < Number(options.runs); round++) {
    native.push(timeNative(large, work));
    page.push((await runPage(large)).seconds);
  }
  const nativeSeconds = median(native);
  const pageSeconds = median(page);
  console.log(`collection: ${bytes} bytes (make_collection --megabytes ${options.megabytes} --seed 1)`);
  console.log(`native:  ${nativeSeconds.toFixed(3)} s, ${(bytes / 1e6 / nativeSeconds).toFixed(0)} MB/s (median of ${native.length})`);
  console.log(`page:    ${pageSeconds.toFixed(3)} s, ${(bytes / 1e6 / pageSeconds).toFixed(0)} MB/s (median of ${page.length})`);
  console.log(`ratio:   the page has ${(nativeSeconds / pageSeconds).toFixed(2)} of the native throughput`);
  for (const megabytes of options['memory-megabytes'].split(',')) {
    const path = megabytes === options.megabytes ? large : collection(megabytes);
    const run = await runPage(path);
    console.log(`memory, ${statSync(path).size} bytes (${run.summary}): ` +
        `worker peak ${mib(run.worker.peak / 1024)} MiB (${run.worker.samples} samples), ` +
        `renderer (page and worker) peak ${mib(run.peak.renderer)} MiB, ` +
        `browser process peak ${mib(run.peak.browser)} MiB`);
  }
} finally {
  rmSync(work, {recursive: true, force: true});
}
