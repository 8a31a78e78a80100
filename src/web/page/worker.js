// One conversion in a worker of its own, so that the page never waits: the
// user's file read by the page chunk by chunk as the worker asks for them
// (a browser may refuse a worker the file itself: WebKit does for a page
// opened from disk), the WebAssembly module's output and progress collected
// in chunks into Blobs, which the browser keeps outside the worker. The
// module's memory and the worker's buffers are the same whatever the file's
// size: one chunk being converted and the next on its way, each given back
// as soon as it is used up. The page ends the worker to cancel.
'use strict';

// Bytes read from the file at a time (each read is a round trip to the
// browser's own process, so they are large; bench/README.md), and bytes of
// output or progress held in the worker before they join their Blob.
const kReadChunk = 8 * 1024 * 1024;
const kHeldBytes = 2 * 1024 * 1024;
// The module's stack, saved while the conversion waits for a chunk: the
// conversion's calls hold far less.
const kPausedStackBytes = 64 * 1024;
// What the page is shown besides the totals.
const kWarningsKept = 500;
const kPreviewBytes = 16 * 1024;
const kPreviewRecipes = 3;
const kChangesKept = 1000;

// The module's statuses (web_entry.cc).
const kStatusNames = ['converted', 'not-export', 'read-failed',
  'output-failed', 'progress-failed', 'no-memory'];

// Bytes as text to be shown: invalid UTF-8 and control characters (but for
// tab and line feed) as U+FFFD, so that nothing in a file steers the page.
const decoder = new TextDecoder('utf-8');
function shownText(bytes) {
  return decoder.decode(bytes).replace(
      /[\u0000-\u0008\u000B-\u001F\u007F-\u009F]/g, '\uFFFD');
}

// The output or the progress: copied out of the module's memory into one
// buffer, which joins the Blob each time it is full. (A Blob keeps a copy
// of the bytes it is made of, so the buffer is used again.)
class Collected {
  constructor() {
    this.blob = new Blob([]);
    this.buffer = new Uint8Array(kHeldBytes);
    this.used = 0;
  }
  add(bytes) {
    for (let at = 0; at < bytes.length;) {
      const take = Math.min(bytes.length - at, kHeldBytes - this.used);
      this.buffer.set(bytes.subarray(at, at + take), this.used);
      this.used += take;
      at += take;
      if (this.used === kHeldBytes) this.join();
    }
  }
  join() {
    if (this.used === 0) return;
    this.blob = new Blob([this.blob, this.buffer.subarray(0, this.used)]);
    this.used = 0;
  }
  finish(type) {
    this.join();
    return new Blob([this.blob], {type});
  }
}

// Reads the progress stream's lines as they come: the recipe count (each
// recipe's line begins with its number), the unit warnings with the recipe
// they belong to and the ingredient line under them. Lines are looked at as
// bytes, and only those shown are decoded: a large collection has hundreds
// of thousands of them.
const kWarningStart = new TextEncoder().encode(' Invalid unit (');
function isWarning(bytes) {
  if (bytes.length < kWarningStart.length) return false;
  for (let i = 0; i < kWarningStart.length; i++) {
    if (bytes[i] !== kWarningStart[i]) return false;
  }
  return true;
}

class ProgressReader {
  constructor() {
    this.recipes = 0;
    this.title = null;
    this.warningCount = 0;
    this.warnings = [];
    this.partial = new Uint8Array(0);
    this.lineUnderWarning = false;
    this.listedWarning = null;
  }
  add(bytes) {
    let data = bytes;
    if (this.partial.length > 0) {
      data = new Uint8Array(this.partial.length + bytes.length);
      data.set(this.partial);
      data.set(bytes, this.partial.length);
    }
    let start = 0;
    for (let i = data.indexOf(10); i >= 0; i = data.indexOf(10, start)) {
      // Every line ends with CR LF; a lone CR stays in its line.
      const end = i > start && data[i - 1] === 13 ? i - 1 : i;
      this.line(data.subarray(start, end));
      start = i + 1;
    }
    this.partial = data.slice(start);
  }
  line(bytes) {
    if (this.lineUnderWarning) {
      // The ingredient line of the warning before, which a listed warning
      // shows.
      this.lineUnderWarning = false;
      if (this.listedWarning) this.listedWarning.line = shownText(bytes);
      this.listedWarning = null;
      return;
    }
    const keeping = this.warnings.length < kWarningsKept;
    if (bytes.length > 0 && bytes[0] >= 48 && bytes[0] <= 57) {
      let number = 0;
      let at = 0;
      for (; at < bytes.length && bytes[at] >= 48 && bytes[at] <= 57; at++) {
        number = number * 10 + bytes[at] - 48;
      }
      this.recipes = number;
      // Copied (the bytes are the module's buffer) only while warnings are
      // still listed.
      this.title = keeping ? bytes.slice(at + 1) : null;
      return;
    }
    if (isWarning(bytes)) {
      this.warningCount++;
      this.lineUnderWarning = true;
      if (keeping) {
        this.listedWarning = {
          recipe: this.recipes,
          title: this.title ? shownText(this.title) : '',
          text: shownText(bytes).trim(),
          line: '',
        };
        this.warnings.push(this.listedWarning);
      }
    }
  }
}

