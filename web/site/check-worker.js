// The page's engine in a Web Worker, so that the page never waits for a
// check. The picked files are mounted with WORKERFS: the engine reads them
// by slices, never whole; where the page is isolated from other sites, a
// second thread reads them ahead while the engine checks. The messages it
// takes and sends are those of check-messages.js.
'use strict';

importScripts('check-messages.js', 'lorvik-web.js', 'stream-ring.js');

const kMountDir = '/volumes';
let enginePromise = null;

// The engine's module: the one given, or lorvik-web.wasm of the site
// compiled here.
async function compiledEngine(module) {
  if (module) return module;
  const response = await fetch('lorvik-web.wasm');
  if (!response.ok) throw new Error(`lorvik-web.wasm: ${response.status}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

function loadEngine(module) {
  return createLorvik({
    // The module is compiled already (compiledEngine); nothing more is fetched.
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
    print: () => {},
    printErr: () => {},
  });
}

// Progress: the bytes the engine has read of the files (and of its
// temporary copy of them, when it joins into one) against their size.
const progress = { total: 1, readBytes: 0, readSeconds: 0, copies: false, lastPost: 0, unreadable: null };

function postProgress() {
  const now = performance.now();
  if (now - progress.lastPost < 100) return;
  progress.lastPost = now;
  const expected = progress.total * (progress.copies ? 2 : 1);
  self.postMessage({ type: kFromWorker.progress, fraction: Math.min(1, progress.readBytes / expected) });
}

// Counts what the engine reads and notes whether it writes a copy.
function watchReads(FS) {
  const read = FS.read;
  FS.read = function (stream, ...rest) {
    const started = performance.now();
    const n = read.call(this, stream, ...rest);
    progress.readSeconds += (performance.now() - started) / 1000;
    progress.readBytes += n;
    postProgress();
    return n;
  };
  const write = FS.write;
  FS.write = function (stream, ...rest) {
    if (!progress.copies && stream.path && !stream.path.startsWith(kMountDir + '/')) progress.copies = true;
    return write.call(this, stream, ...rest);
  };
}

// WORKERFS reads every call's bytes with a FileReaderSync of its own, and
// each such read costs far more than its bytes; the engine reads 1 MiB at a
// time. So a read takes a larger slice ahead into memory of the worker
// (not of the engine), and the following reads are served from it.
const kReadAhead = 16 << 20;

// A file the browser can no longer read (changed, moved or deleted since it
// was picked) is to the engine a failed read, as a disk error would be; the
// page is told which file it was, and shows no protocol the program would
// not have written.
const kEio = 29;  // EIO, as the engine's file system numbers it

function unreadable(FS, stream) {
  progress.unreadable = progress.unreadable || stream.node.name;
  return new FS.ErrnoError(kEio);
}

// Reads with FileReaderSync, a slice ahead at a time: the way every browser
// offers, and the one taken where the page is not isolated from other sites
// (no memory can be shared with a reading thread then).
function sliceReader(FS) {
  const reader = new FileReaderSync();
  let cache = { file: null, start: 0, bytes: new Uint8Array(0) };
  return function (stream, buffer, offset, wanted, position) {
    const file = stream.node.contents;
    if (cache.file !== file || position < cache.start || position + wanted > cache.start + cache.bytes.length) {
      const end = Math.min(file.size, position + Math.max(wanted, kReadAhead));
      let bytes;
      try {
        bytes = new Uint8Array(reader.readAsArrayBuffer(file.slice(position, end)));
      } catch (error) {
        throw unreadable(FS, stream);
      }
      cache = { file, start: position, bytes };
    }
    const from = position - cache.start;
    buffer.set(cache.bytes.subarray(from, from + wanted), offset);
    return wanted;
  };
}

// The engine's reads through read-ahead-worker.js (stream-ring.js), where
// the page is isolated; null otherwise. After the reading thread gave
// nothing for this long, the slice reader takes over.
let streamedReads = null;
const kPatienceMs = 30000;

// The reading thread, where memory can be shared with it; null otherwise,
// or when it does not start.
async function startReadingThread() {
  if (!self.crossOriginIsolated || typeof SharedArrayBuffer !== 'function') return null;
  const shared = StreamRing.create();
  const readerWorker = new Worker('read-ahead-worker.js');
  const ready = new Promise((resolve) => {
    readerWorker.onmessage = (event) => resolve(event.data.type === 'ready');
    readerWorker.onerror = () => resolve(false);
    setTimeout(() => resolve(false), 10000);
  });
  readerWorker.postMessage({ type: 'init', shared });
  if (!(await ready)) {
    readerWorker.terminate();
    return null;
  }
  return new StreamedReads(new StreamRing(shared), readerWorker, kPatienceMs);
}

function installReads(FS) {
  const WORKERFS = FS.filesystems.WORKERFS;
  const slices = sliceReader(FS);
  WORKERFS.stream_ops.read = function (stream, buffer, offset, length, position) {
    const file = stream.node.contents;
    if (position >= file.size) return 0;
    const wanted = Math.min(length, file.size - position);
    let streamed = null;
    try {
      if (streamedReads !== null) streamed = streamedReads.read(file, buffer, offset, wanted, position);
    } catch (error) {
      if (error instanceof UnreadableFile) throw unreadable(FS, stream);
      throw error;
    }
    return streamed !== null ? streamed : slices(stream, buffer, offset, wanted, position);
  };
}

// The names the files are given to the engine under. The engine names the
// next volume with the letter after the last one's in upper case, so a
// further volume named in lower case is given under its upper-case name; the
// first keeps its own, which the protocol shows. A file whose name another
// already has is left out (null).
function mountNames(files) {
  const taken = new Set();
  return files.map((file, i) => {
    const name = i === 0 ? file.name : file.name.slice(0, -1) + file.name.slice(-1).toUpperCase();
    if (taken.has(name)) return null;
    taken.add(name);
    return name;
  });
}

function mountFiles(Module, files, names) {
  const FS = Module.FS;
  try {
    FS.unmount(kMountDir);
  } catch (e) {
    // nothing mounted yet
  }
  try {
    FS.mkdir(kMountDir);
  } catch (e) {
    // made by an earlier check
  }
  // A File made of a File refers to the same bytes: nothing is copied.
  const named = files
    .map((file, i) => (names[i] === file.name || names[i] === null ? file
      : new File([file], names[i], { lastModified: file.lastModified })))
    .filter((file, i) => names[i] !== null);
  FS.mount(FS.filesystems.WORKERFS, { files: named }, kMountDir);
}

function withString(Module, text, use) {
  const size = Module.lengthBytesUTF8(text) + 1;
  const ptr = Module._malloc(size);
  try {
    Module.stringToUTF8(text, ptr, size);
    return use(ptr);
  } finally {
    Module._free(ptr);
  }
}

async function check(message) {
  const Module = await enginePromise;
  const names = mountNames(message.files);
  mountFiles(Module, message.files, names);
  progress.total = Math.max(1, message.files.reduce((sum, f) => sum + f.size, 0));
  progress.readBytes = 0;
  progress.readSeconds = 0;
  progress.copies = false;
  progress.unreadable = null;
  const [year, month, day] = message.today.split('-').map(Number);
  const started = performance.now();
  try {
    withString(Module, `${kMountDir}/${names[0]}`, (ptr) =>
      Module._lorvik_check(ptr, year, month, day, message.asItStands ? 1 : 0, message.maxFaults));
  } finally {
    if (streamedReads !== null) streamedReads.stop();
  }
  const seconds = (performance.now() - started) / 1000;
  if (progress.unreadable !== null) {
    self.postMessage({ type: kFromWorker.failed, kind: kWorkerFailure.unreadable, name: progress.unreadable });
    return;
  }
  const outcome = JSON.parse(Module.UTF8ToString(Module._lorvik_outcome_json()));
  const size = Module._lorvik_protocol_size();
  const ptr = Module._lorvik_protocol_data();
  const protocol = Module.HEAPU8.slice(ptr, ptr + size);
  self.postMessage({
    type: kFromWorker.done,
    outcome,
    protocol,
    mounted: names,
    today: message.today,
    seconds,
    bytesRead: progress.readBytes,
    readSeconds: progress.readSeconds,  // of the seconds, those spent reading the files
    readAhead: streamedReads !== null,  // read by a thread of its own while the engine checked
    // WebAssembly memory only grows, so its size now is its peak.
    memoryBytes: Module.HEAPU8.buffer.byteLength,
  }, [protocol.buffer]);
}

async function lines(message) {
  const Module = await enginePromise;
  let text;
  try {
    text = Module.UTF8ToString(Module._lorvik_lines_json(message.from, message.to));
  } finally {
    if (streamedReads !== null) streamedReads.stop();
  }
  self.postMessage({ type: kFromWorker.lines, request: message.request, lines: JSON.parse(text) });
}

// The corrected copy of the last check's data, written by the engine into
// memory of its own (kCopyDir, emptied first) from the picked files' bytes,
// checked there, handed to the page and forgotten here.
const kCopyDir = '/copy';

function emptyCopyDir(FS) {
  try {
    for (const name of FS.readdir(kCopyDir)) {
      if (name !== '.' && name !== '..') FS.unlink(`${kCopyDir}/${name}`);
    }
  } catch (e) {
    // no copy made yet
  }
}

async function copy(message) {
  const Module = await enginePromise;
  const FS = Module.FS;
  emptyCopyDir(FS);
  progress.unreadable = null;
  let failed;
  try {
    failed = withString(Module, kCopyDir, (ptr) => Module._lorvik_copy(ptr, message.withConfirmed ? 1 : 0)) !== 0;
  } finally {
    if (streamedReads !== null) streamedReads.stop();
  }
  if (failed || progress.unreadable !== null) {
    emptyCopyDir(FS);
    self.postMessage({ type: kFromWorker.copied, outcome: null, protocol: null, files: [] });
    return;
  }
  const outcome = JSON.parse(Module.UTF8ToString(Module._lorvik_copy_json()));
  const ptr = Module._lorvik_copy_protocol_data();
  const protocol = Module.HEAPU8.slice(ptr, ptr + Module._lorvik_copy_protocol_size());
  const files = outcome.volumes.map((path) => ({ name: path.slice(path.lastIndexOf('/') + 1), bytes: FS.readFile(path) }));
  emptyCopyDir(FS);
  self.postMessage({ type: kFromWorker.copied, outcome, protocol, files },
    [protocol.buffer, ...files.map((file) => file.bytes.buffer)]);
}

self.onmessage = (event) => {
  const message = event.data;
  let work;
  if (message.type === kToWorker.init) {
    const compiled = compiledEngine(message.module);
    enginePromise = compiled.then(loadEngine).then((Module) => {
      installReads(Module.FS);
      watchReads(Module.FS);
      return startReadingThread().then((reads) => {
        streamedReads = reads;
        return Module;
      });
    });
    work = compiled.then((module) => enginePromise.then(() => self.postMessage({ type: kFromWorker.ready, module })),
      () => {
        enginePromise.catch(() => {});  // told once, as load
        self.postMessage({ type: kFromWorker.failed, kind: kWorkerFailure.load });
      });
  } else if (message.type === kToWorker.check) {
    work = check(message);
  } else if (message.type === kToWorker.lines) {
    work = lines(message);
  } else if (message.type === kToWorker.copy) {
    work = copy(message);
  } else {
    return;
  }
  work.catch(() => self.postMessage({ type: kFromWorker.failed, kind: kWorkerFailure.engine }));
};
