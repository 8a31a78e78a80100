// The page as a user drives it, in the engine that run.mjs names: every
// conversion against the native program's on the same file (the saved bytes,
// the conversion report, the recipe count and the warnings shown), the
// refusals, a hostile export, the requests it makes, Cancel, and the
// keyboard alone.
import assert from 'node:assert/strict';
import {copyFileSync, mkdirSync, mkdtempSync, readdirSync, rmSync, unlinkSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {spawnSync} from 'node:child_process';
import {after, before, describe, test} from 'node:test';

import {convertFiles, engineName, launchBrowser, openPage, pageFileUrl, progressFacts,
  readResults, runNative, saveFrom, servePage, setting, shown, skipPart,
  waitForResults} from './harness.mjs';

const pagePath = setting('RCPCNV_PAGE');
const native = setting('RCPCNV_NATIVE');
const makeCollection = setting('RCPCNV_MAKE_COLLECTION');
const source = setting('RCPCNV_SOURCE');
const screenshots = setting('RCPCNV_SCREENSHOTS');
// The page lists this many warnings; the report has them all.
const kWarningsListed = 500;

let browser;
let server;
let work;

before(async () => {
  browser = await launchBrowser();
  server = await servePage(pagePath);
  work = mkdtempSync(join(tmpdir(), 'rcpcnv-page-'));
  mkdirSync(screenshots, {recursive: true});
  const made = spawnSync(makeCollection, ['--adversarial', '--megabytes', '20', '--seed', '5',
    '--output', join(work, 'ADVERSARIAL.TXT')]);
  assert.equal(made.status, 0, String(made.stderr));
  const mixed = spawnSync(makeCollection, ['--recipes', '5000', '--seed', '7',
    '--output', join(work, 'MIXED.TXT')]);
  assert.equal(mixed.status, 0, String(mixed.stderr));
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, {recursive: true, force: true});
});

const where = {
  'from disk': () => pageFileUrl(pagePath),
  'over HTTP': () => server.url,
};

// Only the page itself, the worker's own Blob and the page's inline icon: no
// server, font or CDN. A driver that sees no requests (WebKit's) leaves
// this to the server's record and the page's policy.
function assertOnlyThePage(requests, url) {
  if (requests === null) return;
  const others = requests.filter((request) => request !== url && !request.startsWith('blob:') &&
    !request.startsWith('data:'));
  assert.deepEqual(others, [], 'requests other than the page');
  // Chromium's driver reports the page's own load too: proof that it sees
  // the requests at all.
  if (engineName() === 'chromium') assert.ok(requests.includes(url));
}

// Checks result `index` against the native program's run on `input`.
async function assertAsNative(page, result, index, input, titles) {
  const run = runNative(native, input, titles);
  const label = `${input}${titles ? ' with /t' : ''}`;
  if (run.status === 1) {
    assert.ok(result.refused, label);
    assert.match(result.summary, /not a text export of the MKC recipe program/, label);
    assert.match(result.advice, /"File Maintenance", then "Create Text File"/, label);
    assert.equal(result.saveName, null, label);
    return;
  }
  assert.equal(run.status, 0, label);
  assert.ok(!result.refused, label);
  const saved = await saveFrom(page, index, '.save');
  assert.ok(saved.bytes.equals(run.output), `${label}: saved bytes`);
  const report = await saveFrom(page, index, '.save-report');
  assert.ok(report.bytes.equals(run.progress), `${label}: report bytes`);
  const facts = progressFacts(run.progress);
  if (run.output.length === 0 && facts.recipes === 0) {
    assert.match(result.summary, /empty/, label);
  } else {
    assert.equal(result.summary,
        `${facts.recipes} ${facts.recipes === 1 ? 'recipe' : 'recipes'} converted.`, label);
  }
  assert.deepEqual(result.warnings, facts.warnings.slice(0, kWarningsListed), label);
  if (facts.warnings.length > 0) {
    assert.ok(result.warningsHeading.startsWith(`${facts.warnings.length} warning`), label);
  }
}

