// One conversion in a worker of its own, so that the page never waits: the
// user's file read by the page chunk by chunk as the worker asks for them
// (a browser may refuse a worker the file itself: WebKit does for a page
// opened from disk), the WebAssembly module's output and progress collected
// in chunks into Blobs, which the browser keeps outside the worker. The
// module's memory and the worker's buffers are the same whatever the file's
// size: one chunk being converted and the next on its way, each given back
// as soon as it is used up. The page ends the worker to cancel.
//
// The page sends the module, compiled once for the page, as soon as it
// makes the worker, and the file's size when there is one to convert; the
// worker makes its instance in between, so that a conversion starts at
// once.
'use strict';

// Bytes read from the file at a time (each read is a round trip to the
// browser's own process, so they are large; bench/README.md), and bytes of
// output or progress gathered in the worker before they become a part of
// their Blob.
const kReadChunk = 8 * 1024 * 1024;
const kPartBytes = 4 * 1024 * 1024;
// The module's stack, saved while the conversion waits for a chunk: the
// conversion's calls hold far less.
const kPausedStackBytes = 64 * 1024;
// The changes listed on the page; the list saved has them all.
const kChangesKept = 1000;

// The module's statuses (web_entry.cc).
const kStatusNames = ['converted', 'not-export', 'read-failed',
  'output-failed', 'progress-failed', 'no-memory'];

// Gives back an ArrayBuffer's bytes at once: left to the garbage collector,
// which does not run while the module converts, they pile up. The buffer
// is handed to a channel whose other end is closed, which drops it with
// its bytes; detached by ArrayBuffer.prototype.transfer(0), its bytes
// stay in Chromium until the worker ends.
const sink = new MessageChannel();
sink.port2.close();
function release(buffer) {
  if (buffer.byteLength === 0) return;
  sink.port1.postMessage(null, [buffer]);
}

// The output or the progress: copied out of the module's memory into one
// buffer, used again for the whole run, which becomes a part of the Blob
// each time it is full; the Blob is made of its parts once, at the end, so
// that the browser holds each byte once. A new buffer for each part, handed
// to the page, would be garbage that no collection frees while the page
// idles.
class Collected {
  constructor() {
    this.parts = [];
    this.buffer = new Uint8Array(kPartBytes);
    this.used = 0;
  }
  add(bytes) {
    for (let at = 0; at < bytes.length;) {
      const take = Math.min(bytes.length - at, kPartBytes - this.used);
      this.buffer.set(bytes.subarray(at, at + take), this.used);
      this.used += take;
      at += take;
      if (this.used === kPartBytes) this.join();
    }
  }
  join() {
    if (this.used === 0) return;
    this.parts.push(new Blob([this.buffer.subarray(0, this.used)]));
    this.used = 0;
  }
  finish(type) {
    this.join();
    release(this.buffer.buffer);
    const blob = new Blob(this.parts, {type});
    this.parts = [];
    return blob;
  }
}

// The changes the module reports, as data: every one counted by its kind,
// the first kChangesKept kept to be listed, and all of them as the lines
// of the list the page saves. Texts are bytes, which the page turns into
// text.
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
    const text = (i) => heap.slice(texts[2 * i], texts[2 * i] + texts[2 * i + 1]);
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

// Asks the page for the bytes [position, position + size) of the file.
function ask(position, size) {
  self.postMessage({type: 'read', position, size});
}

