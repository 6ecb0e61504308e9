// The ring through which read-ahead-worker.js hands a file's bytes to the
// engine's worker: kSlots slots of kSlotSize bytes in a SharedArrayBuffer,
// filled in order by the reader and emptied in order by the engine, and a
// few control words beside them:
//   word 0            the current generation: the engine raises it to start
//                     a stream (or to stop one); a slot of another
//                     generation is free to the reader and empty to the engine
//   per slot, 3 words its state (kFree, kFull, kEnd: the last bytes of the
//                     file, kFailed: the file could not be read), the
//                     generation that filled it, and how many bytes it holds
// The engine waits synchronously (Atomics.wait), the reader asynchronously.
'use strict';

class StreamRing {
  static kSlots = 4;
  static kSlotSize = 4 << 20;
  static kFree = 0;
  static kFull = 1;
  static kEnd = 2;
  static kFailed = 3;

  static create() {
    return {
      data: new SharedArrayBuffer(StreamRing.kSlots * StreamRing.kSlotSize),
      control: new SharedArrayBuffer(4 * (1 + 3 * StreamRing.kSlots)),
    };
  }

  constructor(shared) {
    this.data = new Uint8Array(shared.data);
    this.control = new Int32Array(shared.control);
  }

  static stateWord(slot) { return 1 + 3 * slot; }

  generation() { return Atomics.load(this.control, 0); }

  // A new generation: whatever stream ran stops, and every slot is free.
  nextGeneration() {
    const generation = Atomics.add(this.control, 0, 1) + 1;
    for (let slot = 0; slot < StreamRing.kSlots; ++slot) Atomics.notify(this.control, StreamRing.stateWord(slot));
    return generation;
  }

  // The reader's side.
  isFreeFor(slot, generation) {
    const word = StreamRing.stateWord(slot);
    return Atomics.load(this.control, word) === StreamRing.kFree || Atomics.load(this.control, word + 1) !== generation;
  }

  // Resolves when the slot's state may have changed (or after a while).
  waitWhileHeld(slot) {
    const word = StreamRing.stateWord(slot);
    const state = Atomics.load(this.control, word);
    if (typeof Atomics.waitAsync === 'function') {
      const wait = Atomics.waitAsync(this.control, word, state, 1000);
      return wait.async ? wait.value : Promise.resolve();
    }
    return new Promise((resolve) => setTimeout(resolve, 1));
  }

  publish(slot, generation, bytes, state) {
    const word = StreamRing.stateWord(slot);
    this.data.set(bytes, slot * StreamRing.kSlotSize);
    Atomics.store(this.control, word + 2, bytes.length);
    Atomics.store(this.control, word + 1, generation);
    Atomics.store(this.control, word, state);
    Atomics.notify(this.control, word);
  }

  // The engine's side. The slot's state once the given generation filled it,
  // or null when nothing came within patienceMs.
  waitFilled(slot, generation, patienceMs) {
    const word = StreamRing.stateWord(slot);
    const end = performance.now() + patienceMs;
    for (;;) {
      const state = Atomics.load(this.control, word);
      if (state !== StreamRing.kFree && Atomics.load(this.control, word + 1) === generation) return state;
      const left = end - performance.now();
      if (left <= 0) return null;
      Atomics.wait(this.control, word, state, Math.min(left, 50));
    }
  }

  filledLength(slot) { return Atomics.load(this.control, StreamRing.stateWord(slot) + 2); }

  bytes(slot, from, count) {
    const start = slot * StreamRing.kSlotSize + from;
    return this.data.subarray(start, start + count);
  }

  release(slot) {
    const word = StreamRing.stateWord(slot);
    Atomics.store(this.control, word, StreamRing.kFree);
    Atomics.notify(this.control, word);
  }
}

// The engine's side: reads that go on where the last one ended, as the
// engine reads a volume from its start to its end, are served from the ring;
// a read elsewhere starts a new stream there. Once the reading thread gave
// nothing for patienceMs, every read is left to the caller.

class UnreadableFile extends Error {}

class StreamedReads {
  constructor(ring, readerWorker, patienceMs) {
    this.ring = ring;
    this.readerWorker = readerWorker;
    this.patienceMs = patienceMs;
    this.current = null;  // {file, next: its position, slot, offset in the slot, generation}
    this.disabled = false;
  }

  start(file, position) {
    const generation = this.ring.nextGeneration();
    this.readerWorker.postMessage({ type: 'stream', file, start: position, generation });
    this.current = { file, next: position, slot: 0, offset: 0, generation };
    return this.current;
  }

  // Ends the stream, if one runs: the reading thread lets the file go.
  stop() {
    if (this.current !== null) this.ring.nextGeneration();
    this.current = null;
  }

  // Copies up to wanted bytes of file at position into buffer at offset;
  // returns how many, or null when the read is left to the caller. Throws
  // UnreadableFile when the browser could not read the file.
  read(file, buffer, offset, wanted, position) {
    let current = this.current;
    if (current === null || current.file !== file || current.next !== position) {
      if (this.disabled) return null;
      current = this.start(file, position);
    }
    const state = this.ring.waitFilled(current.slot, current.generation, this.patienceMs);
    if (state === null) {
      this.stop();
      this.disabled = true;
      return null;
    }
    if (state === StreamRing.kFailed) {
      this.stop();
      throw new UnreadableFile(file.name);
    }
    const length = this.ring.filledLength(current.slot);
    const n = Math.min(wanted, length - current.offset);
    buffer.set(this.ring.bytes(current.slot, current.offset, n), offset);
    current.offset += n;
    current.next += n;
    if (current.offset === length) {
      if (state === StreamRing.kEnd) {
        this.stop();
      } else {
        this.ring.release(current.slot);
        current.slot = (current.slot + 1) % StreamRing.kSlots;
        current.offset = 0;
      }
    }
    return n;
  }
}
