// Lorvik's page: picks the data file and its volumes, has the engine in a
// worker check them, and shows what the check found. Every text of the
// check (protocol, messages, notices, questions, labels, formatted values)
// comes from the engine in its outcome; every other text from kTexts
// (page-texts.js, written by the build from the program's tables). The page
// only lays them out.
'use strict';

const kMaxFaults = 1000;      // faults listed in detail; all are counted
const kLinesAround = 3;       // lines shown before and after a faulty one

const $ = (id) => document.getElementById(id);

// The text of key, with its {name} parts filled from values.
function say(key, values = {}) {
  return kTexts[key].replace(/\{(\w+)\}/g, (part, name) => String(values[name]));
}

const state = {
  wasmModule: null,
  worker: null,
  ready: false,
  running: false,
  files: [],              // the volumes given, ordered by their volume letters
  protocolBytes: null,
  outcome: null,
  selectedRow: null,
  linesRequest: 0,
  waiting: false,         // a check asked for before the engine was ready
  autoDate: '',           // the day the page put into the date field itself
};

// ---- the worker -------------------------------------------------------

function startWorker() {
  const worker = new Worker('check-worker.js');
  state.worker = worker;
  state.ready = false;
  worker.onmessage = (event) => onWorkerMessage(worker, event.data);
  worker.onerror = (event) => {
    // The browser's own message (in its language) is not the user's: the
    // worker is replaced and the page says what happened in its words.
    event.preventDefault();
    if (worker !== state.worker) return;
    worker.terminate();
    startWorker();
    onWorkerFailure(worker, { kind: 'engine' });
  };
  worker.postMessage({ type: 'init', module: state.wasmModule });
}

function onWorkerMessage(worker, message) {
  if (worker !== state.worker) return;  // a worker ended by a cancel
  switch (message.type) {
    case 'ready':
      // The first worker compiles the engine; the page keeps the module for
      // the workers that replace it, which then fetch and compile nothing.
      if (message.module) state.wasmModule = message.module;
      state.ready = true;
      updateButtons();
      if (state.waiting) startCheck(false);  // files given before the engine was ready
      break;
    case 'progress':
      $('progress').value = message.fraction;
      break;
    case 'done':
      finishCheck(message);
      break;
    case 'lines':
      showLinesAround(message);
      break;
    case 'failed':
      onWorkerFailure(worker, message);
      break;
  }
}

// The check could not run: a picked file could no longer be read (changed,
// moved or deleted since it was picked), or the worker itself failed. Or no
// check can run: the engine could not be fetched or compiled. The browser's
// own message (in its language) is not shown: the page says in its words
// what the user can do.
function onWorkerFailure(worker, failure) {
  if (failure.kind === 'load') {
    if (worker === state.worker) addNotice('warning', say('engineFailed'));
    return;
  }
  if (worker !== state.worker && failure.kind !== 'engine') return;
  endRun();
  $('progress-area').hidden = true;
  $('status-text').textContent = '';
  const reason = failure.kind === 'unreadable'
    ? say('fileUnreadable', { name: failure.name })
    : say('workerFailed');
  showVerdict('failed', say('verdictFailed', { reason }));
}

// ---- choosing the files -----------------------------------------------

// The volume letter is the last character of the name; A before B before C.
function volumeLetter(file) {
  return file.name.slice(-1).toUpperCase();
}

function setFiles(files) {
  const byName = new Map();
  for (const file of files) byName.set(file.name, file);
  state.files = [...byName.values()].sort((a, b) => {
    const byLetter = volumeLetter(a).localeCompare(volumeLetter(b));
    return byLetter !== 0 ? byLetter : a.name.localeCompare(b.name);
  });
  $('chosen-files').textContent = state.files.length
    ? say('chosenFiles', { names: state.files.map((f) => f.name).join(', ') })
    : '';
  updateButtons();
}

function addFiles(files) {
  setFiles([...state.files, ...files]);
}

// While the question about the next volume is open, files picked or dropped
// are that volume: they join the ones given. Otherwise they replace them.
function takeFiles(files) {
  if (!$('continuation').hidden) addFiles(files);
  else setFiles(files);
}

