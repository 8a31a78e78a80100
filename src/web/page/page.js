// The page: files taken from a drop anywhere on it or from the file
// picker and converted one after the other, each in a worker of its own
// (worker.js), and what each gave shown as text, never as markup.
'use strict';

const picker = document.getElementById('picker');
const drop = document.getElementById('drop');
const titles = document.getElementById('titles');
const titlesAgain = document.getElementById('titles-again');
const titlesAgainText = document.getElementById('titles-again-text');
const againButton = document.getElementById('again');
const working = document.getElementById('working');
const workingText = document.getElementById('working-text');
const bar = document.getElementById('bar');
const cancelButton = document.getElementById('cancel');
const statusLine = document.getElementById('status');
const results = document.getElementById('results');
const noResults = document.getElementById('no-results');
const clearButton = document.getElementById('clear');
const resultTemplate = document.getElementById('result-template');

// The module, carried in the page as base64 and compiled once for every
// file, and the worker's script, which a Blob turns into an address that
// works from disk as well as from a server.
const core = WebAssembly.compile(Uint8Array.from(
    atob(document.getElementById('core').textContent.trim()),
    (c) => c.charCodeAt(0)));
core.catch(() => {});
const workerUrl = URL.createObjectURL(new Blob(
    [document.getElementById('worker-source').textContent],
    {type: 'text/javascript'}));

// The worker for the next file, made ahead so that it has its instance of
// the module when the file comes; there is one at a time.
function makeWorker() {
  const worker = new Worker(workerUrl);
  core.then((module) => worker.postMessage({type: 'module', module}),
      () => {});
  return worker;
}
let nextWorker = makeWorker();

const queue = [];
let running = null;

// Control characters (but tab and line feed) and the characters that turn
// the direction of text around, shown as U+FFFD, so that nothing in a file
// or its name steers what the page shows.
const kSteering =
    /[\u0000-\u0008\u000B-\u001F\u007F-\u009F\u200E\u200F\u202A-\u202E\u2066-\u2069]/g;
function shownName(text) {
  return text.replace(kSteering, '\uFFFD');
}

// Bytes from the file as text, a line at a time: UTF-8 where the line is
// UTF-8 (a character cut at its end by a field's capacity shown as U+FFFD),
// and otherwise the DOS code page 437, as the Windows console shows such a
// file. The saved bytes are not touched.
const kCodePage437 =
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0';
// A field cut to its capacity may end in part of a character: a
// character whose bytes stop short before a blank, a line's end or the end
// of the text.
function isUtf8(bytes) {
  for (let i = 0; i < bytes.length;) {
    const lead = bytes[i];
    if (lead < 0x80) {
      i++;
      continue;
    }
    const wants = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 :
      lead >= 0xC2 ? 2 : 0;
    if (wants === 0) return false;
    let got = 1;
    while (got < wants && (bytes[i + got] & 0xC0) === 0x80) got++;
    // The second byte's range where the first alone does not settle it:
    // no longer forms than needed, no surrogates, nothing past U+10FFFF.
    const second = bytes[i + 1];
    if (got > 1 && ((lead === 0xE0 && second < 0xA0) ||
        (lead === 0xED && second > 0x9F) || (lead === 0xF0 && second < 0x90) ||
        (lead === 0xF4 && second > 0x8F))) {
      return false;
    }
    i += got;
    if (got < wants && i < bytes.length && bytes[i] !== 0x20 &&
        bytes[i] !== 0x0D) {
      return false;
    }
  }
  return true;
}
const utf8 = new TextDecoder('utf-8');
function shownLine(bytes) {
  if (isUtf8(bytes)) return utf8.decode(bytes);
  let text = '';
  for (const byte of bytes) {
    text += byte < 0x80 ? String.fromCharCode(byte) : kCodePage437[byte - 0x80];
  }
  return text;
}
// The streams end their lines with CR LF; shown, with LF alone.
function shownText(bytes) {
  const lines = [];
  let start = 0;
  for (let end = bytes.indexOf(10); end >= 0; end = bytes.indexOf(10, start)) {
    const cr = end > start && bytes[end - 1] === 13 ? 1 : 0;
    lines.push(shownLine(bytes.subarray(start, end - cr)));
    start = end + 1;
  }
  lines.push(shownLine(bytes.subarray(start)));
  return shownName(lines.join('\n'));
}

// The most bytes a file name may have on the systems the files are saved
// to.
const kLongestName = 255;
const utf8Length = (text) => new TextEncoder().encode(text).length;

