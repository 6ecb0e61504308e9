// What the rules expect, beside what they found: under a fault's message a
// box with the engine's words (what was found, what must stand there or
// what is allowed, where that comes from, a check digit's arithmetic, the
// earlier fault this one follows from, the fix), with the line the
// expectation comes from shown on request; the expected value beside the
// faulty field of the record; the short "found → expected" of the fault
// list; the whole file's diagnoses above the list; and the corrected copy:
// made in the engine's worker from the picked files' bytes, checked again,
// and offered for download with its verdict, the picked files untouched.
import { $ } from './dom.js';
import { say } from './texts.js';

// The engine's sentences in the order a reader needs them.
const kWordOrder = ['caused_by', 'found', 'expected', 'allowed', 'arithmetic', 'basis', 'hint', 'fix'];

let boxes = 0;  // for the ids of the boxes' headings
let copyUrls = [];

// The box under a fault's message, or null for a fault without an
// explanation. askLine(line) asks the engine for that line of the data and
// returns the number of the request; the answer comes to showBasisLine.
export function explanationBox(fault, askLine) {
  const explain = fault.explain;
  if (!explain) return null;
  boxes += 1;
  const box = document.createElement('section');
  box.className = 'explain';
  const heading = document.createElement('h4');
  heading.id = `explain-heading-${boxes}`;
  heading.textContent = say('explainHeading');
  box.setAttribute('aria-labelledby', heading.id);
  const list = document.createElement('ul');
  for (const key of kWordOrder) {
    const words = explain.words[key];
    if (!words) continue;
    const item = document.createElement('li');
    item.className = `explain-${key.replace('_', '-')}`;
    item.textContent = words;
    list.append(item);
  }
  box.append(heading, list);
  // A header field (or the pooling account) the expectation is taken from:
  // its line on request, with the field's columns marked.
  const places = explain.basis.filter((basis) => basis.place && basis.place.line > 0);
  for (const basis of places) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'basis-button';
    button.textContent = say('showBasisLine', { line: basis.place.line });
    const shown = document.createElement('pre');
    shown.className = 'lines basis-line';
    shown.hidden = true;
    shown.tabIndex = 0;
    const { line, column, length } = basis.place;
    shown.setAttribute('aria-label', say('basisLineLabel',
      { line, columns: length > 1 ? `${column}–${column + length - 1}` : `${column}` }));
    shown.dataset.from = String(column - 1);
    shown.dataset.to = String(column - 1 + length);
    button.addEventListener('click', () => {
      shown.dataset.request = String(askLine(line));
    });
    box.append(button, shown);
  }
  return box;
}

// A line asked for by a box's button, with the columns of its field marked.
export function showBasisLine(message) {
  const shown = document.querySelector(`pre.basis-line[data-request="${message.request}"]`);
  if (!shown || message.lines.length === 0) return;
  const chars = message.lines[0].chars.join('').replace(/[\u240D\u240A]+$/, '');
  const from = Number(shown.dataset.from);
  const to = Number(shown.dataset.to);
  const mark = document.createElement('mark');
  mark.textContent = chars.slice(from, to);
  shown.replaceChildren(chars.slice(0, from), mark, chars.slice(to));
  shown.hidden = false;
}

// What the faulty field must hold, in words, for the record's field table:
// the exact value where the rules fix one, otherwise what they allow; empty
// for a field the expectation is not about.
export function expectedOfField(fault, field) {
  const explain = fault.explain;
  // A line's length or its place among the lines is no field's.
  if (!explain || explain.kind === 'length' || explain.kind === 'sequence') return '';
  const from = explain.at.column - 1;
  const to = from + Math.max(1, explain.at.length);
  if (from >= field.column + field.width || to <= field.column) return '';
  if (explain.expected) return say('expectedValue', { value: explain.expected.text });
  // A check digit has no value to expect: what can be said of it instead.
  return explain.words.allowed || explain.words.expected || explain.words.hint || explain.words.arithmetic || '';
}