// Runs the conversion on the instance, pausing as often as it outruns the
// page's reads; resolves to the message for the page.
async function convert(instance, {size: fileSize, lowerCaseTitles}) {
  const {exports, pausedStack} = instance;
  const heap = new Uint8Array(exports.memory.buffer);
  const output = new Collected();
  const progress = new Collected();
  const changes = new Changes();
  let position = 0;
  let chunk = new Uint8Array(0);
  let chunkUsed = 0;
  let readError = null;
  let writeError = null;
  // Whether the module is unwinding its stack to wait for a chunk, or
  // rewinding it to go on with one.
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
      recipes: exports.recipes()});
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
  // unwinds into pausedStack and its convert() returns; run() calls it
  // again to rewind, and the call that paused is made again.
  const pause = () => {
    const words = new Int32Array(exports.memory.buffer, pausedStack, 2);
    words[0] = pausedStack + 8;
    words[1] = pausedStack + 8 + kPausedStackBytes;
    unwinding = true;
    exports.asyncify_start_unwind(pausedStack);
    return 0;
  };
  const read = (pointer, size) => {
    if (rewinding) {
      exports.asyncify_stop_rewind();
      rewinding = false;
    }
    if (chunkUsed === chunk.length) {
      release(chunk.buffer);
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
  streams = {
    read,
    position: () => position,
    change: (kind, texts) => changes.add(kind, texts, heap),
    write(stream, pointer, size) {
      try {
        const bytes = heap.subarray(pointer, pointer + size);
        (stream === 1 ? output : stream === 2 ? progress : changes.list).add(bytes);
        return 1;
      } catch (error) {
        writeError = {name: error.name, message: error.message};
        return 0;
      }
    },
  };

  if (fileSize > 0) ask(0, nextChunk());
  const status = kStatusNames[await run(lowerCaseTitles ? 1 : 0)];
  release(chunk.buffer);

  // What the page shows, as the module kept it: bytes, which the page
  // turns into text.
  const text = (pointer, length) => heap.slice(pointer, pointer + length);
  const warnings = [];
  for (let i = 0; i < exports.listed_warnings(); i++) {
    const part = (which) => text(exports.warning_text(i, which),
        exports.warning_size(i, which));
    warnings.push({recipe: exports.warning_recipe(i), title: part(0),
      text: part(1), line: part(2)});
  }
  return {
    type: 'done',
    status,
    output: output.finish('application/octet-stream'),
    progress: progress.finish('text/plain'),
    changes: changes.finish(),
    readError,
    writeError,
    bytes: position,
    recipes: exports.recipes(),
    warningCount: exports.warnings(),
    warnings,
    preview: status === 'converted' ?
      text(exports.preview_text(), exports.preview_size()) : new Uint8Array(0),
    wasmBytes: exports.memory.buffer.byteLength,
  };
}

// The instance, made once the module comes, with the room where it keeps
// its stack while paused; its imports call through to the conversion's
// streams, which convert() sets.
let ready = null;
let streams = null;
function instantiate(module) {
  const imports = {
    env: {
      read_input: (pointer, size) => streams.read(pointer, size),
      write_stream: (stream, pointer, size) =>
        streams.write(stream, pointer, size),
      report_change: (kind, ...texts) => streams.change(kind, texts),
    },
    wasi_snapshot_preview1: {
      proc_exit(code) {
        throw new Error('the converter stopped with status ' + code);
      },
    },
  };
  return WebAssembly.instantiate(module, imports).then((result) => {
    // Given bytes, instantiate gives the module too; given a module, the
    // instance alone.
    const instance = result.instance || result;
    instance.exports._initialize();
    const pausedStack = instance.exports.malloc(8 + kPausedStackBytes);
    if (pausedStack === 0) throw new Error('no memory for the converter');
    return {exports: instance.exports, pausedStack};
  });
}

// A browser that cannot hand the compiled module over says so here.
self.onmessageerror = () => {
  ready = Promise.reject(new Error('the converter could not be handed to its worker'));
  ready.catch(() => {});
};

self.onmessage = async (event) => {
  const message = event.data;
  if (message.type === 'chunk') {
    arrived.push(message);
    if (wakeUp) wakeUp();
    wakeUp = null;
    return;
  }
  if (message.type === 'module') {
    ready = instantiate(message.module);
    ready.catch(() => {});
    return;
  }
  let instance;
  try {
    if (!ready) throw new Error('the converter did not reach its worker');
    instance = await ready;
  } catch (error) {
    self.postMessage({type: 'failed', message: String(error)});
    return;
  }
  let done;
  try {
    done = await convert(instance, message);
  } catch (error) {
    // The module stopped part of the way through.
    self.postMessage({type: 'stopped', message: String(error),
      recipes: instance.exports.recipes(), bytes: streams ? streams.position() : 0,
      size: message.size});
    return;
  }
  self.postMessage(done);
};
