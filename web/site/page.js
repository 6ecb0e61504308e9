// Lorvik's page: the data file and its volumes are given, the engine checks
// them in its worker, and the page shows what the check found. Every text
// of the check (protocol, messages, notices, questions, labels, formatted
// values) comes from the engine in its outcome; every other text from
// kTexts (texts.js). The page only lays them out.
//
// This module runs the course of a check (start, cancel, end) and starts
// the page; each of the others does one job:
//   worker-client.js   the engine's worker: starting, cancelling, its messages
//   files.js           the files given: picked, dropped, opened by the app
//   continuation.js    the question for the next volume
//   verdict.js         the line in words above the rest
//   faults.js          the fault list and a fault's detail
//   explain.js         what the rules expect, the diagnoses, the corrected copy
//   protocol.js        the protocol: shown, saved, printed
//   recapitulation.js  the header values, the recapitulation and its chart
//   notices.js         the boxes of a check and the page's own notices
//   texts.js, dom.js   the texts and the elements
import { ask, isAsking, stopAsking, watchAnswers } from './continuation.js';
import { $ } from './dom.js';
import { clearCorrections, clearDiagnoses, showBasisLine, showCopy, showCorrections, showDiagnoses } from './explain.js';
import { clearFaults, showFaults, showLinesAround } from './faults.js';
import { addFiles, givenFiles, setFiles, watchForFiles, whenFilesChange } from './files.js';
import { addNotice, clearNotices } from './notices.js';
import { clearProtocol, printProtocol, saveProtocol, showProtocol } from './protocol.js';
import { clearValues, showValues } from './recapitulation.js';
import { say } from './texts.js';
import { clearVerdict, showFailedVerdict, showVerdictOf, verdictOf } from './verdict.js';
import { CheckWorker } from './worker-client.js';

const kMaxFaults = 1000;  // faults listed in detail; all are counted

let running = false;
let waiting = false;  // a check asked for before the engine was ready
let autoDate = '';    // the day the page put into the date field itself

const engine = new CheckWorker({
  ready() {
    updateButtons();
    if (waiting) startCheck(false);  // files given before the engine was ready
  },
  progress(fraction) {
    $('progress').value = fraction;
  },
  done: finishCheck,
  lines(message) {
    showLinesAround(message);
    showBasisLine(message);
  },
  copied(message) {
    showCopy(message, verdictOf);
  },
  failed: checkFailed,
  unavailable() {
    addNotice('warning', say('engineFailed'));
  },
});

function today() {
  const now = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

// While the question about the next volume is open, files picked or dropped
// are that volume: they join the ones given. Otherwise they replace them.
function takeFiles(files) {
  if (isAsking()) addFiles(files);
  else setFiles(files);
  startCheck(false);
}

function startCheck(asItStands) {
  const files = givenFiles();
  if (running || files.length === 0) return;
  waiting = !engine.ready;
  if (!engine.ready) return;
  // The day is taken now, not when the page was opened: a page left open
  // overnight checks against the day it checks on. A day the user chose
  // stays.
  const field = $('check-date');
  if (!field.value || field.value === autoDate) {
    autoDate = today();
    field.value = autoDate;
  }
  const date = field.value;
  running = true;
  clearResult();
  const [year, month, day] = date.split('-');
  $('check-day').textContent = say('checkDay', { day: `${day}.${month}.${year}` });
  $('check-day').hidden = false;
  $('progress-area').hidden = false;
  $('progress').value = 0;
  $('status-text').textContent = say('checking');
  updateButtons();
  engine.check({ files, today: date, asItStands: Boolean(asItStands), maxFaults: kMaxFaults });
}

function cancelCheck() {
  if (!running) return;
  engine.cancel();
  endRun();
  $('status-text').textContent = say('cancelled');
  $('progress-area').hidden = false;
  addNotice('information', say('cancelled'));
}

function endRun() {
  running = false;
  updateButtons();
}

function finishCheck(message) {
  endRun();
  const outcome = message.outcome;
  $('progress').value = 1;
  $('status-text').textContent = '';
  $('progress-area').hidden = true;
  // What the tests and the benchmark read of the check.
  document.body.dataset.lastCheck = JSON.stringify({
    result: outcome.result,
    seconds: message.seconds,
    bytesRead: message.bytesRead,
    readSeconds: message.readSeconds,
    readAhead: message.readAhead,
    memoryBytes: message.memoryBytes,
    faultCount: outcome.faultCount,
  });
  document.body.dataset.lastCheckDay = message.today;

  for (const notice of outcome.notices) {
    // The warning that a failed input shows says what the failure text says.
    if (outcome.question === null || notice.kind !== 'warning') addNotice(notice.kind, notice.text);
  }
  if (outcome.question !== null) {
    // The data continues in a volume the user did not give: ask.
    ask(outcome.question);
    return;
  }
  showNotJoined(message.mounted, outcome.volumes);
  showVerdictOf(outcome);
  showDiagnoses(outcome.diagnoses);
  showFaults(outcome, (from, to) => engine.askLines(from, to));
  showCorrections(outcome.corrections, (withConfirmed) => engine.copy(withConfirmed));
  showProtocol(message.protocol);
  showValues(outcome.values);
  $('verdict').focus();
}

// The check could not run: a picked file could no longer be read (changed,
// moved or deleted since it was picked; name is its name), or the worker
// itself failed (name null). The browser's own message (in its language) is
// not shown: the page says in its words what happened.
function checkFailed(name) {
  endRun();
  $('progress-area').hidden = true;
  $('status-text').textContent = '';
  showFailedVerdict(name !== null ? say('fileUnreadable', { name }) : say('workerFailed'));
}

// Files given that the check did not join (not the next volume of the
// data, or given after its end) are named.
function showNotJoined(mounted, volumes) {
  const joined = new Set(volumes.map((path) => path.slice(path.lastIndexOf('/') + 1)));
  const left = givenFiles().filter((file, i) => !joined.has(mounted[i]));
  if (left.length) addNotice('information', say('notJoined', { names: left.map((f) => f.name).join(', ') }));
}

function clearResult() {
  clearNotices();
  clearVerdict();
  clearFaults();
  clearDiagnoses();
  clearCorrections();
  stopAsking();
  clearProtocol();
  clearValues();
}

function updateButtons() {
  $('check-button').disabled = !engine.ready || running || givenFiles().length === 0;
  $('cancel-button').disabled = !running;
  $('file-input').disabled = running;
  // What the tests read of the engine's state.
  document.body.dataset.engine = engine.ready ? 'ready' : 'starting';
}

// The service worker keeps the page's files for use without a network
// (service-worker.js). Without it the page works as before, online only.
function keepForOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' }).catch(() => {});
}

autoDate = today();
$('check-date').value = autoDate;
whenFilesChange(updateButtons);
watchForFiles(takeFiles, () => running);
watchAnswers((files) => {
  addFiles(files);
  startCheck(false);
}, () => startCheck(true));
$('check-button').addEventListener('click', () => startCheck(false));
$('cancel-button').addEventListener('click', cancelCheck);
$('save-button').addEventListener('click', saveProtocol);
$('print-button').addEventListener('click', printProtocol);
// What the page needs only once it is shown waits until it is, each in a
// task of its own: the engine's worker (which fetches and compiles the
// engine on its own thread) and the service worker. Files given before the
// engine is ready wait for it.
window.addEventListener('load', () => {
  setTimeout(() => engine.start(), 0);
  setTimeout(keepForOffline, 0);
}, { once: true });
