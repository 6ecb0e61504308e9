// The messages between the page and the engine's worker (check-worker.js),
// written down once: the worker loads this file with importScripts, the page
// with a script element before its modules, and the page's worker client
// (worker-client.js) is the only part of the page that sends or reads them.
// Every message is an object {type, ...} with one of the types below and
// the members named beside it.
'use strict';

// From the page to the worker.
const kToWorker = Object.freeze({
  // {module}: the engine compiled by an earlier worker (a
  // WebAssembly.Module), or null: the worker fetches lorvik-web.wasm and
  // compiles it itself, off the page's thread. Sent once, first.
  init: 'init',
  // {files: the File objects given, in the order of their volume letters;
  //  today: 'YYYY-MM-DD', the day the check runs on; asItStands: true when
  //  the user chose to check data that continues in a volume not given;
  //  maxFaults: how many faults to send in detail (all are counted)}
  check: 'check',
  // {request: a number the answer carries back; from, to: line numbers
  //  from 1}: the lines of the data of the last check between them.
  lines: 'lines',
  // {withConfirmed: true to apply the fixes to confirm as well as the safe
  //  ones}: the data of the last check with its fixes applied, made from
  //  the picked files' bytes (which stay as they are) and checked again.
  copy: 'copy',
});

// From the worker to the page.
const kFromWorker = Object.freeze({
  // {module}: the engine is ready; the page keeps the module for a worker
  // that replaces this one, which then fetches and compiles nothing.
  ready: 'ready',
  // {fraction}: the share of the data read so far, 0 to 1.
  progress: 'progress',
  // {outcome: the engine's outcome (docs/page-outcome.schema.json);
  //  protocol: the bytes lorvik INPUT OUTPUT writes (Uint8Array);
  //  mounted: the name each file given was checked under, null for one
  //  left out; today: the day checked on; and for measuring: seconds (the
  //  engine's), bytesRead, readSeconds (of the seconds, those spent
  //  reading), readAhead (read by a thread of its own), memoryBytes (the
  //  engine's memory, which only grows)}
  done: 'done',
  // {request: the request's number; lines: the lines, as
  //  docs/page-outcome.schema.json#/$defs/lines describes them}
  lines: 'lines',
  // {outcome: the corrected copy's check (as done's outcome), or null when
  //  no copy could be made; protocol: its bytes (Uint8Array); files: each
  //  volume of the copy, {name, bytes: Uint8Array}, in order}
  copied: 'copied',
  // {kind: one of kWorkerFailure; name: the file's name, with unreadable}
  failed: 'failed',
});

// Why the worker failed.
const kWorkerFailure = Object.freeze({
  load: 'load',              // the engine could not be fetched or compiled: no check can run
  unreadable: 'unreadable',  // a picked file can no longer be read (changed, moved or deleted)
  engine: 'engine',          // the engine or the worker itself failed during a check
});