const kShortPair = 60;  // characters of a pair the list shows; the rest in its title

// The short "found → expected" of the fault list: its text, and the whole
// of a long one (a set of allowed values) for the cell's title.
export function pairOf(fault) {
  const pair = fault.foundToExpected || '';
  return pair.length > kShortPair ? { text: `${pair.slice(0, kShortPair)}…`, title: pair } : { text: pair, title: '' };
}

// The expectation of the first fault, for the verdict line.
export function expectationOf(fault) {
  const explain = fault.explain;
  if (!explain) return '';
  return explain.words.expected || explain.words.allowed || '';
}

export function showDiagnoses(diagnoses) {
  const list = $('diagnosis-list');
  list.replaceChildren(...diagnoses.map((diagnosis) => {
    const item = document.createElement('li');
    item.textContent = diagnosis.words;
    item.dataset.kind = diagnosis.kind;
    return item;
  }));
  $('diagnoses').hidden = diagnoses.length === 0;
}

// The fixes the check offers and the button that makes the corrected copy;
// makeCopy(withConfirmed) asks the engine's worker for it.
export function showCorrections(corrections, makeCopy) {
  clearCorrections();
  if (!corrections) return;
  $('corrections').hidden = false;
  $('corrections-safe').hidden = !corrections.safe;
  const confirm = corrections.confirm;
  $('corrections-confirm').hidden = confirm.length === 0;
  $('confirm-list').replaceChildren(...confirm.map((fix) => {
    const item = document.createElement('li');
    item.textContent = fix.count > 1 ? say('confirmTimes', { words: fix.words, count: fix.count }) : fix.words;
    return item;
  }));
  const accept = $('confirm-accept');
  const update = () => {
    // A copy made before the choice changed is not the one chosen.
    clearCopy();
    const possible = corrections.safe || accept.checked;
    $('copy-button').disabled = !possible;
    $('confirm-needed').hidden = possible;
  };
  accept.checked = false;
  accept.onchange = update;
  $('copy-button').onclick = () => {
    clearCopy();
    $('copy-button').disabled = true;
    $('copy-status').textContent = say('copyMaking');
    makeCopy(confirm.length > 0 && accept.checked);
  };
  update();
}

// The corrected copy came back from the worker, checked: its verdict, and
// a download for each of its volumes. verdictOf(outcome) gives the
// verdict's text as for any check.
export function showCopy(message, verdictOf) {
  $('copy-button').disabled = false;
  $('copy-status').textContent = '';
  if (!message.outcome) {
    $('copy-status').textContent = say('copyFailed');
    return;
  }
  const verdict = $('copy-verdict');
  const { kind, text } = verdictOf(message.outcome);
  verdict.className = `verdict ${kind}`;
  verdict.textContent = say('copyVerdict', { verdict: text });
  verdict.hidden = false;
  const links = message.files.map((file) => {
    const url = URL.createObjectURL(new Blob([file.bytes], { type: 'application/octet-stream' }));
    copyUrls.push(url);
    const link = document.createElement('a');
    link.href = url;
    link.download = file.name;
    link.textContent = say('copyDownload', { name: file.name });
    const item = document.createElement('li');
    item.append(link);
    return item;
  });
  $('copy-downloads').replaceChildren(...links);
}

function clearCopy() {
  for (const url of copyUrls) URL.revokeObjectURL(url);
  copyUrls = [];
  $('copy-downloads').replaceChildren();
  $('copy-verdict').hidden = true;
  $('copy-verdict').textContent = '';
  $('copy-status').textContent = '';
}

export function clearCorrections() {
  clearCopy();
  $('corrections').hidden = true;
  $('confirm-list').replaceChildren();
  $('confirm-accept').checked = false;
}

export function clearDiagnoses() {
  $('diagnosis-list').replaceChildren();
  $('diagnoses').hidden = true;
}