function today() {
  const now = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

// ---- a check ----------------------------------------------------------

function startCheck(asItStands) {
  if (state.running || state.files.length === 0) return;
  state.waiting = !state.ready;
  if (!state.ready) return;
  // The day is taken now, not when the page was opened: a page left open
  // overnight checks against the day it checks on. A day the user chose
  // stays.
  const field = $('check-date');
  if (!field.value || field.value === state.autoDate) {
    state.autoDate = today();
    field.value = state.autoDate;
  }
  const date = field.value;
  state.running = true;
  clearResult();
  const [year, month, day] = date.split('-');
  $('check-day').textContent = say('checkDay', { day: `${day}.${month}.${year}` });
  $('check-day').hidden = false;
  $('progress-area').hidden = false;
  $('progress').value = 0;
  $('status-text').textContent = say('checking');
  updateButtons();
  state.worker.postMessage({
    type: 'check',
    files: state.files,
    today: date,
    asItStands: Boolean(asItStands),
    maxFaults: kMaxFaults,
  });
}

function cancelCheck() {
  if (!state.running) return;
  // The engine cannot be stopped mid-run from outside: its worker ends, and
  // a new one takes its place.
  state.worker.terminate();
  startWorker();
  endRun();
  $('status-text').textContent = say('cancelled');
  $('progress-area').hidden = false;
  addNotice('information', say('cancelled'));
}

function endRun() {
  state.running = false;
  updateButtons();
}

function finishCheck(message) {
  endRun();
  const outcome = message.outcome;
  state.outcome = outcome;
  $('progress').value = 1;
  $('status-text').textContent = '';
  $('progress-area').hidden = true;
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
    $('continuation-text').textContent = outcome.question;
    $('continuation').hidden = false;
    // Enter or space on the focused input picks the volume (the "Ano").
    $('continuation-input').focus();
    return;
  }
  showNotJoined(message.mounted, outcome.volumes);
  showVerdictOf(outcome);
  showFaults(outcome);
  showProtocol(message.protocol);
  showValues(outcome.values);
  $('verdict').focus();
}

// Files given that the check did not join (not the next volume of the
// data, or given after its end) are named.
function showNotJoined(mounted, volumes) {
  const joined = new Set(volumes.map((path) => path.slice(path.lastIndexOf('/') + 1)));
  const left = state.files.filter((file, i) => !joined.has(mounted[i]));
  if (left.length) addNotice('information', say('notJoined', { names: left.map((f) => f.name).join(', ') }));
}

// ---- the verdict: one line in words above the rest ----------------------

function showVerdict(kind, text) {
  const verdict = $('verdict');
  verdict.className = `verdict ${kind}`;
  verdict.textContent = text;
  verdict.hidden = false;
}

function showVerdictOf(outcome) {
  if (outcome.result !== 0) {
    const reason = (outcome.failure || say('unknownError')).replace(/\s*\r?\n\s*/g, ' ').trim();
    showVerdict('failed', say('verdictFailed', { reason }));
  } else if (outcome.faultCount > 0) {
    showVerdict('faulty', faultVerdict(outcome.faultCount, outcome.faults[0]));
  } else {
    const total = outcome.values.recap[0];
    showVerdict('in-order', say('verdictInOrder', {
      records: total.count11 + total.count32,
      count11: total.shown.count11,
      sum11: total.shown.sum11,
      count32: total.shown.count32,
      sum32: total.shown.sum32,
    }));
  }
}

// The verdict on a faulty file names what its first fault concerns, as the
// fault's marked stretch shows it: the field the stretch lies in, or the
// fields it spans (the header's two turnover codes judged together). A
// fault about the whole line (a line of the wrong length, a line out of
// place, a missing line) marks the line from its first byte to its end, or
// nothing at all: no field is to blame, so the verdict names the line and
// says the fault's own message.
function faultVerdict(count, fault) {
  const from = fault.column;
  const to = fault.column + fault.count;
  // The fields cover the line up to its line end, the last one to the end.
  const lineEnd = fault.fields.reduce((end, f) => Math.max(end, f.column + f.width), 0);
  const values = { count, line: fault.line, column: from + 1 };
  if (fault.count === 0 || (from === 0 && to >= lineEnd)) {
    const message = fault.message.replace(/\s*\r?\n\s*/g, ' ').trim();
    return say('verdictFaultsLine', { ...values, message });
  }
  const marked = fault.fields.filter((f) => from < f.column + f.width && to > f.column);
  if (marked.length === 1) return say('verdictFaults', { ...values, field: marked[0].name });
  if (marked.length > 1) return say('verdictFaultsFields', { ...values, fields: marked.map((f) => f.name).join(', ') });
  return say('verdictFaultsNoField', values);
}

