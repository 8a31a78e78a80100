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
    // As the user sees it: a Save button counts only where it shows.
    saveName: item.querySelector('.save').checkVisibility() ?
      item.querySelector('.save').dataset.name : null,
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

// Bytes as the page shows them, a line at a time: UTF-8, with a character
// cut at the line's end as U+FFFD, or else the DOS code page 437; control
// characters but tab and line feed, and the characters that turn the
// direction of text, as U+FFFD.
const kCodePage437 = [
  0xc7, 0xfc, 0xe9, 0xe2, 0xe4, 0xe0, 0xe5, 0xe7, 0xea, 0xeb, 0xe8, 0xef, 0xee, 0xec, 0xc4, 0xc5,
  0xc9, 0xe6, 0xc6, 0xf4, 0xf6, 0xf2, 0xfb, 0xf9, 0xff, 0xd6, 0xdc, 0xa2, 0xa3, 0xa5, 0x20a7, 0x192,
  0xe1, 0xed, 0xf3, 0xfa, 0xf1, 0xd1, 0xaa, 0xba, 0xbf, 0x2310, 0xac, 0xbd, 0xbc, 0xa1, 0xab, 0xbb,
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
  0x255d, 0x255c, 0x255b, 0x2510, 0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,
  0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
  0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
  0x3b1, 0xdf, 0x393, 0x3c0, 0x3a3, 0x3c3, 0xb5, 0x3c4, 0x3a6, 0x398, 0x3a9, 0x3b4, 0x221e, 0x3c6,
  0x3b5, 0x2229, 0x2261, 0xb1, 0x2265, 0x2264, 0x2320, 0x2321, 0xf7, 0x2248, 0xb0, 0x2219, 0xb7,
  0x221a, 0x207f, 0xb2, 0x25a0, 0xa0,
];
const strictUtf8 = new TextDecoder('utf-8', {fatal: true});
function utf8Or(bytes, otherwise) {
  try {
    return strictUtf8.decode(bytes);
  } catch {
    return otherwise;
  }
}
// A field cut to its capacity may end in part of a character, so a word
// (between blanks and line ends) may end so.
function shownWord(word) {
  const whole = utf8Or(word, null);
  if (whole !== null) return whole;
  for (let cut = 1; cut <= 3 && cut <= word.length; cut++) {
    const lead = word[word.length - cut];
    const wants = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    const head = utf8Or(word.subarray(0, word.length - cut), null);
    if (wants <= cut || head === null) continue;
    // The cut character, completed with the least bytes it may go on with,
    // must be one.
    const completed = [...word.subarray(word.length - cut)];
    while (completed.length < wants) {
      completed.push(completed.length > 1 ? 0x80 : lead === 0xe0 ? 0xa0 : lead === 0xf0 ? 0x90 : 0x80);
    }
    if (utf8Or(Uint8Array.from(completed), null) !== null) return head + '\uFFFD';
  }
  return null;
}
function shownLine(bytes) {
  const words = [];
  let start = 0;
  for (let i = 0; i <= bytes.length; i++) {
    if (i < bytes.length && bytes[i] !== 0x20 && bytes[i] !== 0x0d) continue;
    const word = shownWord(bytes.subarray(start, i));
    if (word === null) {
      return String.fromCodePoint(...Array.from(bytes, (b) => (b < 0x80 ? b : kCodePage437[b - 0x80])));
    }
    words.push(word, i < bytes.length ? String.fromCharCode(bytes[i]) : '');
    start = i + 1;
  }
  return words.join('');
}
export function shown(bytes) {
  const lines = [];
  let start = 0;
  for (let end = bytes.indexOf(10); end >= 0; end = bytes.indexOf(10, start)) {
    lines.push(shownLine(bytes.subarray(start, end)));
    start = end + 1;
  }
  lines.push(shownLine(bytes.subarray(start)));
  return lines.join('\n').replace(
      /[\u0000-\u0008\u000B-\u001F\u007F-\u009F\u200E\u200F\u202A-\u202E\u2066-\u2069]/g, '\uFFFD');
}
