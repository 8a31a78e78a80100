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

import {convertFiles, launchBrowser, pageFileUrl, readResults, runNative, saveFrom,
  waitForResults} from './harness.mjs';

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run these tests with ctest --preset web`);
  return value;
};
const pagePath = env('RCPCNV_PAGE');
const native = env('RCPCNV_NATIVE');
const makeCollection = env('RCPCNV_MAKE_COLLECTION');
const source = env('RCPCNV_SOURCE');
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

// The page in a context of its own; `before` runs in it ahead of the
// page's own script. Records every address made and revoked for a Blob.
async function open({viewport = {width: 1280, height: 720}, script = null} = {}) {
  const context = await browser.newContext({acceptDownloads: true, viewport});
  await context.addInitScript(() => {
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
  if (script) await context.addInitScript(script);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(pageFileUrl(pagePath));
  return {context, page, problems};
}

const lastIndex = async (page) => (await page.locator('#results > li').count()) - 1;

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
      assert.deepEqual(await page.locator('#results > li').first().locator('.save, .save-report')
          .evaluateAll((buttons) => buttons.map((button) => button.tagName)), ['BUTTON', 'BUTTON']);
    } finally {
      await context.close();
    }
  });

  test('long names and titles wrap: no sideways scrolling on a phone or zoomed to 200%', async () => {
    const longName = join(work, 'GRANDMAS_CHRISTMAS_COOKIES_1994_FROM_THE_OLD_COMPUTER.TXT');
    writeFileSync(longName, Buffer.concat([record('A'.repeat(60), '1 box ' + 'B'.repeat(40)),
      readFileSync(family)]));
    // 375 pixels, and a 640-pixel window at 200%.
    for (const width of [375, 320]) {
      const {context, page} = await open({viewport: {width, height: 700}});
      try {
        await convertFiles(page, [longName]);
        await page.locator('.result-preview summary').click();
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
      assert.equal(await page.locator('.save').textContent(), 'Save SOUTHERN\uFFFDLMTH.DKF');
      assert.ok(result.warnings[0].startsWith(`Recipe 1, Pie ${marks} end: Invalid unit`), result.warnings[0]);
      assert.ok(result.preview.includes(`Title: Pie ${marks} end\n`));
      const status = await page.locator('#status').textContent();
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
      // The address of the worker's script, made as the page opens, stays.
      const made = () => page.evaluate(() => window.blobUrls.made.slice(1).map((m) => m.url));
      await convertFiles(page, [family], {titles: false});
      const setting = () => page.locator('#results > li .result-setting').allTextContents();
      assert.deepEqual(await setting(), ['Titles kept as typed ("Capitalise titles" was not ticked).']);
      assert.equal(await page.locator('#titles-again').isHidden(), true);
      await saveFrom(page, 0, '.save');
      await saveFrom(page, 0, '.save-report');
      const first = await made();
      assert.equal(first.length, 2);

      await page.locator('#titles').check();
      assert.equal(await page.locator('#titles-again-text').textContent(),
          'One file was converted with titles kept as typed.');
      await page.locator('#again').click();
      await page.waitForFunction(() => document.querySelector('#results .result-setting')
          .textContent.startsWith('Titles capitalised') &&
          !document.getElementById('working').checkVisibility());
      assert.deepEqual(await setting(), ['Titles capitalised ("Capitalise titles" was ticked).']);
      assert.equal(await page.locator('#titles-again').isHidden(), true);
      const revoked = await page.evaluate(() => window.blobUrls.revoked);
      assert.deepEqual(revoked.sort(), [...first].sort(), 'the replaced result\'s addresses');
      const saved = await saveFrom(page, 0, '.save');
      assert.ok(saved.bytes.equals(runNative(native, family, true).output));

      // Unticked again, the offer names the setting the result had.
      await page.locator('#titles').uncheck();
      assert.equal(await page.locator('#titles-again-text').textContent(),
          'One file was converted with titles capitalised.');
      await page.locator('#titles').check();
      assert.equal(await page.locator('#titles-again').isHidden(), true);

      // Cleared, every address made is given back.
      await page.locator('#clear').click();
      const revokedAll = await page.evaluate(() => window.blobUrls.revoked);
      const madeAll = await made();
      assert.equal(madeAll.length, 3);
      assert.deepEqual([...revokedAll].sort(), madeAll.sort());
      assert.equal(await page.locator('#results > li').count(), 0);
      assert.equal(await page.locator('#no-results').isVisible(), true);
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
      await page.locator('#picker').setInputFiles([big]);
      await page.locator('#working-text').filter({hasText: 'so far'}).waitFor();
      await page.locator('#cancel').focus();
      await page.keyboard.press('Enter');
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
      const saved = await page.locator('#results > li').evaluateAll((items) => items.map((item) =>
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
      assert.equal(report.name, saved[6][1]);
    } finally {
      await context.close();
    }
  });
});

describe('the converter', () => {
  // A module that reads once, has converted 41 recipes, and traps.
  const trapping = [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
    0x01, 0x13, 0x04, 0x60, 0x02, 0x7f, 0x7f, 0x01, 0x7f, 0x60, 0x00, 0x00, 0x60, 0x01, 0x7f,
    0x01, 0x7f, 0x60, 0x00, 0x01, 0x7f,
    0x02, 0x12, 0x01, 0x03, 0x65, 0x6e, 0x76, 0x0a, 0x72, 0x65, 0x61, 0x64, 0x5f, 0x69, 0x6e,
    0x70, 0x75, 0x74, 0x00, 0x00,
    0x03, 0x04, 0x03, 0x01, 0x02, 0x03,
    0x05, 0x03, 0x01, 0x00, 0x01,
    0x07, 0x2c, 0x04, 0x06, 0x6d, 0x65, 0x6d, 0x6f, 0x72, 0x79, 0x02, 0x00, 0x0b, 0x5f, 0x69,
    0x6e, 0x69, 0x74, 0x69, 0x61, 0x6c, 0x69, 0x7a, 0x65, 0x00, 0x01, 0x07, 0x63, 0x6f, 0x6e,
    0x76, 0x65, 0x72, 0x74, 0x00, 0x02, 0x07, 0x72, 0x65, 0x63, 0x69, 0x70, 0x65, 0x73, 0x00, 0x03,
    0x0a, 0x16, 0x03, 0x02, 0x00, 0x0b, 0x0c, 0x00, 0x41, 0x00, 0x41, 0x80, 0x80, 0x04, 0x10,
    0x00, 0x1a, 0x00, 0x0b, 0x04, 0x00, 0x41, 0x29, 0x0b];

  test('is compiled once for the page and handed to each worker compiled', async () => {
    const {context, page, problems} = await open({script: () => {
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
        }
        return post.call(this, message, ...rest);
      };
    }});
    try {
      await convertFiles(page, [family, family, family]);
      const seen = await page.evaluate(() => ({compiled: window.compiled, posted: window.modulesPosted}));
      assert.equal(seen.compiled, 1);
      // One worker per file, and the next one made ahead.
      assert.deepEqual(seen.posted, [true, true, true, true]);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('stopping part of the way through says so, with where, and not that it could not start', async () => {
    const {context, page} = await open({script: `(${(bytes) => {
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function(message, ...rest) {
        if (message && message.type === 'module') {
          return post.call(this, {type: 'module', module: new WebAssembly.Module(Uint8Array.from(bytes))});
        }
        return post.call(this, message, ...rest);
      };
    }})(${JSON.stringify(trapping)})`});
    try {
      const [result] = await convertFiles(page, [family]);
      assert.ok(result.refused);
      const kb = Math.ceil(readFileSync(family).length / 1000);
      assert.match(result.summary, new RegExp('^The conversion stopped part of the way through, at ' +
          `recipe 42 \\(${kb} KB of ${kb} KB read\\): the converter failed \\(RuntimeError: unreachable`));
      assert.doesNotMatch(result.summary + result.advice, /could not start/);
      assert.match(result.advice, /Nothing was saved/);
      assert.equal(result.saveName, null);
    } finally {
      await context.close();
    }
  });
});