function clearResult() {
  $('notices').replaceChildren();
  $('verdict').hidden = true;
  $('verdict').textContent = '';
  // Nothing of the last check's faults stays beside the next one's.
  $('fault-table').querySelector('tbody').replaceChildren();
  $('fault-summary').textContent = '';
  const hint = document.createElement('p');
  hint.className = 'hint';
  hint.textContent = say('faultHint');
  $('fault-detail').replaceChildren(hint);
  $('continuation').hidden = true;
  $('result').hidden = true;
  $('faults-section').hidden = true;
  $('values-section').hidden = true;
  $('protocol').textContent = '';
  $('print-view').textContent = '';
  state.protocolBytes = null;
  state.outcome = null;
  state.selectedRow = null;
}

function updateButtons() {
  $('check-button').disabled = !state.ready || state.running || state.files.length === 0;
  $('cancel-button').disabled = !state.running;
  $('file-input').disabled = state.running;
}

// ---- notices ----------------------------------------------------------

const kNoticeTitleKeys = { information: 'informationTitle', warning: 'warningTitle', question: 'questionTitle' };

function addNotice(kind, text) {
  const box = document.createElement('div');
  box.className = `notice ${kind}`;
  const title = document.createElement('strong');
  title.textContent = say(kNoticeTitleKeys[kind] || kNoticeTitleKeys.warning);
  const body = document.createElement('pre');
  body.textContent = text.replace(/\r\n/g, '\n');
  box.append(title, body);
  $('notices').append(box);
}

// ---- the protocol -----------------------------------------------------

function protocolText(bytes) {
  return new TextDecoder('windows-1250').decode(bytes).replace(/\r\n/g, '\n');
}

function showProtocol(bytes) {
  state.protocolBytes = bytes;
  const text = protocolText(bytes);
  $('protocol').textContent = text;
  $('print-view').textContent = text;
  $('result').hidden = false;
}

function protocolFileName() {
  return `${state.files.length ? state.files[0].name : say('protocolFileName')}.txt`;
}