// The start of the output, for the preview of its first recipes.
class Preview {
  constructor() {
    this.bytes = new Uint8Array(kPreviewBytes);
    this.used = 0;
  }
  add(bytes) {
    const take = Math.min(bytes.length, kPreviewBytes - this.used);
    this.bytes.set(bytes.subarray(0, take), this.used);
    this.used += take;
  }
  recipes() {
    const text = decoder.decode(this.bytes.subarray(0, this.used));
    const marker = '----- Recipe in';
    const blocks = [];
    let at = text.indexOf(marker);
    while (at >= 0 && blocks.length < kPreviewRecipes) {
      const next = text.indexOf(marker, at + marker.length);
      if (next < 0 && this.used === kPreviewBytes) break;
      blocks.push(text.slice(at, next < 0 ? text.length : next));
      at = next;
    }
    return blocks.map(
        (block) => shownText(new TextEncoder().encode(
            block.replace(/\r\n/g, '\n'))));
  }
}

// The changes the module reports, as data: every one counted by its kind,
// the first kChangesKept kept to be listed, and all of them as the lines
// of the list the page saves.
class Changes {
  constructor() {
    this.headings = [];
    this.counts = [];
    this.listed = [];
    this.list = new Collected();
  }
  // `texts` are the pointer and size of the heading, the recipe's number,
  // its title, what was typed, what was written and why.
  add(kind, texts, heap) {
    const text = (i) => shownText(heap.subarray(texts[2 * i],
        texts[2 * i] + texts[2 * i + 1]));
    if (this.counts[kind] === undefined) {
      this.counts[kind] = 0;
      this.headings[kind] = text(0);
    }
    this.counts[kind]++;
    if (this.listed.length < kChangesKept) {
      this.listed.push({kind, recipe: text(1), title: text(2),
        typed: text(3), written: text(4), reason: text(5)});
    }
  }
  finish() {
    return {headings: this.headings, counts: this.counts,
      listed: this.listed, list: this.list.finish('text/plain')};
  }
}

// The chunks the page has sent ({buffer} or {error}), in the order asked
// for, and the wait of a paused conversion for the next one.
const arrived = [];
let wakeUp = null;
function nextArrival() {
  if (arrived.length > 0) return Promise.resolve();
  return new Promise((resolve) => {
    wakeUp = resolve;
  });
}

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'chunk') {
    arrived.push(message);
    if (wakeUp) wakeUp();
    wakeUp = null;
  } else if (message.type === 'start') {
    start(message);
  }
};

// Asks the page for the bytes [position, position + size) of the file.
function ask(position, size) {
  self.postMessage({type: 'read', position, size});
}

