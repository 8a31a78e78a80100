// The page's result as a user meets it: scrolled into view and announced,
// saved by buttons, fitting a phone's width, every name and title shown as
// the characters it holds (direction controls as marks, a DOS-era export
// in its code page), drops taken anywhere, the title setting shown and
// offered again, the focus kept after Cancel, names the disk accepts, the
// browser's copies given back when a result goes, the module compiled once
// and a converter that stops part of the way through named as such.
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {spawnSync} from 'node:child_process';
import {after, before, describe, test} from 'node:test';

import {convertFiles, engineName, launchBrowser, openPage, pageFileUrl,
  readResults, runNative, saveFrom, setting, skipPart, waitForResults} from './harness.mjs';

const pagePath = setting('RCPCNV_PAGE');
const native = setting('RCPCNV_NATIVE');
const makeCollection = setting('RCPCNV_MAKE_COLLECTION');
const source = setting('RCPCNV_SOURCE');
const trappingCore = setting('RCPCNV_TRAPPING_CORE');
const family = join(source, 'tests', 'golden', 'family.txt');

let browser;
let work;

before(async () => {
  browser = await launchBrowser();
  work = mkdtempSync(join(tmpdir(), 'rcpcnv-page-view-'));
});

after(async () => {
  await browser?.close();
  if (work) rmSync(work, {recursive: true, force: true});
});

// One export record: the title, and an ingredient whose unit is refused,
// so that the title and the ingredient show in a warning too.
function record(title, ingredient = '1 box noodles') {
  return Buffer.concat([Buffer.from('"', 'latin1'), Buffer.from(title, 'latin1'),
    Buffer.from(`","","Soups","","","","","","","","","","Boil.","","4","`, 'latin1'),
    Buffer.from(ingredient, 'latin1'), Buffer.from('"' + ',""'.repeat(34) + '\r\n', 'latin1')]);
}

// The page in a session of its own, from disk, recording every address
// made and revoked for a Blob from the moment it is open (the address of
// the worker's script, made as the page opens, is not among them).
async function open({viewport = {width: 1280, height: 720}} = {}) {
  const opened = await openPage(browser, pageFileUrl(pagePath), {viewport});
  await opened.page.evaluate(() => {
    window.blobUrls = {made: [], revoked: []};
    const make = URL.createObjectURL;
    const revoke = URL.revokeObjectURL;
    URL.createObjectURL = (blob) => {
      const url = make(blob);
      window.blobUrls.made.push({url, size: blob.size});
      return url;
    };
    URL.revokeObjectURL = (url) => {
      window.blobUrls.revoked.push(url);
      revoke(url);
    };
  });
  return opened;
}

// Whether `selector` is shown: in the layout and not hidden.
const isShown = (page, selector) => page.evaluate((s) => {
  const element = document.querySelector(s);
  return element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
}, selector);
const texts = (page, selector) => page.evaluate(
    (s) => Array.from(document.querySelectorAll(s), (element) => element.textContent), selector);

