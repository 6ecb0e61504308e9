// The fault list and a fault's detail: every fault the check sent (the
// first thousand, all counted) with its line, column, rule code, message
// and "found → expected"; faults of one rule at one column with the same
// pair are one line of the list, with how many they are. A fault selected
// shows what its rule expects, its record field by field with the faulty
// characters marked and the expected value beside the faulty field, and the
// lines around it, which the engine reads again.
import { $ } from './dom.js';
import { explanationBox, expectedOfField, pairOf } from './explain.js';
import { say } from './texts.js';

const kLinesAround = 3;  // lines shown before and after a faulty one

let faults = [];
let selectedRow = null;
let askLines = null;  // (from, to) => the number of the request

// Lists the outcome's faults and shows the first one's detail at once.
// linesOf asks the engine for lines of the data: (from, to) => request.
export function showFaults(outcome, linesOf) {
  faults = outcome.faults;
  askLines = linesOf;
  const tbody = $('fault-table').querySelector('tbody');
  tbody.replaceChildren();
  if (outcome.faultCount === 0) return;
  $('faults-section').hidden = false;
  const shown = faults.length;
  const groups = outcome.groups;
  const grouped = groups.some((group) => group.count > 1);
  $('fault-summary').textContent = grouped
    ? say('faultCountGrouped', { count: outcome.faultCount })
    : shown < outcome.faultCount
      ? say('faultCountListed', { count: outcome.faultCount, listed: shown })
      : say('faultCount', { count: outcome.faultCount });
  for (const group of groups) {
    const index = group.first;
    const fault = faults[index];
    const row = document.createElement('tr');
    const select = document.createElement('button');
    select.type = 'button';
    select.textContent = fault.title;
    select.addEventListener('click', () => selectFault(index, row));
    const times = group.count > 1 ? say('groupTimes', { count: group.count, first: fault.line, last: group.lastLine }) : '';
    const pair = pairOf(fault);
    const cells = [fault.line, fault.column + 1, fault.code, fault.message.replace(/\r\n/g, ' '), pair.text, times];
    const first = document.createElement('td');
    first.append(select);
    row.append(first, ...cells.map((value, i) => {
      const td = document.createElement('td');
      td.textContent = String(value);
      if (i < 2) td.className = 'number';
      if (i === 4) {
        td.className = 'pair';
        if (pair.title) td.title = pair.title;
      }
      return td;
    }));
    row.dataset.index = String(index);
    tbody.append(row);
  }
  if (faults.length) selectFault(0, tbody.rows[0], false);
}

// Nothing of the last check's faults stays beside the next one's.
export function clearFaults() {
  $('fault-table').querySelector('tbody').replaceChildren();
  $('fault-summary').textContent = '';
  const hint = document.createElement('p');
  hint.className = 'hint';
  hint.textContent = say('faultHint');
  $('fault-detail').replaceChildren(hint);
  $('faults-section').hidden = true;
  faults = [];
  selectedRow = null;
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

// The record of the fault field by field, with the faulty fields and
// characters marked.
function fieldsTable(fault) {
  const badFrom = fault.column;
  const badTo = fault.column + fault.count;
  const table = document.createElement('table');
  table.className = 'fields';
  const caption = document.createElement('caption');
  caption.textContent = say('fieldsCaption', { line: fault.line });
  const head = document.createElement('thead');
  const headRow = document.createElement('tr');
  for (const key of ['fieldColumn', 'columnsColumn', 'valueColumn', 'expectedColumn']) {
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
    // Said in words, not by a colour alone.
    const expected = document.createElement('td');
    expected.className = 'expected';
    expected.textContent = expectedOfField(fault, field);
    tr.append(name, columns, value, expected);
    body.append(tr);
  }
  table.append(caption, head, body);
  return table;
}

function selectFault(index, row, focus = true) {
  const fault = faults[index];
  if (selectedRow) selectedRow.classList.remove('selected');
  row.classList.add('selected');
  selectedRow = row;

  const detail = $('fault-detail');
  detail.replaceChildren();
  const heading = document.createElement('h3');
  heading.textContent = `${fault.heading} (${fault.code})`;
  const message = document.createElement('pre');
  message.className = 'message';
  message.textContent = fault.message.replace(/\r\n/g, '\n');
  detail.append(heading, message);
  const box = explanationBox(fault, (line) => askLines(line, line));
  if (box) detail.append(box);
  if (fault.chars.length > 0) detail.append(fieldsTable(fault));

  const around = document.createElement('pre');
  around.className = 'lines';
  around.id = 'lines-around';
  around.setAttribute('aria-label', say('linesAroundLabel'));
  // Its lines may be wider than the detail: it scrolls, so the keyboard can reach it.
  around.tabIndex = 0;
  around.textContent = say('linesLoading');
  detail.append(around);
  if (focus) detail.focus();

  const request = askLines(Math.max(1, fault.line - kLinesAround), fault.line + kLinesAround);
  around.dataset.request = String(request);
  around.dataset.line = String(fault.line);
}

// The lines the engine read around the selected fault, unless another fault
// has been selected since they were asked for.
export function showLinesAround(message) {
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
