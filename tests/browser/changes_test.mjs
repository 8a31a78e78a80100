// The page's list of what the conversion changed, in each engine: the same
// changes, in the same words, as the command line lists with
// RCPCNV_CHANGES, grouped by kind with their counts; the saved list the
// command line's own bytes; everything from the export shown as text.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {convertFiles, launchBrowser, openPage, pageFileUrl, saveFrom, servePage,
  setting, shown} from './harness.mjs';

const pagePath = setting('RCPCNV_PAGE');
const native = setting('RCPCNV_NATIVE');

// One record of an export: `fields` maps field numbers to texts.
function record(fields) {
  const last = Math.max(...Object.keys(fields).map(Number));
  const texts = [];
  for (let number = 1; number <= last; number++) texts.push(`"${fields[number] ?? ''}"`);
  return texts.join(',') + '\r\n';
}

// Rewrites of every kind an export can show, a title that is markup, and a
// recipe without any rewrite.
const kChangedExport = [
  record({1: 'Beef Stew', 3: 'Main Dishes', 15: '6-8', 16: '2 pints water',
    17: '1 1/2 c flour', 18: '1 c finely chopped fresh flat-leaf parsley',
    19: '1/10 c milk'}),
  record({1: '<img src=x onerror=alert(1)>', 4: 'Vegetarianism', 16: '2 eggs',
    17: 'salt to taste', 13: 'd'.repeat(60)}),
  record({1: 'Toast', 15: '2', 16: '1 c milk'}),
].join('');

let browser;
let server;
let work;

before(async () => {
  browser = await launchBrowser();
  server = await servePage(pagePath);
  work = mkdtempSync(join(tmpdir(), 'rcpcnv-changes-'));
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, {recursive: true, force: true});
});

// The command line's list for `input`: the lines standard error gets after
// the console's, and those lines without the counts.
function nativeList(input) {
  const run = spawnSync(native, [input, join(work, 'native.dkf')],
      {env: {...process.env, RCPCNV_CHANGES: '1'}});
  assert.equal(run.status, 0, String(run.stderr));
  const err = run.stderr;
  const converting = err.indexOf('Converting ');
  const start = err.indexOf('\r\n\r\n', converting) + 4;
  const list = err.subarray(start);
  const lines = [];
  for (let at = 0, end = list.indexOf('\r\n'); end >= 0; at = end + 2, end = list.indexOf('\r\n', at)) {
    lines.push(shown(list.subarray(at, end)));
  }
  return {bytes: list, changes: lines.filter((line) => line.startsWith('Recipe ')),
    counts: lines.filter((line) => line.startsWith('  ')).map((line) => line.trim())};
}

function readChanges(page, index) {
  return page.evaluate((i) => {
    const box = document.querySelectorAll('#results > li')[i].querySelector('.result-changes');
    return {
      visible: box.getClientRects().length > 0,
      heading: box.querySelector('h4').textContent,
      groups: Array.from(box.querySelectorAll('.change-kind'), (group) => ({
        summary: group.querySelector('summary').textContent,
        items: Array.from(group.querySelectorAll('li'), (li) => li.textContent),
      })),
      markup: box.querySelectorAll('img, script, b').length,
    };
  }, index);
}

for (const [mode, url] of [['from disk', () => pageFileUrl(pagePath)], ['over HTTP', () => server.url]]) {
  test(`${mode}: the changes case lists every change as the command line does, by kind`, async () => {
    const input = join(work, 'CHANGES.TXT');
    writeFileSync(input, kChangedExport);
    const expected = nativeList(input);
    const opened = await openPage(browser, url());
    try {
      await convertFiles(opened.page, [input]);
      const shownChanges = await readChanges(opened.page, 0);
      assert.ok(shownChanges.visible);
      assert.equal(shownChanges.heading,
          `${expected.changes.length} changes in your recipes: look at these before you import`);
      // Grouped by kind in the list's order, each with its count; within a
      // kind in the order of the recipes.
      assert.deepEqual(shownChanges.groups.map((group) => group.summary),
          expected.counts.map((count) => count.replace(/^([0-9]+) (.*)$/, '$2: $1')));
      assert.deepEqual(shownChanges.groups.flatMap((group) => group.items).sort(),
          [...expected.changes].sort());
      assert.ok(expected.changes.includes(
          'Recipe 1, Beef Stew: 2 pints water became 2 pn Water: pn is a pinch'));
      assert.ok(expected.changes.some((line) => line.startsWith('Recipe 2, <img src=x onerror=alert(1)>: ')));
      assert.equal(shownChanges.markup, 0);
      assert.deepEqual(opened.dialogs, []);
      assert.deepEqual(await opened.page.refreshProblems(), []);
      const saved = await saveFrom(opened.page, 0, '.save-changes');
      assert.equal(saved.name, 'CHANGES-changes.TXT');
      assert.ok(saved.bytes.equals(expected.bytes), 'the saved list is the command line\'s');
      // The converted file is the same as without the list.
      const converted = await saveFrom(opened.page, 0, '.save');
      assert.ok(converted.bytes.equals(readFileSync(join(work, 'native.dkf'))));
    } finally {
      await opened.context.close();
    }
  });
}

test('a collection without rewrites says so', async () => {
  const input = join(work, 'PLAIN.TXT');
  writeFileSync(input, record({1: 'Toast', 15: '2', 16: '1 c milk'}));
  const opened = await openPage(browser, server.url);
  try {
    await convertFiles(opened.page, [input]);
    const shownChanges = await readChanges(opened.page, 0);
    assert.equal(shownChanges.heading, 'Nothing in your recipes had to be cut or rewritten.');
    assert.deepEqual(shownChanges.groups, []);
  } finally {
    await opened.context.close();
  }
});