// The protocol as lorvik INPUT OUTPUT writes it: Windows-1250, CR LF.
function saveProtocol() {
  if (!state.protocolBytes) return;
  const blob = new Blob([state.protocolBytes], { type: 'text/plain; charset=windows-1250' });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = protocolFileName();
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function printProtocol() {
  const title = document.title;
  document.title = say('recapitulation');  // the name of the print job
  window.addEventListener('afterprint', () => { document.title = title; }, { once: true });
  window.print();
}

// ---- the faults -------------------------------------------------------

function showFaults(outcome) {
  const tbody = $('fault-table').querySelector('tbody');
  tbody.replaceChildren();
  if (outcome.faultCount === 0) return;
  $('faults-section').hidden = false;
  const shown = outcome.faults.length;
  $('fault-summary').textContent = shown < outcome.faultCount
    ? say('faultCountListed', { count: outcome.faultCount, listed: shown })
    : say('faultCount', { count: outcome.faultCount });
  outcome.faults.forEach((fault, index) => {
    const row = document.createElement('tr');
    const select = document.createElement('button');
    select.type = 'button';
    select.textContent = fault.title;
    select.addEventListener('click', () => selectFault(index, row));
    const cells = [fault.line, fault.column + 1, fault.code, fault.message.replace(/\r\n/g, ' ')];
    const first = document.createElement('td');
    first.append(select);
    row.append(first, ...cells.map((value, i) => {
      const td = document.createElement('td');
      td.textContent = String(value);
      if (i < 2) td.className = 'number';
      return td;
    }));
    row.dataset.index = String(index);
    tbody.append(row);
  });
  // The first fault's record is shown at once.
  if (outcome.faults.length) selectFault(0, tbody.rows[0], false);
}

// A value with the faulty characters marked.
function markedValue(chars, from, to, badFrom, badTo) {
  const span = document.createElement('span');
  span.className = 'value';
  for (let i = from; i < to; ++i) {
    if (i >= badFrom && i < badTo) {
      const mark = document.createElement('mark');
      mark.textContent = chars[i];
      span.append(mark);
    } else {
      span.append(chars[i]);
    }
  }
  return span;
}

function selectFault(index, row, focus = true) {
  const fault = state.outcome.faults[index];
  if (state.selectedRow) state.selectedRow.classList.remove('selected');
  row.classList.add('selected');
  state.selectedRow = row;

  const detail = $('fault-detail');
  detail.replaceChildren();
  const heading = document.createElement('h3');
  heading.textContent = `${fault.heading} (${fault.code})`;
  const message = document.createElement('pre');
  message.className = 'message';
  message.textContent = fault.message.replace(/\r\n/g, '\n');
  detail.append(heading, message);

  const badFrom = fault.column;
  const badTo = fault.column + fault.count;
  if (fault.chars.length > 0) {
    const table = document.createElement('table');
    table.className = 'fields';
    const caption = document.createElement('caption');
    caption.textContent = say('fieldsCaption', { line: fault.line });
    const head = document.createElement('thead');
    const headRow = document.createElement('tr');
    for (const key of ['fieldColumn', 'columnsColumn', 'valueColumn']) {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = say(key);
      headRow.append(th);
    }
    head.append(headRow);
    const body = document.createElement('tbody');
    for (const field of fault.fields) {
      const tr = document.createElement('tr');
      const end = field.column + field.width;
      if (badFrom < end && badTo > field.column) tr.className = 'faulty-field';
      const name = document.createElement('th');
      name.scope = 'row';
      name.textContent = field.name;
      const columns = document.createElement('td');
      columns.textContent = field.width > 1 ? `${field.column + 1}–${end}` : `${field.column + 1}`;
      const value = document.createElement('td');
      value.append(markedValue(fault.chars, field.column, end, badFrom, badTo));
      tr.append(name, columns, value);
      body.append(tr);
    }
    table.append(caption, head, body);
    detail.append(table);
  }
  const around = document.createElement('pre');
  around.className = 'lines';
  around.id = 'lines-around';
  around.setAttribute('aria-label', say('linesAroundLabel'));
  // Its lines may be wider than the detail: it scrolls, so the keyboard can reach it.
  around.tabIndex = 0;
  around.textContent = say('linesLoading');
  detail.append(around);
  if (focus) detail.focus();

  state.linesRequest += 1;
  state.worker.postMessage({
    type: 'lines',
    request: state.linesRequest,
    from: Math.max(1, fault.line - kLinesAround),
    to: fault.line + kLinesAround,
    line: fault.line,
  });
  around.dataset.request = String(state.linesRequest);
  around.dataset.line = String(fault.line);
}

function showLinesAround(message) {
  const around = $('lines-around');
  if (!around || around.dataset.request !== String(message.request)) return;
  const current = Number(around.dataset.line);
  around.replaceChildren();
  for (const line of message.lines) {
    const text = line.chars.join('').replace(/[\u240D\u240A]+$/, '');
    const div = document.createElement('div');
    div.textContent = `${String(line.line).padStart(7)}  ${text}`;
    if (line.line === current) div.className = 'current';
    around.append(div);
  }
  if (message.lines.length === 0) around.textContent = say('linesUnreadable');
}

// ---- header values and recapitulation ---------------------------------

function showValues(values) {
  if (!values) return;
  $('values-section').hidden = false;
  const headerBody = $('header-table').querySelector('tbody');
  headerBody.replaceChildren(...values.header.map(({ label, value }) => {
    const tr = document.createElement('tr');
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = label;
    const td = document.createElement('td');
    td.textContent = value;
    tr.append(th, td);
    return tr;
  }));

  // The rows that hold records, the whole file's first, with the counts and
  // sums as the protocol writes them.
  const rows = values.recap;
  const recapBody = $('recap-table').querySelector('tbody');
  recapBody.replaceChildren(...rows.map((t) => {
    const tr = document.createElement('tr');
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = t.group ? `${t.group} – ${t.label}` : t.label;
    const cells = [t.shown.count11, t.shown.sum11, t.shown.count32, t.shown.sum32];
    tr.append(th, ...cells.map((text) => {
      const td = document.createElement('td');
      td.className = 'number';
      td.textContent = text;
      return td;
    }));
    return tr;
  }));
  // The chart compares the kinds of account; sums of them are left out.
  drawChart(rows.slice(1).filter((t) => t.label !== kTexts.totalLabel));
}

// Payments and collections per category as pairs of bars, scaled to the
// largest sum.
function drawChart(rows) {
  const svg = $('recap-chart');
  const ns = 'http://www.w3.org/2000/svg';
  const barHeight = 14;
  const rowHeight = 2 * barHeight + 14;
  const labelWidth = 150;
  const width = 600;
  const height = Math.max(1, rows.length) * rowHeight + 30;
  svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
  svg.replaceChildren();
  const max = rows.reduce((m, t) => {
    const a = BigInt(t.sum11);
    const b = BigInt(t.sum32);
    return a > m ? (a > b ? a : b) : (b > m ? b : m);
  }, 1n);
  const scale = (sum) => Number((BigInt(sum) * 1000n) / max) / 1000 * (width - labelWidth - 10);
  const add = (name, attrs, text) => {
    const el = document.createElementNS(ns, name);
    for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, String(v));
    if (text !== undefined) el.textContent = text;
    svg.append(el);
    return el;
  };
  rows.forEach((t, i) => {
    const y = 10 + i * rowHeight;
    add('text', { x: 0, y: y + barHeight + 4 }, t.label);
    const pay = add('rect', { class: 'payments', x: labelWidth, y, width: Math.max(1, scale(t.sum11)), height: barHeight });
    pay.append(Object.assign(document.createElementNS(ns, 'title'), { textContent: say('chartPayments', { amount: t.shown.sum11 }) }));
    const col = add('rect', { class: 'collections', x: labelWidth, y: y + barHeight, width: Math.max(1, scale(t.sum32)), height: barHeight });
    col.append(Object.assign(document.createElementNS(ns, 'title'), { textContent: say('chartCollections', { amount: t.shown.sum32 }) }));
  });
  const legendY = height - 8;
  add('rect', { class: 'payments', x: labelWidth, y: legendY - 10, width: 12, height: 12 });
  add('text', { x: labelWidth + 16, y: legendY }, say('legendPayments'));
  add('rect', { class: 'collections', x: labelWidth + 90, y: legendY - 10, width: 12, height: 12 });
  add('text', { x: labelWidth + 106, y: legendY }, say('legendCollections'));
}

