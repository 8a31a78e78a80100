// What the page's tests and its benchmark share: Chromium started as
// Debian ships it, the page opened from disk or from a server on loopback
// with every request it makes recorded, files given to it through its file
// picker, and the native program's run on the same file.
import {spawnSync} from 'node:child_process';
import {accessSync, constants, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {delimiter, join} from 'node:path';
import {pathToFileURL} from 'node:url';

import {chromium} from 'playwright-core';

// The browser: RCPCNV_CHROMIUM, or chromium found on PATH. Never one that
// a tool downloads.
export function chromiumPath() {
  if (process.env.RCPCNV_CHROMIUM) return process.env.RCPCNV_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      try {
        accessSync(join(folder, name), constants.X_OK);
        return join(folder, name);
      } catch {
        // not in this folder
      }
    }
  }
  throw new Error('no chromium on PATH (Debian package chromium), nor RCPCNV_CHROMIUM');
}

// Headless, without the background connections a closed network refuses,
// in a fresh profile (playwright-core makes one per launch).
export function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update',
      '--disable-sync'],
  });
}

// A server on loopback that serves the page at /rcpcnv.html and nothing
// else; every request it gets is in `requests`.
export async function servePage(pagePath) {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    if (request.url === '/rcpcnv.html') {
      response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
      response.end(readFileSync(pagePath));
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/rcpcnv.html`;
  return {url, requests, close: () => new Promise((resolve) => server.close(resolve))};
}

export function pageFileUrl(pagePath) {
  return pathToFileURL(pagePath).href;
}

// Opens the page in a new context; `requests` records every request the
// page and its workers make, `problems` every script error and refused
// policy, `dialogs` every alert.
export async function openPage(browser, url) {
  const context = await browser.newContext({acceptDownloads: true});
  const page = await context.newPage();
  const requests = [];
  const problems = [];
  const dialogs = [];
  context.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.message());
    dialog.dismiss();
  });
  await page.goto(url);
  return {context, page, requests, problems, dialogs};
}

// Gives the page `paths` through its file picker and waits until each has
// its result; returns the results' texts.
export async function convertFiles(page, paths, {titles = false, timeout = 120000} = {}) {
  const before = await page.locator('#results > li').count();
  await page.locator('#titles').setChecked(titles);
  await page.locator('#picker').setInputFiles(paths);
  await waitForResults(page, before + paths.length, timeout);
  return readResults(page, before);
}

export async function waitForResults(page, count, timeout = 120000) {
  await page.waitForFunction(
      (n) => document.querySelectorAll('#results > li').length >= n &&
        !document.getElementById('working').checkVisibility(),
      count, {timeout, polling: 50});
}

export function readResults(page, from = 0) {
  return page.evaluate((first) => Array.from(
      document.querySelectorAll('#results > li')).slice(first).map((item) => ({
    name: item.querySelector('.result-name').textContent,
    summary: item.querySelector('.result-summary').textContent,
    advice: item.querySelector('.result-advice').textContent,
    refused: item.classList.contains('refused'),
    // As the user sees it: a Save link counts only where it shows.
    saveName: item.querySelector('.save').checkVisibility() ?
      item.querySelector('.save').download : null,
    warningsHeading: item.querySelector('.warnings-heading').textContent,
    warnings: Array.from(item.querySelectorAll('.warnings > li'), (li) => li.textContent),
    preview: item.querySelector('.preview').textContent,
  })), from);
}

// Saves through the link `selector` of result `index`; returns the file's
// name and bytes.
// Chromium stops a page's downloads that come faster than a few a second,
// as a guard against pages that flood the user with files.
let lastDownload = 0;
const kDownloadSpacing = 400;

export async function saveFrom(page, index, selector) {
  const wait = lastDownload + kDownloadSpacing - Date.now();
  if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
  lastDownload = Date.now();
  const link = page.locator('#results > li').nth(index).locator(selector);
  const [download] = await Promise.all([
    page.waitForEvent('download', {timeout: 60000}),
    link.click({timeout: 60000}),
  ]).catch((error) => {
    throw new Error(`no download from ${selector} of result ${index}: ${error.message}`);
  });
  const path = await download.path();
  const saved = {name: download.suggestedFilename(), bytes: readFileSync(path)};
  await download.delete();
  return saved;
}

// The native program on `input` in a scratch folder: its status, output
// bytes (null when it left none) and progress stream.
export function runNative(program, input, titles) {
  const folder = mkdtempSync(join(tmpdir(), 'rcpcnv-native-'));
  try {
    const args = [input, join(folder, 'out.dkf')];
    if (titles) args.push('/t');
    const run = spawnSync(program, args, {maxBuffer: 1 << 30});
    let output = null;
    try {
      output = readFileSync(join(folder, 'out.dkf'));
    } catch {
      // none left
    }
    return {status: run.status, output, progress: run.stdout};
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// The recipe count and the unit warnings of a progress stream, as the page
// shows them: "Recipe N, TITLE: Invalid unit ..." and the line under it.
export function progressFacts(progress) {
  const lines = [];
  let start = 0;
  for (let end = progress.indexOf('\r\n'); end >= 0; end = progress.indexOf('\r\n', start)) {
    lines.push(shown(progress.subarray(start, end)));
    start = end + 2;
  }
  let recipes = 0;
  let title = '';
  const warnings = [];
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const match = /^([0-9]+)-/.exec(line);
    if (match) {
      recipes = Number(match[1]);
      title = line.slice(match[0].length);
    } else if (line.startsWith(' Invalid unit (')) {
      warnings.push(`Recipe ${recipes}, ${title}: ${line.trim()}${lines[i + 1]}`);
      i++;
    }
  }
  return {recipes, warnings};
}

// Bytes as the page shows them: invalid UTF-8 and control characters but
// tab and line feed as U+FFFD.
export function shown(bytes) {
  return new TextDecoder().decode(bytes).replace(
      /[\u0000-\u0008\u000B-\u001F\u007F-\u009F]/g, '\uFFFD');
}
