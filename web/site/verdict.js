// The verdict: one line in words above everything a check shows. The data
// is in order (records and sums), or it holds N faults (where the first one
// is and what its rule expects there), or the check could not run (the
// reason).
import { $ } from './dom.js';
import { expectationOf } from './explain.js';
import { say } from './texts.js';

// kind: in-order, faulty or failed (the line's style).
export function showVerdict(kind, text) {
  const verdict = $('verdict');
  verdict.className = `verdict ${kind}`;
  verdict.textContent = text;
  verdict.hidden = false;
}

// The check could not run, for the reason given (one line).
export function showFailedVerdict(reason) {
  showVerdict('failed', say('verdictFailed', { reason }));
}

export function showVerdictOf(outcome) {
  const { kind, text } = verdictOf(outcome);
  showVerdict(kind, text);
}

// The verdict on an outcome (of the check, or of a corrected copy's): its
// kind and its text.
export function verdictOf(outcome) {
  if (outcome.result !== 0) {
    return { kind: 'failed', text: say('verdictFailed', { reason: oneLine(outcome.failure || say('unknownError')) }) };
  }
  if (outcome.faultCount > 0) {
    const first = outcome.faults[0];
    const verdict = faultVerdict(outcome.faultCount, first);
    const expected = expectationOf(first);
    return { kind: 'faulty', text: expected ? say('verdictExpected', { verdict, expected: oneLine(expected) }) : verdict };
  }
  const total = outcome.values.recap[0];
  return {
    kind: 'in-order',
    text: say('verdictInOrder', {
      records: total.count11 + total.count32,
      count11: total.shown.count11,
      sum11: total.shown.sum11,
      count32: total.shown.count32,
      sum32: total.shown.sum32,
    }),
  };
}

export function clearVerdict() {
  $('verdict').hidden = true;
  $('verdict').textContent = '';
}

// A text of several lines (the engine's, CR LF) as one line.
function oneLine(text) {
  return text.replace(/\s*\r?\n\s*/g, ' ').trim();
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
    return say('verdictFaultsLine', { ...values, message: oneLine(fault.message) });
  }
  const marked = fault.fields.filter((f) => from < f.column + f.width && to > f.column);
  if (marked.length === 1) return say('verdictFaults', { ...values, field: marked[0].name });
  if (marked.length > 1) return say('verdictFaultsFields', { ...values, fields: marked.map((f) => f.name).join(', ') });
  return say('verdictFaultsNoField', values);
}