describe('the result in view', () => {
  test('after a conversion below the fold, the result is scrolled into view and announced', async () => {
    const {context, page} = await open({viewport: {width: 900, height: 700}});
    try {
      const [result] = await convertFiles(page, [family]);
      const shown = await page.evaluate(() => {
        const box = document.querySelector('#results > li').getBoundingClientRect();
        const status = document.getElementById('status');
        return {top: box.top, bottom: box.bottom, height: innerHeight, scrolled: scrollY,
          live: status.getAttribute('aria-live'), status: status.textContent};
      });
      assert.ok(shown.scrolled > 0, 'the page scrolled');
      assert.ok(shown.top < shown.height && shown.bottom > 0, `result at ${shown.top}..${shown.bottom}`);
      assert.equal(shown.live, 'polite');
      assert.equal(shown.status, `family.txt: ${result.summary}`);
      assert.deepEqual(await page.evaluate(() => Array.from(
          document.querySelectorAll('#results > li:first-child :is(.save, .save-report)'),
          (button) => button.tagName)), ['BUTTON', 'BUTTON']);
    } finally {
      await context.close();
    }
  });

  test('long names and titles wrap: no sideways scrolling on a phone or zoomed to 200%', async (t) => {
    const longName = join(work, 'GRANDMAS_CHRISTMAS_COOKIES_1994_FROM_THE_OLD_COMPUTER.TXT');
    writeFileSync(longName, Buffer.concat([record('A'.repeat(60), '1 box ' + 'B'.repeat(40)),
      readFileSync(family)]));
    // 375 pixels, and a 640-pixel window at 200%.
    for (const width of [375, 320]) {
      const {context, page} = await open({viewport: {width, height: 700}});
      try {
        const actual = (await page.viewport()).width;
        if (actual > width) {
          const reason = `wrapping at ${width} px: the window is never narrower than ${actual} px`;
          skipPart(reason);
          t.diagnostic(reason);
          continue;
        }
        await convertFiles(page, [longName]);
        await page.click('.result-preview summary');
        const sizes = await page.evaluate(() => ({
          scroll: document.documentElement.scrollWidth,
          client: document.documentElement.clientWidth,
          saveRight: document.querySelector('.save').getBoundingClientRect().right,
        }));
        assert.ok(sizes.scroll <= sizes.client, `${width} px: page ${sizes.scroll} wide in ${sizes.client}`);
        assert.ok(sizes.saveRight <= sizes.client, `${width} px: Save ends at ${sizes.saveRight}`);
      } finally {
        await context.close();
      }
    }
  });

  test('direction controls and control bytes in names and titles show as marks', async () => {
    // U+202E turns the rest of its line around; the others start or end an
    // isolate or mark a direction.
    const steering = ['\u202E', '\u202A', '\u202B', '\u202C', '\u202D', '\u2066', '\u2067',
      '\u2068', '\u2069', '\u200E', '\u200F'];
    const title = Buffer.from(`Pie ${steering.join('')} end`, 'utf8').toString('latin1');
    const name = 'SOUTHERN\u202ELMTH.TXT';
    writeFileSync(join(work, name), record(title));
    const {context, page} = await open();
    try {
      const [result] = await convertFiles(page, [join(work, name)]);
      const marks = '\uFFFD'.repeat(steering.length);
      assert.equal(result.name, 'SOUTHERN\uFFFDLMTH.TXT');
      assert.equal(await page.text('.save'), 'Save SOUTHERN\uFFFDLMTH.DKF');
      assert.ok(result.warnings[0].startsWith(`Recipe 1, Pie ${marks} end: Invalid unit`), result.warnings[0]);
      assert.ok(result.preview.includes(`Title: Pie ${marks} end\n`));
      const status = await page.text('#status');
      assert.ok(!/[\u200E\u200F\u202A-\u202E\u2066-\u2069]/.test(status), status);
      // The file saved is the converted file, whatever its name.
      const saved = await saveFrom(page, 0, '.save');
      assert.ok(saved.bytes.equals(runNative(native, join(work, name), false).output));
    } finally {
      await context.close();
    }
  });

  test('a DOS-era export shows in its code page; a UTF-8 one as UTF-8; the saved bytes are the native ones', async () => {
    const cases = [
      // Code page 437: è 8A, û 96, é 82, ß E1.
      {name: 'DOS.TXT', title: 'Cr\x8Ame br\x96l\x82e', ingredient: '1 box Wei\xE1wurst',
        shown: 'Crème brûlée', line: 'Box weißwurst'},
      {name: 'UTF8.TXT', title: Buffer.from('Crème brûlée', 'utf8').toString('latin1'),
        ingredient: '1 box ' + Buffer.from('Weißwurst', 'utf8').toString('latin1'),
        shown: 'Crème brûlée', line: 'Box weißwurst'},
      // An ingredient text cut at 28 bytes inside its last character: UTF-8
      // still, the cut character a mark.
      {name: 'CUT.TXT', title: 'Soup', ingredient: '1 box ' + 'a'.repeat(23) +
        Buffer.from('üü', 'utf8').toString('latin1'), shown: 'Soup', line: 'a'.repeat(23) + '\uFFFD'},
    ];
    const {context, page} = await open();
    try {
      for (const [i, c] of cases.entries()) {
        writeFileSync(join(work, c.name), record(c.title, c.ingredient));
        const [result] = await convertFiles(page, [join(work, c.name)]);
        assert.ok(result.warnings[0].startsWith(`Recipe 1, ${c.shown}: Invalid unit`), `${c.name}: ${result.warnings[0]}`);
        assert.ok(result.warnings[0].includes(c.line), `${c.name}: ${result.warnings[0]}`);
        assert.ok(result.preview.includes(`Title: ${c.shown}\n`), `${c.name}: ${result.preview}`);
        const saved = await saveFrom(page, i, '.save');
        const run = runNative(native, join(work, c.name), false);
        assert.ok(saved.bytes.equals(run.output), `${c.name}: saved bytes`);
        assert.ok((await saveFrom(page, i, '.save-report')).bytes.equals(run.progress), `${c.name}: report`);
      }
    } finally {
      await context.close();
    }
  });

  test('a file dropped anywhere on the page is converted', async () => {
    const {context, page} = await open();
    try {
      const bytes = [...readFileSync(family)];
      for (const [i, target] of ['footer', 'h1', '#results'].entries()) {
        await page.evaluate(({target: selector, content}) => {
          const transfer = new DataTransfer();
          transfer.items.add(new File([Uint8Array.from(content)], 'DROPPED.TXT'));
          document.querySelector(selector).dispatchEvent(
              new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
        }, {target, content: bytes});
        await waitForResults(page, i + 1);
        const [result] = await readResults(page, i);
        assert.equal(result.saveName, 'DROPPED.DKF', target);
        assert.ok((await saveFrom(page, i, '.save')).bytes.equals(runNative(native, family, false).output), target);
      }
    } finally {
      await context.close();
    }
  });

  test('the result says how titles were set; a change offers to convert again, replacing it and its copies', async () => {
    const {context, page} = await open();
    try {
      const made = () => page.evaluate(() => window.blobUrls.made.map((m) => m.url));
      await convertFiles(page, [family], {titles: false});
      const setting = () => texts(page, '#results > li .result-setting');
      assert.deepEqual(await setting(), ['Titles kept as typed ("Capitalise titles" was not ticked).']);
      assert.equal(await isShown(page, '#titles-again'), false);
      await saveFrom(page, 0, '.save');
      await saveFrom(page, 0, '.save-report');
      const first = await made();
      assert.equal(first.length, 2);

      await page.setChecked('#titles', true);
      assert.equal(await page.text('#titles-again-text'),
          'One file was converted with titles kept as typed.');
      await page.click('#again');
      await page.waitFor(() => document.querySelector('#results .result-setting')
          .textContent.startsWith('Titles capitalised') &&
          document.getElementById('working').hidden);
      assert.deepEqual(await setting(), ['Titles capitalised ("Capitalise titles" was ticked).']);
      assert.equal(await isShown(page, '#titles-again'), false);
      const revoked = await page.evaluate(() => window.blobUrls.revoked);
      assert.deepEqual(revoked.sort(), [...first].sort(), 'the replaced result\'s addresses');
      const saved = await saveFrom(page, 0, '.save');
      assert.ok(saved.bytes.equals(runNative(native, family, true).output));

      // Unticked again, the offer names the setting the result had.
      await page.setChecked('#titles', false);
      assert.equal(await page.text('#titles-again-text'),
          'One file was converted with titles capitalised.');
      await page.setChecked('#titles', true);
      assert.equal(await isShown(page, '#titles-again'), false);

      // Cleared, every address made is given back.
      await page.click('#clear');
      const revokedAll = await page.evaluate(() => window.blobUrls.revoked);
      const madeAll = await made();
      assert.equal(madeAll.length, 3);
      assert.deepEqual([...revokedAll].sort(), madeAll.sort());
      assert.equal(await page.count('#results > li'), 0);
      assert.equal(await isShown(page, '#no-results'), true);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'drop');
    } finally {
      await context.close();
    }
  });

  test('Cancel by the keyboard leaves the focus on the page\'s controls, not at its top', async () => {
    const big = join(work, 'BIG.TXT');
    const made = spawnSync(makeCollection, ['--megabytes', '60', '--seed', '3', '--output', big]);
    assert.equal(made.status, 0);
    const {context, page} = await open();
    try {
      await page.setFiles('#picker', [big]);
      await page.waitFor(() => document.getElementById('working-text').textContent.includes('so far'));
      await page.focus('#cancel');
      await page.press('Enter');
      await waitForResults(page, 1);
      const [result] = await readResults(page);
      assert.equal(result.summary, 'Cancelled.');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'drop');
    } finally {
      await context.close();
      rmSync(big);
    }
  });

  test('the saved names keep within 255 bytes, cut between characters', async () => {
    const utf8 = (text) => Buffer.byteLength(text, 'utf8');
    // 249 to 255 bytes, with two-byte and four-byte characters where a cut
    // would fall.
    const names = [];
    for (let bytes = 249; bytes <= 255; bytes++) names.push('a'.repeat(bytes - 4) + '.TXT');
    names.push('é'.repeat(125) + 'a.txt', '🍰'.repeat(62) + 'ab.TXT', 'a'.repeat(250) + '.Txt');
    const {context, page} = await open();
    try {
      for (const name of names) writeFileSync(join(work, name), readFileSync(family));
      await convertFiles(page, names.map((name) => join(work, name)));
      const saved = await page.evaluate(() => Array.from(document.querySelectorAll('#results > li'), (item) =>
        [item.querySelector('.save').dataset.name, item.querySelector('.save-report').dataset.name]));
      for (const [i, name] of names.entries()) {
        const base = name.slice(0, name.lastIndexOf('.'));
        const lower = name.endsWith('.txt');
        for (const [kept, ending] of [[saved[i][0], lower ? '.dkf' : '.DKF'],
          [saved[i][1], lower ? '-report.txt' : '-report.TXT']]) {
          const label = `${utf8(name)}-byte name, ${ending}`;
          assert.ok(utf8(kept) <= 255, `${label}: ${utf8(kept)} bytes`);
          assert.ok(kept.endsWith(ending), label);
          const keptBase = kept.slice(0, kept.length - ending.length);
          assert.ok(base.startsWith(keptBase), label);
          assert.ok(!/[\uD800-\uDBFF]$/.test(keptBase), `${label}: half a character`);
          // Cut only as far as needed.
          assert.ok(keptBase === base || utf8(kept) > 255 - 4, `${label}: ${utf8(kept)} bytes`);
        }
      }
      const report = await saveFrom(page, 6, '.save-report');
      if (engineName() === 'firefox') {
        // Firefox shortens a long name further as it saves it, on its own,
        // keeping the extension.
        assert.ok(utf8(report.name) <= 255 && report.name.endsWith('.TXT'), report.name);
        assert.ok(report.name.startsWith(saved[6][1].slice(0, 200)), report.name);
      } else {
        assert.equal(report.name, saved[6][1]);
      }
    } finally {
      await context.close();
    }
  });
});

