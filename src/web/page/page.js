// The page: files taken from a drop or the file picker and converted one
// after the other, each in a worker of its own (worker.js), and what each
// gave shown as text, never as markup.
'use strict';

const picker = document.getElementById('picker');
const drop = document.getElementById('drop');
const titles = document.getElementById('titles');
const working = document.getElementById('working');
const workingText = document.getElementById('working-text');
const bar = document.getElementById('bar');
const cancelButton = document.getElementById('cancel');
const statusLine = document.getElementById('status');
const results = document.getElementById('results');
const noResults = document.getElementById('no-results');
const resultTemplate = document.getElementById('result-template');

// The module, carried in the page as base64, and the worker's script, which
// a Blob turns into an address that works from disk as well as from a
// server.
const wasmBytes = Uint8Array.from(
    atob(document.getElementById('core').textContent.trim()),
    (c) => c.charCodeAt(0));
const workerUrl = URL.createObjectURL(new Blob(
    [document.getElementById('worker-source').textContent],
    {type: 'text/javascript'}));

const queue = [];
let running = null;

// SOUTHERN.TXT gives SOUTHERN.DKF; a lower-case name a lower-case ending.
function savedName(name, ending) {
  const dot = name.lastIndexOf('.');
  const base = dot > 0 ? name.slice(0, dot) : name;
  const lower = dot > 0 && name.slice(dot + 1) === name.slice(dot + 1).toLowerCase() &&
      name.slice(dot + 1) !== name.slice(dot + 1).toUpperCase();
  return base + (lower ? ending.toLowerCase() : ending);
}

function plural(count, one, many) {
  return count + ' ' + (count === 1 ? one : many);
}

// What the browser said when a file could not be read, in plain words.
function readReason(error) {
  if (!error) return 'the browser gave no reason';
  if (error.name === 'NotFoundError') {
    return 'it is no longer there (it was moved, renamed or deleted after ' +
        'you chose it)';
  }
  // Firefox aborts the read of a file deleted since it was chosen.
  if (error.name === 'ShortRead' || error.name === 'AbortError') {
    return 'it has changed or gone since you chose it (it was moved, ' +
        'renamed, deleted or written to)';
  }
  if (error.name === 'NotReadableError') {
    return 'the computer did not let the page read it (it may have been ' +
        'changed after you chose it, or you may not be allowed to read it)';
  }
  // The browser's own words, without the full stop that the sentence adds.
  return (error.message || error.name).replace(/[\s.]+$/, '');
}

function newResult(name) {
  const item = resultTemplate.content.firstElementChild.cloneNode(true);
  item.querySelector('.result-name').textContent = name;
  results.append(item);
  noResults.hidden = true;
  return item;
}

function tell(item, summary, advice, refused) {
  item.querySelector('.result-summary').textContent = summary;
  item.querySelector('.result-advice').textContent = advice;
  item.classList.toggle('refused', refused);
  statusLine.textContent =
      item.querySelector('.result-name').textContent + ': ' + summary;
}

function offerSaves(item, name, done) {
  const save = item.querySelector('.save');
  save.href = URL.createObjectURL(done.output);
  save.download = savedName(name, '.DKF');
  save.textContent = 'Save ' + save.download;
  const report = item.querySelector('.save-report');
  report.href = URL.createObjectURL(done.progress);
  report.download = savedName(name, '-report.TXT');
  item.querySelector('.result-actions').hidden = false;
}

function showWarnings(item, done) {
  if (done.warningCount === 0) return;
  item.querySelector('.warnings-heading').textContent =
      plural(done.warningCount, 'warning', 'warnings') +
      ': look at these ingredients after you import' +
      (done.warningCount > done.warnings.length ?
        ' (the first ' + done.warnings.length + ' are listed here; the ' +
        'conversion report has them all)' : '');
  const list = item.querySelector('.warnings');
  for (const warning of done.warnings) {
    const entry = document.createElement('li');
    entry.append('Recipe ' + warning.recipe + ', ' + warning.title + ': ' +
        warning.text);
    const line = document.createElement('div');
    line.className = 'warning-line';
    line.textContent = warning.line;
    entry.append(line);
    list.append(entry);
  }
  item.querySelector('.result-warnings').hidden = false;
}

function showPreview(item, done) {
  if (done.preview.length === 0) return;
  item.querySelector('.preview').textContent = done.preview.join('');
  item.querySelector('.result-preview').hidden = false;
}

