// The engine's worker (check-worker.js) as the page sees it. The client owns
// the worker: it starts it, replaces it after a cancel or a crash, and is the
// only part of the page that sends it messages or reads its answers (their
// types and members are those of check-messages.js). The page hears of it
// through the handlers it gives:
//   ready()            the engine can check
//   progress(fraction) the share of the data read, 0 to 1
//   done(message)      a check ended: kFromWorker.done's members
//   lines(message)     lines asked for: {request, lines}
//   copied(message)    a corrected copy made and checked: kFromWorker.copied's members
//   failed(name)       a check could not run: name is the file that can no
//                      longer be read, or null when the engine or the worker
//                      itself failed (the worker is then replaced)
//   unavailable()      the engine could not be fetched or compiled: no check
//                      can run
export class CheckWorker {
  #handlers;
  #worker = null;
  #module = null;  // the compiled engine, for a worker that replaces one
  #ready = false;
  #linesRequest = 0;

  constructor(handlers) {
    this.#handlers = handlers;
  }

  get ready() {
    return this.#ready;
  }

  // Starts a worker. The first fetches and compiles the engine itself, off
  // the page's thread; later ones are given the compiled engine.
  start() {
    const worker = new Worker('check-worker.js');
    this.#worker = worker;
    this.#ready = false;
    worker.onmessage = (event) => {
      if (worker === this.#worker) this.#take(event.data);  // else a worker ended by a cancel
    };
    worker.onerror = (event) => {
      // The browser's own message (in its language) is not the user's: the
      // worker is replaced and the page says what happened in its words.
      event.preventDefault();
      if (worker !== this.#worker) return;
      worker.terminate();
      this.start();
      this.#handlers.failed(null);
    };
    worker.postMessage({ type: kToWorker.init, module: this.#module });
  }

  // request: {files, today, asItStands, maxFaults}, as kToWorker.check has them.
  check(request) {
    this.#worker.postMessage({ type: kToWorker.check, ...request });
  }

  // The engine cannot be stopped mid-run from outside: its worker ends, and
  // a new one takes its place.
  cancel() {
    this.#worker.terminate();
    this.start();
  }

  // Asks for the lines from to to (from 1) of the data last checked; returns
  // the number the answer will carry.
  askLines(from, to) {
    this.#linesRequest += 1;
    this.#worker.postMessage({ type: kToWorker.lines, request: this.#linesRequest, from, to });
    return this.#linesRequest;
  }

  // Asks for the data last checked with its fixes applied (the fixes to
  // confirm too when withConfirmed), checked again.
  copy(withConfirmed) {
    this.#worker.postMessage({ type: kToWorker.copy, withConfirmed });
  }

  #take(message) {
    switch (message.type) {
      case kFromWorker.ready:
        if (message.module) this.#module = message.module;
        this.#ready = true;
        this.#handlers.ready();
        break;
      case kFromWorker.progress:
        this.#handlers.progress(message.fraction);
        break;
      case kFromWorker.done:
        this.#handlers.done(message);
        break;
      case kFromWorker.lines:
        this.#handlers.lines(message);
        break;
      case kFromWorker.copied:
        this.#handlers.copied(message);
        break;
      case kFromWorker.failed:
        if (message.kind === kWorkerFailure.load) this.#handlers.unavailable();
        else this.#handlers.failed(message.kind === kWorkerFailure.unreadable ? message.name : null);
        break;
    }
  }
}