async function start(message) {
  const {wasm, size: fileSize, lowerCaseTitles} = message;
  const output = new Collected();
  const progress = new Collected();
  const progressReader = new ProgressReader();
  const preview = new Preview();
  const changes = new Changes();
  let memory = null;
  // The module's memory, which never grows.
  let heap = null;
  let position = 0;
  let chunk = new Uint8Array(0);
  let chunkUsed = 0;
  let readError = null;
  let writeError = null;
  let exports = null;
  // Where the module keeps its stack while paused, and whether it is
  // unwinding to wait for a chunk or rewinding to go on with it.
  let pausedStack = 0;
  let unwinding = false;
  let rewinding = false;

  // Takes a chunk read from the file; returns false when it is short.
  const accept = (buffer, expected) => {
    chunk = new Uint8Array(buffer);
    chunkUsed = 0;
    if (chunk.length !== expected) {
      readError = {name: 'ShortRead', message: ''};
      return false;
    }
    position += chunk.length;
    // The next chunk is read while this one is converted.
    const following = nextChunk();
    if (following > 0) ask(position, following);
    self.postMessage({type: 'progress', bytes: position, size: fileSize,
      recipes: progressReader.recipes});
    return true;
  };
  // The file's size as it was when the user chose it: a file that gives
  // fewer bytes has changed or gone since, and may give none at all rather
  // than an error.
  const nextChunk = () => Math.min(kReadChunk, fileSize - position);
  const serve = (pointer, size) => {
    const take = Math.min(size, chunk.length - chunkUsed);
    heap.set(chunk.subarray(chunkUsed, chunkUsed + take), pointer);
    chunkUsed += take;
    return take;
  };
  // Pauses the conversion until the next chunk arrives: the module's stack
  // unwinds into pausedStack and convert() returns; run() calls it again to
  // rewind, and the call that paused is made again.
  const pause = () => {
    const words = new Int32Array(memory.buffer, pausedStack, 2);
    words[0] = pausedStack + 8;
    words[1] = pausedStack + 8 + kPausedStackBytes;
    unwinding = true;
    exports.asyncify_start_unwind(pausedStack);
    return 0;
  };
  const readInput = (pointer, size) => {
    if (rewinding) {
      exports.asyncify_stop_rewind();
      rewinding = false;
    }
    if (chunkUsed === chunk.length) {
      // The chunk used up is given back at once: left to the garbage
      // collector, the chunks pile up while the worker converts.
      if (chunk.length > 0 && chunk.buffer.transfer) chunk.buffer.transfer(0);
      chunk = new Uint8Array(0);
      chunkUsed = 0;
      const expected = nextChunk();
      if (expected === 0) return 0;
      if (arrived.length === 0) return pause();
      const {buffer, error} = arrived.shift();
      if (error) {
        readError = error;
        return -1;
      }
      if (!accept(buffer, expected)) return -1;
    }
    return serve(pointer, size);
  };
  // Converts the whole file, pausing as often as the conversion outruns the
  // page's reads.
  const run = async (flag) => {
    let result = exports.convert_listing_changes(flag);
    while (unwinding) {
      exports.asyncify_stop_unwind();
      unwinding = false;
      await nextArrival();
      rewinding = true;
      exports.asyncify_start_rewind(pausedStack);
      result = exports.convert_listing_changes(flag);
    }
    return result;
  };
  const imports = {
    env: {
      read_input: readInput,
      write_stream(stream, pointer, size) {
        try {
          const bytes = heap.subarray(pointer, pointer + size);
          if (stream === 1) {
            preview.add(bytes);
            output.add(bytes);
          } else if (stream === 3) {
            changes.list.add(bytes);
          } else {
            progressReader.add(bytes);
            progress.add(bytes);
          }
          return 1;
        } catch (error) {
          writeError = {name: error.name, message: error.message};
          return 0;
        }
      },
      report_change(kind, ...texts) {
        changes.add(kind, texts, heap);
      },
    },
    wasi_snapshot_preview1: {
      proc_exit(code) {
        throw new Error('the converter stopped with status ' + code);
      },
    },
  };

  let status;
  try {
    const {instance} = await WebAssembly.instantiate(wasm, imports);
    exports = instance.exports;
    memory = exports.memory;
    heap = new Uint8Array(memory.buffer);
    exports._initialize();
    pausedStack = exports.malloc(8 + kPausedStackBytes);
    if (pausedStack === 0) throw new Error('no memory for the converter');
    if (fileSize > 0) ask(0, nextChunk());
    status = kStatusNames[await run(lowerCaseTitles ? 1 : 0)];
  } catch (error) {
    self.postMessage({type: 'failed', message: String(error)});
    return;
  }
  self.postMessage({
    type: 'done',
    status,
    readError,
    writeError,
    bytes: position,
    recipes: progressReader.recipes,
    warningCount: progressReader.warningCount,
    warnings: progressReader.warnings,
    preview: status === 'converted' ? preview.recipes() : [],
    output: output.finish('application/octet-stream'),
    progress: progress.finish('text/plain'),
    wasmBytes: memory.buffer.byteLength,
    changes: changes.finish(),
  });
}