describe('the converter', () => {
  // Counts the module's compilations from now on, and what the page hands
  // each worker as its module; with `replacement` set (a compiled module,
  // in window.replacement), hands that over instead.
  const watchModules = (page) => page.evaluate(() => {
    window.compiled = 0;
    window.modulesPosted = [];
    const compile = WebAssembly.compile;
    WebAssembly.compile = (...args) => {
      window.compiled++;
      return compile(...args);
    };
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function(message, ...rest) {
      if (message && message.type === 'module') {
        window.modulesPosted.push(message.module instanceof WebAssembly.Module);
        if (window.replacement) return post.call(this, {type: 'module', module: window.replacement});
      }
      return post.call(this, message, ...rest);
    };
  });

  test('is compiled once for the page and handed to each worker compiled', async () => {
    const {context, page} = await open();
    try {
      // Once, as the page opened: then never again, however many files.
      await watchModules(page);
      await convertFiles(page, [family, family, family]);
      const seen = await page.evaluate(() => ({compiled: window.compiled, posted: window.modulesPosted}));
      assert.equal(seen.compiled, 0);
      // The worker for each next file made as the last one ends.
      assert.deepEqual(seen.posted, [true, true, true]);
      assert.deepEqual(await page.refreshProblems(), []);
    } finally {
      await context.close();
    }
  });

  test('stopping part of the way through says so, with where, and not that it could not start', async () => {
    // A converter that reads the whole file and fails once it has 41
    // recipes (trapping_core.cc).
    const {context, page} = await open();
    try {
      await watchModules(page);
      await page.evaluate(async (bytes) => {
        window.replacement = await WebAssembly.compile(Uint8Array.from(bytes));
      }, [...readFileSync(trappingCore)]);
      // The worker made as the page opened has the real module; the next
      // ones the failing one.
      await convertFiles(page, [family]);
      const [result] = await convertFiles(page, [family]);
      assert.ok(result.refused);
      const kb = Math.ceil(readFileSync(family).length / 1000);
      assert.match(result.summary, new RegExp('^The conversion stopped part of the way through, at ' +
          `recipe 42 \\(${kb} KB of ${kb} KB read\\): the converter failed \\(RuntimeError: `));
      assert.doesNotMatch(result.summary + result.advice, /could not start/);
      assert.match(result.advice, /Nothing was saved/);
      assert.equal(result.saveName, null);
    } finally {
      await context.close();
    }
  });
});
