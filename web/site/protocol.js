// The protocol as lorvik INPUT OUTPUT writes it (Windows-1250, CR LF):
// shown, saved byte for byte as a download, and printed as the desktop
// program prints it.
import { $ } from './dom.js';
import { givenFiles } from './files.js';
import { say } from './texts.js';

let protocolBytes = null;

export function showProtocol(bytes) {
  protocolBytes = bytes;
  const text = new TextDecoder('windows-1250').decode(bytes).replace(/\r\n/g, '\n');
  $('protocol').textContent = text;
  $('print-view').textContent = text;
  $('result').hidden = false;
}

export function clearProtocol() {
  $('result').hidden = true;
  $('protocol').textContent = '';
  $('print-view').textContent = '';
  protocolBytes = null;
}

// Saved as NAME.txt, NAME the first volume's.
function protocolFileName() {
  const files = givenFiles();
  return `${files.length ? files[0].name : say('protocolFileName')}.txt`;
}

// The protocol's own bytes, not its text as shown.
export function saveProtocol() {
  if (!protocolBytes) return;
  const blob = new Blob([protocolBytes], { type: 'text/plain; charset=windows-1250' });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = protocolFileName();
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

export function printProtocol() {
  const title = document.title;
  document.title = say('recapitulation');  // the name of the print job
  window.addEventListener('afterprint', () => { document.title = title; }, { once: true });
  window.print();
}
