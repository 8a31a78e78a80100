// One conversion in a worker of its own: the user's file read in chunks with
// FileReaderSync, the WebAssembly module's output and progress collected in
// chunks into Blobs, so that the worker's memory stays the same whatever the
// file's size and the page never waits. The page ends the worker to cancel.
'use strict';

// Bytes read from the file at a time, and bytes of output or progress held
// in the worker before they join their Blob.
const kReadChunk = 1024 * 1024;
const kHeldBytes = 4 * 1024 * 1024;
// What the page is shown besides the totals.
const kWarningsKept = 500;
const kPreviewBytes = 16 * 1024;
const kPreviewRecipes = 3;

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

// The output or the progress: chunks copied out of the module's memory,
// joined into one Blob every few megabytes.
class Collected {
  constructor() {
    this.blob = new Blob([]);
    this.held = [];
    this.heldBytes = 0;
  }
  add(bytes) {
    this.held.push(bytes.slice());
    this.heldBytes += bytes.length;
    if (this.heldBytes >= kHeldBytes) this.join();
  }
  join() {
    if (this.held.length === 0) return;
    this.blob = new Blob([this.blob, ...this.held]);
    this.held = [];
    this.heldBytes = 0;
  }
  finish(type) {
    this.join();
    return new Blob([this.blob], {type});
  }
}

// Reads the progress stream's lines as they come: the recipe count (each
// recipe's line begins with its number), the unit warnings with the recipe
// they belong to and the ingredient line under them.
class ProgressReader {
  constructor() {
    this.recipes = 0;
    this.title = '';
    this.warningCount = 0;
    this.warnings = [];
    this.partial = new Uint8Array(0);
    this.awaitingLine = null;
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
    if (this.awaitingLine) {
      this.awaitingLine.line = shownText(bytes);
      this.awaitingLine = null;
      return;
    }
    if (bytes.length > 0 && bytes[0] >= 48 && bytes[0] <= 57) {
      let dash = 0;
      while (dash < bytes.length && bytes[dash] !== 45) dash++;
      this.recipes = Number(shownText(bytes.subarray(0, dash)));
      this.title = bytes.slice(dash + 1);
      return;
    }
    const text = shownText(bytes);
    if (text.startsWith(' Invalid unit (')) {
      this.warningCount++;
      if (this.warnings.length < kWarningsKept) {
        const warning = {
          recipe: this.recipes,
          title: shownText(this.title),
          text: text.trim(),
          line: '',
        };
        this.warnings.push(warning);
        this.awaitingLine = warning;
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

self.onmessage = async (event) => {
  const {wasm, file, size: fileSize, lowerCaseTitles} = event.data;
  const reader = new FileReaderSync();
  const output = new Collected();
  const progress = new Collected();
  const progressReader = new ProgressReader();
  const preview = new Preview();
  let memory = null;
  let position = 0;
  let chunk = new Uint8Array(0);
  let chunkUsed = 0;
  let readError = null;
  let writeError = null;

  const imports = {
    env: {
      read_input(pointer, size) {
        if (chunkUsed === chunk.length) {
          // The file's size as it was when the user chose it: a file that
          // gives fewer bytes has changed or gone since, and may give none
          // at all rather than an error.
          const expected = Math.min(kReadChunk, fileSize - position);
          if (expected === 0) return 0;
          try {
            chunk = new Uint8Array(reader.readAsArrayBuffer(
                file.slice(position, position + expected)));
          } catch (error) {
            readError = {name: error.name, message: error.message};
            return -1;
          }
          if (chunk.length !== expected) {
            readError = {name: 'ShortRead', message: ''};
            return -1;
          }
          chunkUsed = 0;
          position += chunk.length;
          self.postMessage({type: 'progress', bytes: position,
            size: fileSize, recipes: progressReader.recipes});
        }
        const take = Math.min(size, chunk.length - chunkUsed);
        new Uint8Array(memory.buffer, pointer, take).set(
            chunk.subarray(chunkUsed, chunkUsed + take));
        chunkUsed += take;
        return take;
      },
      write_stream(stream, pointer, size) {
        try {
          const bytes = new Uint8Array(memory.buffer, pointer, size);
          if (stream === 1) {
            preview.add(bytes);
            output.add(bytes);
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
    memory = instance.exports.memory;
    instance.exports._initialize();
    status = kStatusNames[instance.exports.convert(lowerCaseTitles ? 1 : 0)];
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
  });
};