// SOUTHERN.TXT gives SOUTHERN.DKF; a lower-case name a lower-case ending.
// A name too long for the disk with its ending loses characters from the
// end of its base.
function savedName(name, ending) {
  const dot = name.lastIndexOf('.');
  let base = dot > 0 ? name.slice(0, dot) : name;
  const lower = dot > 0 && name.slice(dot + 1) === name.slice(dot + 1).toLowerCase() &&
      name.slice(dot + 1) !== name.slice(dot + 1).toUpperCase();
  const suffix = lower ? ending.toLowerCase() : ending;
  const room = kLongestName - utf8Length(suffix);
  if (utf8Length(base) > room) {
    const characters = Array.from(base);
    while (utf8Length(characters.join('')) > room) characters.pop();
    base = characters.join('');
  }
  return base + suffix;
}

function plural(count, one, many) {
  return count + ' ' + (count === 1 ? one : many);
}

function sizeText(bytes) {
  if (bytes < 1e6) return Math.ceil(bytes / 1e3) + ' KB';
  return (bytes / 1e6).toFixed(1) + ' MB';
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

// Each result shown, with what it keeps: the Blobs of the converted file
// and of the report, the addresses made for them when first saved, the
// file and the setting it was converted with.
const kept = new Map();

// The result goes, and with it the browser's copy of its files.
function forget(item) {
  const result = kept.get(item);
  if (!result) return;
  for (const url of Object.values(result.urls)) URL.revokeObjectURL(url);
  kept.delete(item);
}

function newResult(entry) {
  const item = resultTemplate.content.firstElementChild.cloneNode(true);
  item.querySelector('.result-name').textContent = shownName(entry.name);
  if (entry.replaces && entry.replaces.isConnected) {
    forget(entry.replaces);
    entry.replaces.replaceWith(item);
  } else {
    results.append(item);
  }
  noResults.hidden = true;
  clearButton.hidden = false;
  return item;
}

function tell(item, summary, advice, refused) {
  item.querySelector('.result-summary').textContent = summary;
  item.querySelector('.result-advice').textContent = advice;
  item.classList.toggle('refused', refused);
  statusLine.textContent =
      item.querySelector('.result-name').textContent + ': ' + summary;
}

function titlesSetting(capitalised) {
  return capitalised ? 'Titles capitalised ("Capitalise titles" was ticked).' :
    'Titles kept as typed ("Capitalise titles" was not ticked).';
}

// Saves one of the result's files by a link made for the moment; the
// address stays until the result goes.
function save(item, which) {
  const result = kept.get(item);
  if (!result) return;
  if (!result.urls[which]) result.urls[which] = URL.createObjectURL(result[which]);
  const link = document.createElement('a');
  link.href = result.urls[which];
  link.download = result.names[which];
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
}

function offerSaves(item, entry, done) {
  const names = {output: savedName(entry.name, '.DKF'),
    progress: savedName(entry.name, '-report.TXT'),
    changes: savedName(entry.name, '-changes.TXT')};
  kept.set(item, {output: done.output, progress: done.progress,
    changes: done.changes.list, urls: {}, names, entry,
    capitalised: done.capitalised});
  const saveButton = item.querySelector('.save');
  saveButton.dataset.name = names.output;
  saveButton.textContent = 'Save ' + shownName(names.output);
  saveButton.addEventListener('click', () => save(item, 'output'));
  const report = item.querySelector('.save-report');
  report.dataset.name = names.progress;
  report.addEventListener('click', () => save(item, 'progress'));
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
    entry.append('Recipe ' + warning.recipe + ', ' + shownText(warning.title) +
        ': ' + shownText(warning.text).trim());
    const line = document.createElement('div');
    line.className = 'warning-line';
    line.textContent = shownText(warning.line);
    entry.append(line);
    list.append(entry);
  }
  item.querySelector('.result-warnings').hidden = false;
}

function showPreview(item, done) {
  if (done.preview.length === 0) return;
  item.querySelector('.preview').textContent = shownText(done.preview);
  item.querySelector('.result-preview').hidden = false;
}

