// The header values and the recapitulation of a file without faults, as the
// protocol writes them, and a chart of payments and collections per kind of
// account.
import { $ } from './dom.js';
import { say, textOf } from './texts.js';

export function showValues(values) {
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
  drawChart(rows.slice(1).filter((t) => t.label !== textOf('totalLabel')));
}

export function clearValues() {
  $('values-section').hidden = true;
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