for (const [mode, url] of Object.entries(where)) {
  test(`${mode}: the golden cases, the fuzzer's seeds, a 5,000-recipe collection and a 20 MB adversarial one convert as the native program converts them, with and without the option`, async () => {
    const inputs = [
      ...readdirSync(join(source, 'tests', 'golden')).filter((name) => name.endsWith('.txt')).sort()
          .map((name) => join(source, 'tests', 'golden', name)),
      ...readdirSync(join(source, 'fuzz', 'corpus')).sort().map((name) => join(source, 'fuzz', 'corpus', name)),
      join(work, 'MIXED.TXT'),
      join(work, 'ADVERSARIAL.TXT'),
    ];
    const opened = await openPage(browser, url());
    try {
      // Several files at once, then the same again with the option: the
      // second batch runs after the first on the same page.
      let index = 0;
      for (const titles of [false, true]) {
        const results = await convertFiles(opened.page, inputs, {titles});
        assert.equal(results.length, inputs.length);
        for (let i = 0; i < inputs.length; i++, index++) {
          await assertAsNative(opened.page, results[i], index, inputs[i], titles);
        }
      }
      assertOnlyThePage(opened.requests, url());
      assert.deepEqual(await opened.page.refreshProblems(), []);
      if (mode === 'over HTTP') assert.deepEqual(server.requests.filter((r) => r !== '/rcpcnv.html'), []);
    } finally {
      await opened.context.close();
    }
  });
}