function showDone(item, entry, done) {
  const name = shownName(entry.name);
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
      item.querySelector('.result-setting').textContent =
          titlesSetting(done.capitalised);
      offerSaves(item, entry, done);
      showWarnings(item, done);
      showChanges(item, done.changes);  // changes.js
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

// The module stopped part of the way through the file: a fault of the
// converter, not of the file.
function showStopped(item, entry, message) {
  tell(item, 'The conversion stopped part of the way through, at recipe ' +
      (message.recipes + 1) + ' (' +
      sizeText(message.bytes) + ' of ' + sizeText(entry.size) +
      ' read): the converter failed (' + message.message + ').',
  'This is a fault in the converter, not in your file. Nothing was saved. ' +
      'Try again; if it stops again, try the command line version (see ' +
      '"For the command line" below).', true);
}

// Where the result is, in view, once the page no longer works; the focus
// stays where the user left it, or on the drop zone when the control that
// had it is gone.
function bringIntoView(item) {
  item.scrollIntoView({block: 'nearest'});
}

function stopWorking() {
  const hadFocus = working.contains(document.activeElement);
  working.hidden = true;
  if (hadFocus) drop.focus();
}

// Converts one file in the worker made for it; resolves once it is done,
// failed or cancelled.
function convert(entry) {
  const item = newResult(entry);
  if (entry.directory) {
    tell(item, shownName(entry.name) + ' is a folder, not a file.',
        'Open the folder and give this page the export file inside it ' +
        '(often named like SOUTHERN.TXT).', true);
    bringIntoView(item);
    return Promise.resolve();
  }
  const name = shownName(entry.name);
  workingText.textContent = 'Converting ' + name + ' ...';
  bar.max = Math.max(entry.size, 1);
  bar.value = 0;
  working.hidden = false;
  statusLine.textContent = 'Converting ' + name;
  const capitalised = entry.capitalised;
  return new Promise((resolve) => {
    const worker = nextWorker;
    const finish = (show) => {
      worker.terminate();
      nextWorker = makeWorker();
      running = null;
      if (queue.length === 0) stopWorking();
      show();
      offerAgain();
      bringIntoView(item);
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
        workingText.textContent = 'Converting ' + name + ': ' +
            plural(message.recipes, 'recipe', 'recipes') + ' so far';
      } else if (message.type === 'done') {
        finish(() => showDone(item, entry, {...message, capitalised}));
      } else if (message.type === 'stopped') {
        finish(() => showStopped(item, entry, message));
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
    core.then(() => worker.postMessage({type: 'convert',
      size: entry.size, lowerCaseTitles: capitalised}),
    (error) => finish(() => tell(item, 'The converter could not start in ' +
        'this browser: ' + error, 'Try a current version of Chrome, Edge, ' +
        'Firefox or Safari. Nothing was saved.', true)));
  });
}

async function runQueue() {
  if (running) return;
  while (queue.length > 0) await convert(queue.shift());
}

// The sizes are taken as the files are given: a file read later that
// gives fewer bytes has changed or gone since. Each is converted with the
// setting of the moment it was given.
function take(entries) {
  for (const entry of entries) {
    entry.size = entry.file ? entry.file.size : 0;
    entry.capitalised = titles.checked;
  }
  queue.push(...entries);
  offerAgain();
  runQueue();
}

// The results converted with the other setting than the box's, which can
// be converted again, but for those already given to convert again.
function convertedOtherwise() {
  return Array.from(kept.entries()).filter(
      ([, result]) => result.capitalised !== titles.checked && !result.again);
}

function offerAgain() {
  const others = convertedOtherwise();
  titlesAgain.hidden = others.length === 0;
  if (others.length === 0) return;
  titlesAgainText.textContent = (others.length === 1 ?
    'One file was' : others.length + ' files were') + ' converted with ' +
      'titles ' + (titles.checked ? 'kept as typed.' : 'capitalised.');
  againButton.textContent = 'Convert ' + (others.length === 1 ? 'it' : 'them') +
      ' again with titles ' + (titles.checked ? 'capitalised' : 'kept as typed');
}

titles.addEventListener('change', offerAgain);
againButton.addEventListener('click', () => {
  const entries = convertedOtherwise().map(([item, result]) => {
    result.again = true;
    return {...result.entry, replaces: item};
  });
  take(entries);
  titles.focus();
});

clearButton.addEventListener('click', () => {
  for (const item of Array.from(results.children)) {
    forget(item);
    item.remove();
  }
  noResults.hidden = false;
  clearButton.hidden = true;
  offerAgain();
  drop.focus();
});

cancelButton.addEventListener('click', () => {
  for (const entry of queue.splice(0)) {
    // A result that was to be converted again stays as it was.
    const earlier = entry.replaces && kept.get(entry.replaces);
    if (earlier) {
      earlier.again = false;
      continue;
    }
    const item = newResult(entry);
    tell(item, 'Not converted: you pressed Cancel.', 'Nothing was saved.',
        true);
  }
  if (running) running.cancel();
  offerAgain();
});

drop.addEventListener('click', () => picker.click());
picker.addEventListener('change', () => {
  take(Array.from(picker.files, (file) => ({file, name: file.name})));
  picker.value = '';
});

// A file dropped anywhere on the page is taken, never opened in place of
// the page.
let dragDepth = 0;
window.addEventListener('dragenter', () => {
  dragDepth++;
  drop.classList.add('over');
});
window.addEventListener('dragleave', () => {
  dragDepth = Math.max(0, dragDepth - 1);
  if (dragDepth === 0) drop.classList.remove('over');
});
window.addEventListener('dragover', (event) => {
  event.preventDefault();
  if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
});
window.addEventListener('drop', (event) => {
  event.preventDefault();
  dragDepth = 0;
  drop.classList.remove('over');
  const transfer = event.dataTransfer;
  if (!transfer) return;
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
    for (const file of Array.from(transfer.files || [])) {
      entries.push({file, name: file.name});
    }
  }
  if (entries.length > 0) take(entries);
});