// ---- start-up ---------------------------------------------------------

function wireUp() {
  state.autoDate = today();
  $('check-date').value = state.autoDate;
  $('file-input').addEventListener('change', (event) => {
    takeFiles([...event.target.files]);
    event.target.value = '';
    startCheck(false);
  });
  $('continuation-input').addEventListener('change', (event) => {
    addFiles([...event.target.files]);
    event.target.value = '';
    startCheck(false);
  });
  $('as-it-stands-button').addEventListener('click', () => startCheck(true));
  $('check-button').addEventListener('click', () => startCheck(false));
  $('cancel-button').addEventListener('click', cancelCheck);
  $('save-button').addEventListener('click', saveProtocol);
  $('print-button').addEventListener('click', printProtocol);

  const zone = $('drop-zone');
  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('over');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('over');
    if (state.running) return;
    takeFiles([...event.dataTransfer.files]);
    startCheck(false);
  });
}

// Files the installed app was asked to open (from the file manager) are
// checked as if they had been picked.
function takeLaunchedFiles() {
  if (!('launchQueue' in window)) return;
  window.launchQueue.setConsumer(async (params) => {
    if (!params.files || params.files.length === 0) return;
    const files = await Promise.all(params.files.map((handle) => handle.getFile()));
    takeFiles(files);
    startCheck(false);
  });
}

// The service worker keeps the page's files for use without a network
// (service-worker.js). Without it the page works as before, online only.
function keepForOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' }).catch(() => {});
}

wireUp();
takeLaunchedFiles();
// What the page needs only once it is shown waits until it is, each in a
// task of its own: the engine's worker (which fetches and compiles the
// engine on its own thread) and the service worker. Files given before the
// engine is ready wait for it.
window.addEventListener('load', () => {
  setTimeout(startWorker, 0);
  setTimeout(keepForOffline, 0);
}, { once: true });