describe('one page over HTTP', () => {
  let opened;
  before(async () => {
    opened = await openPage(browser, server.url);
  });
  after(async () => opened.context.close());

  test('the empty page', async () => {
    await opened.page.screenshot(join(screenshots, 'empty.png'), {fullPage: true});
    const text = await opened.page.text('header');
    assert.match(text, /your recipes never leave it/);
  });

  test('the saved file is named after the export', async () => {
    const cases = [['SOUTHERN.TXT', 'SOUTHERN.DKF'], ['soups.txt', 'soups.dkf'],
      ['Family Recipes', 'Family Recipes.DKF'], ['crème.brûlée.Txt', 'crème.brûlée.DKF']];
    for (const [name, saved] of cases) {
      copyFileSync(join(source, 'tests', 'golden', 'family.txt'), join(work, name));
    }
    const results = await convertFiles(opened.page, cases.map(([name]) => join(work, name)));
    assert.deepEqual(results.map((result) => result.saveName), cases.map(([, saved]) => saved));
    await opened.page.click('#results > li:last-child .result-preview summary');
    await opened.page.screenshot(join(screenshots, 'converted-whole-page.png'), {fullPage: true});
    // The one in README: from the drop zone to the first result's warnings.
    await opened.page.setViewport(900, 760);
    await opened.page.scrollIntoView('#step-2');
    await opened.page.screenshot(join(screenshots, 'converted.png'));
    await opened.page.setViewport(1280, 720);
  });

  test('a file that is not an export is refused as the command line refuses it', async () => {
    writeFileSync(join(work, 'LETTER.TXT'), 'Dear Ann,\r\nthe soup recipe...\r\n');
    const [result] = await convertFiles(opened.page, [join(work, 'LETTER.TXT')]);
    assert.equal(runNative(native, join(work, 'LETTER.TXT'), false).status, 1);
    assert.ok(result.refused);
    assert.equal(result.summary, 'This is not a text export of the MKC recipe program.');
    assert.match(result.advice, /ERROR: File is not an MKC Text file\./);
    assert.match(result.advice, /"File Maintenance", then "Create Text File"/);
    assert.equal(result.saveName, null);
    await opened.page.scrollIntoView('#results > li:last-child');
    await opened.page.screenshot(join(screenshots, 'refused.png'));
  });

  test('an empty file gives an empty converted file, as on the command line', async () => {
    writeFileSync(join(work, 'EMPTY.TXT'), '');
    const run = runNative(native, join(work, 'EMPTY.TXT'), false);
    assert.equal(run.status, 0);
    const [result] = await convertFiles(opened.page, [join(work, 'EMPTY.TXT')]);
    assert.equal(result.summary, 'This file is empty: it holds no recipes.');
    assert.equal(result.saveName, 'EMPTY.DKF');
    const index = (await opened.page.count('#results > li')) - 1;
    assert.equal((await saveFrom(opened.page, index, '.save')).bytes.length, 0);
    assert.ok((await saveFrom(opened.page, index, '.save-report')).bytes.equals(run.progress));
  });

  test('a folder dropped is refused by its name', async () => {
    const before = await opened.page.count('#results > li');
    // What Chromium hands a drop of a folder: an entry that is a directory.
    await opened.page.evaluate(() => {
      const event = new Event('drop', {bubbles: true, cancelable: true});
      Object.defineProperty(event, 'dataTransfer', {value: {
        items: [{kind: 'file', getAsFile: () => new File([], 'Recipes'),
          webkitGetAsEntry: () => ({isDirectory: true, name: 'Recipes'})}],
        files: [],
      }});
      document.getElementById('drop').dispatchEvent(event);
    });
    await waitForResults(opened.page, before + 1);
    const [result] = await readResults(opened.page, before);
    assert.equal(result.summary, 'Recipes is a folder, not a file.');
    assert.ok(result.refused);
  });

  test('a file that disappears before it is read is named with the reason', async () => {
    const make = spawnSync(makeCollection, ['--megabytes', '30', '--seed', '2', '--output', join(work, 'BIG.TXT')]);
    assert.equal(make.status, 0);
    copyFileSync(join(source, 'tests', 'golden', 'family.txt'), join(work, 'GONE.TXT'));
    const before = await opened.page.count('#results > li');
    await opened.page.setFiles('#picker', [join(work, 'BIG.TXT'), join(work, 'GONE.TXT')]);
    unlinkSync(join(work, 'GONE.TXT'));
    await waitForResults(opened.page, before + 2);
    const [, result] = await readResults(opened.page, before);
    assert.ok(result.refused);
    // Chromium reads a file deleted since it was chosen as no bytes at all;
    // WebKit refuses to read it.
    assert.match(result.summary, /^GONE\.TXT could not be read: (it is no longer there \(it was moved|it has changed or gone since you chose it \(it was moved|the computer did not let the page read it \(it may have been changed)/);
    assert.equal(result.saveName, null);
  });

  test('Cancel stops the conversion and leaves nothing to save; the next one works', async () => {
    // Large enough that the click comes long before its end in any engine.
    const made = spawnSync(makeCollection, ['--megabytes', '120', '--seed', '3', '--output', join(work, 'HUGE.TXT')]);
    assert.equal(made.status, 0);
    const before = await opened.page.count('#results > li');
    await opened.page.setFiles('#picker', [join(work, 'HUGE.TXT'), join(source, 'tests', 'golden', 'family.txt')]);
    await opened.page.waitFor(() => document.getElementById('working-text').textContent.includes('so far'));
    await opened.page.click('#cancel');
    await waitForResults(opened.page, before + 2);
    const results = await readResults(opened.page, before);
    assert.deepEqual(results.map((result) => [result.summary, result.saveName]),
        [['Cancelled.', null], ['Not converted: you pressed Cancel.', null]]);
    assert.equal(await opened.page.evaluate(() => document.getElementById('working').hidden), true);
    assert.deepEqual(opened.page.strayDownloads(), []);
    const [again] = await convertFiles(opened.page, [join(source, 'tests', 'golden', 'family.txt')]);
    await assertAsNative(opened.page, again, before + 2, join(source, 'tests', 'golden', 'family.txt'), false);
  });

  test('a hostile export runs nothing and shows every byte as text', async () => {
    const record = (title) => `"${title}","","Soups","","","","","","","","","","Boil.","","4",` +
        '"1 box noodles"' + ',""'.repeat(34) + '\r\n';
    const titles = ['<img src=x onerror=alert(1)>', '</textarea><script>alert(2)</script>',
      'Esc \x1b[2J bell \x07 del \x7f', 'bad \xff\xfe utf-8 \xc2\x85 next line'];
    const bytes = Buffer.concat(titles.map((title) => Buffer.from(record(title), 'latin1')));
    // The UTF-8 C1 character U+0085 is put in as its two bytes.
    writeFileSync(join(work, 'HOSTILE.TXT'), bytes);
    const [result] = await convertFiles(opened.page, [join(work, 'HOSTILE.TXT')]);
    const run = runNative(native, join(work, 'HOSTILE.TXT'), false);
    assert.equal(run.status, 0);
    const index = (await opened.page.count('#results > li')) - 1;
    await assertAsNative(opened.page, result, index, join(work, 'HOSTILE.TXT'), false);
    assert.equal(result.warnings.length, 4);
    assert.ok(result.warnings[0].startsWith('Recipe 1, <img src=x onerror=alert(1)>: Invalid unit'));
    assert.ok(result.warnings[1].startsWith('Recipe 2, </textarea><script>alert(2)</script>: '));
    assert.ok(result.warnings[2].startsWith('Recipe 3, Esc \uFFFD[2J bell \uFFFD del \uFFFD: '));
    // Not UTF-8, so shown as the DOS code page it most likely is.
    assert.ok(result.warnings[3].startsWith('Recipe 4, bad \u00A0\u25A0 utf-8 \u252C\u00E0 next line: '));
    assert.equal(shown(Buffer.from('\xc2\x85', 'latin1')), '\uFFFD');
    assert.ok(result.preview.includes('Title: <img src=x onerror=alert(1)>\n'));
    assert.ok(result.preview.includes('Title: </textarea><script>alert(2)</script>\n'));
    const markup = await opened.page.evaluate(() => ({
      images: document.querySelectorAll('#results img').length,
      scripts: document.querySelectorAll('#results script').length,
    }));
    assert.deepEqual(markup, {images: 0, scripts: 0});
    assert.deepEqual(opened.dialogs, []);
    assert.deepEqual(await opened.page.refreshProblems(), []);
  });

  test('the page\'s policy forbids any connection, from the page and from a worker', async () => {
    const policy = await opened.page.attribute('meta[http-equiv="Content-Security-Policy"]', 'content');
    assert.match(policy, /default-src 'none'/);
    assert.match(policy, /connect-src 'none'/);
    const target = server.url.replace('rcpcnv.html', 'leak');
    const attempts = await opened.page.evaluate(async (address) => {
      const outcome = {};
      outcome.fetch = await fetch(address).then(() => 'sent', () => 'refused');
      outcome.image = await new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve('sent');
        image.onerror = () => resolve('refused');
        image.src = address + '-image';
      });
      const worker = new Worker(URL.createObjectURL(new Blob(
          [`fetch(${JSON.stringify(address + '-worker')}).then(() => postMessage('sent'), () => postMessage('refused'))`],
          {type: 'text/javascript'})));
      outcome.worker = await new Promise((resolve) => {
        worker.onmessage = (event) => resolve(event.data);
      });
      return outcome;
    }, target);
    assert.deepEqual(attempts, {fetch: 'refused', image: 'refused', worker: 'refused'});
    assert.deepEqual(server.requests.filter((request) => request !== '/rcpcnv.html'), []);
    assertOnlyThePage(opened.requests && opened.requests.filter((request) => !request.startsWith(target)), server.url);
  });
});

// In a browser of its own: after the many downloads of the tests before
// it, the shared browser no longer opens a file picker for a key press.
// Only playwright answers a file picker that a key opens.
test('the keyboard alone: option, file picker, and Save', async (t) => {
  if (engineName() !== 'chromium') {
    const reason = 'the keyboard alone: only Chromium\'s driver answers a file picker opened by a key';
    skipPart(reason);
    t.skip(reason);
    return;
  }
  const own = await launchBrowser();
  const opened = await openPage(own, pageFileUrl(pagePath));
  try {
    const page = opened.page.native;
    // Playwright takes the page's file pickers only once a listener has
    // asked it to, which takes a round trip to the browser: asked now, it
    // holds before the key that opens one, however loaded the machine.
    page.on('filechooser', () => {});
    await page.bringToFront();
    // The link to the command line's section first, then the option.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('href')), '#command-line');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'titles');
    await page.keyboard.press('Space');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'drop');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.keyboard.press('Enter')]);
    assert.ok(chooser.isMultiple());
    await chooser.setFiles(join(source, 'tests', 'golden', 'family.txt'));
    await waitForResults(opened.page, 1);
    // On to the Save button, by the keyboard.
    let focused = '';
    for (let i = 0; i < 10 && focused !== 'save'; i++) {
      await page.keyboard.press('Tab');
      focused = await page.evaluate(() => document.activeElement.className.split(' ')[0]);
    }
    assert.equal(focused, 'save');
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    const {readFileSync} = await import('node:fs');
    const saved = readFileSync(await download.path());
    assert.ok(saved.equals(runNative(native, join(source, 'tests', 'golden', 'family.txt'), true).output));
  } finally {
    await opened.context.close();
    await own.close();
  }
});
