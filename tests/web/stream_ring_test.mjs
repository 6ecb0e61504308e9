// The ring through which the page's reading thread hands a file to the
// engine (web/site/stream-ring.js, web/site/read-ahead-worker.js), run in
// Node with a worker thread standing in for the browser's worker: the engine
// slower than the reader, a read elsewhere in the middle of a stream, and a
// reader that never answers.
//
// usage: node tests/web/stream_ring_test.mjs SITE_FOLDER
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import vm from 'node:vm';
import { Worker } from 'node:worker_threads';

const site = path.resolve(process.argv[2] || 'build-web/site');
vm.runInThisContext(`${fs.readFileSync(path.join(site, 'stream-ring.js'), 'utf8')}
  globalThis.StreamRing = StreamRing; globalThis.StreamedReads = StreamedReads;`);
const { StreamRing, StreamedReads } = globalThis;

// read-ahead-worker.js in a worker thread, with the few names of a browser
// worker it uses.
const kBootstrap = `
  const { parentPort, workerData } = require('node:worker_threads');
  const fs = require('node:fs');
  const path = require('node:path');
  const vm = require('node:vm');
  globalThis.self = globalThis;
  globalThis.postMessage = (message) => parentPort.postMessage(message);
  globalThis.importScripts = (...files) => {
    for (const file of files) vm.runInThisContext(fs.readFileSync(path.join(workerData.site, file), 'utf8'));
  };
  importScripts('read-ahead-worker.js');
  parentPort.on('message', (data) => self.onmessage({ data }));`;

async function startReader() {
  const worker = new Worker(kBootstrap, { eval: true, workerData: { site } });
  const shared = StreamRing.create();
  const ready = new Promise((resolve) => worker.once('message', resolve));
  worker.postMessage({ type: 'init', shared });
  assert.deepEqual(await ready, { type: 'ready' });
  return { worker, ring: new StreamRing(shared) };
}

// Bytes that differ from piece to piece and from place to place.
function sampleBytes(size) {
  const bytes = new Uint8Array(size);
  let x = 12345;
  for (let i = 0; i < size; ++i) {
    x = (x * 1103515245 + 12345) >>> 0;
    bytes[i] = x >>> 24;
  }
  return bytes;
}

function pause(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

// Reads count bytes from position as the engine does, a window at a time.
function readAll(reads, file, position, count, windowSize, pauseMs = 0) {
  const out = new Uint8Array(count);
  let done = 0;
  while (done < count) {
    const n = reads.read(file, out, done, Math.min(windowSize, count - done), position + done);
    assert.notEqual(n, null, `a read at ${position + done} was not served`);
    assert.ok(n > 0, `no bytes at ${position + done}`);
    done += n;
    if (pauseMs) pause(pauseMs);
  }
  return out;
}

const size = 4.5 * StreamRing.kSlotSize + 12345;  // more than the ring holds
const bytes = sampleBytes(size);
const file = new Blob([bytes]);

test('an engine slower than the reader gets every byte in order, to the end', async () => {
  const { worker, ring } = await startReader();
  try {
    const reads = new StreamedReads(ring, worker, 10000);
    // 1 MiB at a time with a pause after each: the reader fills the whole
    // ring and must wait for each piece to be given back.
    const got = readAll(reads, file, 0, size, 1 << 20, 15);
    assert.ok(Buffer.from(got).equals(Buffer.from(bytes)));
    assert.equal(reads.current, null, 'the stream ends with the file');
  } finally {
    await worker.terminate();
  }
});

test('a read elsewhere starts a new stream, and the old one writes nothing more', async () => {
  const { worker, ring } = await startReader();
  try {
    const reads = new StreamedReads(ring, worker, 10000);
    const first = readAll(reads, file, 0, 1.5 * StreamRing.kSlotSize, 300000);
    assert.ok(Buffer.from(first).equals(Buffer.from(bytes.subarray(0, first.length))));
    pause(50);  // the old stream has run ahead meanwhile
    const from = 3 * StreamRing.kSlotSize + 777;
    const second = readAll(reads, file, from, size - from, 1 << 20, 5);
    assert.ok(Buffer.from(second).equals(Buffer.from(bytes.subarray(from))));
    const again = readAll(reads, file, 0, 2 * StreamRing.kSlotSize, 1 << 20);
    assert.ok(Buffer.from(again).equals(Buffer.from(bytes.subarray(0, again.length))));
  } finally {
    await worker.terminate();
  }
});

test('a reader that never answers leaves the reads to the caller', () => {
  const silent = { postMessage() {} };
  const reads = new StreamedReads(new StreamRing(StreamRing.create()), silent, 100);
  const buffer = new Uint8Array(16);
  const started = performance.now();
  assert.equal(reads.read(file, buffer, 0, 16, 0), null);
  assert.ok(performance.now() - started >= 100);
  // From then on at once: the patience is spent.
  const again = performance.now();
  assert.equal(reads.read(file, buffer, 0, 16, 0), null);
  assert.ok(performance.now() - again < 50);
});
