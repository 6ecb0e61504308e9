// Reads a picked file ahead of the engine, in a thread of its own, into a
// ring of slots in memory shared with the engine's worker. The engine reads
// synchronously; the browser reads files fastest asynchronously, as a
// stream. With the two apart, the file is read while the engine checks what
// was read before, and the check takes about as long as the slower of them.
//
// The ring's layout and the slots' states are those of stream-ring.js. The
// engine's worker starts a stream by raising the generation in the shared
// control words and sending {type: 'stream', file, start, generation}; a
// stream whose generation is no longer the current one stops at once.
'use strict';

importScripts('stream-ring.js');

let ring = null;

// Fills slot-sized pieces of a file from start on, one after the other:
// fill() resolves to {bytes, ended}. A byte stream is read straight into the
// piece where the browser offers one, else chunk by chunk.
function slotFiller(file, start) {
  const size = StreamRing.kSlotSize;
  const stream = file.slice(start).stream();
  let byob = null;
  try {
    byob = stream.getReader({ mode: 'byob' });
  } catch (notByteStream) {
    byob = null;
  }
  if (byob !== null) {
    let buffer = new ArrayBuffer(size);
    return {
      async fill() {
        let filled = 0;
        while (filled < size) {
          // The read takes the buffer over and gives it back with the bytes.
          const { done, value } = await byob.read(new Uint8Array(buffer, filled, size - filled));
          if (done) return { bytes: new Uint8Array(value ? value.buffer : buffer, 0, filled), ended: true };
          buffer = value.buffer;
          filled += value.byteLength;
        }
        return { bytes: new Uint8Array(buffer, 0, filled), ended: false };
      },
      cancel: () => byob.cancel().catch(() => {}),
    };
  }
  const reader = stream.getReader();
  const piece = new Uint8Array(size);
  let pending = new Uint8Array(0);
  return {
    async fill() {
      let filled = 0;
      while (filled < size) {
        if (pending.length === 0) {
          const { done, value } = await reader.read();
          if (done) return { bytes: piece.subarray(0, filled), ended: true };
          pending = value;
        }
        const n = Math.min(pending.length, size - filled);
        piece.set(pending.subarray(0, n), filled);
        pending = pending.subarray(n);
        filled += n;
      }
      return { bytes: piece, ended: false };
    },
    cancel: () => reader.cancel().catch(() => {}),
  };
}

// A file that cannot be read (changed, moved or deleted since it was
// picked) gives its slot the state kFailed, and the engine is told.
async function fillOrFail(filler) {
  try {
    return await filler.fill();
  } catch (unreadable) {
    return null;
  }
}

async function stream(file, start, generation) {
  const filler = slotFiller(file, start);
  const stale = () => ring.generation() !== generation;
  try {
    for (let slot = 0; ; slot = (slot + 1) % StreamRing.kSlots) {
      if (stale()) return;
      const piece = await fillOrFail(filler);
      while (!ring.isFreeFor(slot, generation)) {
        if (stale()) return;
        await ring.waitWhileHeld(slot);
      }
      // No await lies between this last look at the generation and the
      // copy into the ring, so a stale stream never writes a newer one's slot.
      if (stale()) return;
      if (piece === null) {
        ring.publish(slot, generation, new Uint8Array(0), StreamRing.kFailed);
        return;
      }
      ring.publish(slot, generation, piece.bytes, piece.ended ? StreamRing.kEnd : StreamRing.kFull);
      if (piece.ended) return;
    }
  } finally {
    filler.cancel();
  }
}

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'init') {
    ring = new StreamRing(message.shared);
    self.postMessage({ type: 'ready' });
  } else if (message.type === 'stream') {
    stream(message.file, message.start, message.generation);
  }
};