function showDone(item, name, done) {
  switch (done.status) {
    case 'converted':
      if (done.bytes === 0) {
        tell(item, 'This file is empty: it holds no recipes.',
            'The converted file is empty too. If you expected recipes, make ' +
            'the export again in the recipe program with "File Maintenance" ' +
            'and "Create Text File".', false);
      } else {
        tell(item, plural(done.recipes, 'recipe', 'recipes') + ' converted.',
            'Save the converted file, then import it in Dish-Keeper. The ' +
            'conversion report lists every recipe and warning, as the ' +
            'command line shows them.', false);
      }
      offerSaves(item, name, done);
      showWarnings(item, done);
      showChanges(item, name, done.changes);  // changes.js
      showPreview(item, done);
      return;
    case 'not-export':
      tell(item, 'This is not a text export of the MKC recipe program.',
          'It does not begin as an export does (the command line says ' +
          '"ERROR: File is not an MKC Text file."). In the recipe program, ' +
          'choose "File Maintenance", then "Create Text File", and give ' +
          'this page the file that makes. Nothing was saved.', true);
      return;
    case 'read-failed':
      tell(item, name + ' could not be read: ' + readReason(done.readError) +
          '.', 'Choose the file again. If it is on a USB stick or a network ' +
          'drive, copy it onto the computer first. Nothing was saved.', true);
      return;
    default:
      tell(item, 'The browser could not keep the converted recipes.',
          'It may be short of memory or disk space: close other tabs or ' +
          'programs and try again. Nothing was saved.', true);
  }
}

// Reads the bytes [position, position + size) of `file` for `worker`, which
// asks for one chunk at a time: the page holds at most that chunk, and only
// until it is handed over. The page reads the file, not the worker, as
// every browser allows it here.
function sendChunk(worker, file, position, size) {
  file.slice(position, position + size).arrayBuffer().then(
      (buffer) => worker.postMessage({type: 'chunk', buffer}, [buffer]),
      (error) => worker.postMessage({type: 'chunk',
        error: {name: error.name, message: error.message}}));
}

// Converts one file in a new worker; resolves once it is done, failed or
// cancelled.
function convert(entry) {
  const item = newResult(entry.name);
  if (entry.directory) {
    tell(item, entry.name + ' is a folder, not a file.',
        'Open the folder and give this page the export file inside it ' +
        '(often named like SOUTHERN.TXT).', true);
    return Promise.resolve();
  }
  workingText.textContent = 'Converting ' + entry.name + ' ...';
  bar.max = Math.max(entry.size, 1);
  bar.value = 0;
  working.hidden = false;
  statusLine.textContent = 'Converting ' + entry.name;
  return new Promise((resolve) => {
    const worker = new Worker(workerUrl);
    const finish = (show) => {
      worker.terminate();
      running = null;
      working.hidden = true;
      show();
      resolve();
    };
    running = {
      cancel() {
        finish(() => tell(item, 'Cancelled.', 'Nothing was saved.', true));
      },
    };
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.type === 'read') {
        sendChunk(worker, entry.file, message.position, message.size);
      } else if (message.type === 'progress') {
        bar.value = message.bytes;
        workingText.textContent = 'Converting ' + entry.name + ': ' +
            plural(message.recipes, 'recipe', 'recipes') + ' so far';
      } else if (message.type === 'done') {
        finish(() => showDone(item, entry.name, message));
      } else {
        finish(() => tell(item, 'The converter could not start in this ' +
            'browser: ' + message.message, 'Try a current version of ' +
            'Chrome, Edge, Firefox or Safari. Nothing was saved.', true));
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      finish(() => tell(item, 'The converter stopped: ' + event.message,
          'Nothing was saved.', true));
    };
    worker.postMessage(
        {type: 'start', wasm: wasmBytes, size: entry.size,
          lowerCaseTitles: titles.checked});
  });
}

async function runQueue() {
  if (running) return;
  while (queue.length > 0) await convert(queue.shift());
}

// The sizes are taken as the files are given: a file read later that
// gives fewer bytes has changed or gone since.
function take(entries) {
  for (const entry of entries) entry.size = entry.file ? entry.file.size : 0;
  queue.push(...entries);
  runQueue();
}

cancelButton.addEventListener('click', () => {
  for (const entry of queue.splice(0)) {
    const item = newResult(entry.name);
    tell(item, 'Not converted: you pressed Cancel.', 'Nothing was saved.',
        true);
  }
  if (running) running.cancel();
});

drop.addEventListener('click', () => picker.click());
picker.addEventListener('change', () => {
  take(Array.from(picker.files, (file) => ({file, name: file.name})));
  picker.value = '';
});
drop.addEventListener('dragover', (event) => {
  event.preventDefault();
  event.dataTransfer.dropEffect = 'copy';
  drop.classList.add('over');
});
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
// A file dropped anywhere else is not opened in place of the page.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  event.stopPropagation();
  drop.classList.remove('over');
  const transfer = event.dataTransfer;
  const entries = [];
  if (transfer.items && transfer.items.length > 0) {
    for (const item of Array.from(transfer.items)) {
      if (item.kind !== 'file') continue;
      const fileEntry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
      const file = item.getAsFile();
      entries.push({
        file,
        name: file ? file.name : fileEntry ? fileEntry.name : 'the dropped item',
        directory: Boolean(fileEntry && fileEntry.isDirectory) || !file,
      });
    }
  } else {
    for (const file of Array.from(transfer.files)) {
      entries.push({file, name: file.name});
    }
  }
  take(entries);
});
