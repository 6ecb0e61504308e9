// The files given: the data file and its further volumes, picked with the
// file input, dropped on the drop zone or handed to the installed app by
// the file manager, always together and ordered by their volume letters.
import { $ } from './dom.js';
import { say } from './texts.js';

let volumes = [];         // the files given, ordered by their volume letters
let onChange = () => {};  // told after every change

export function givenFiles() {
  return volumes;
}

export function whenFilesChange(callback) {
  onChange = callback;
}

// The volume letter is the last character of the name; A before B before C.
function volumeLetter(file) {
  return file.name.slice(-1).toUpperCase();
}

// The files given from now on: these, each name once.
export function setFiles(files) {
  const byName = new Map();
  for (const file of files) byName.set(file.name, file);
  volumes = [...byName.values()].sort((a, b) => {
    const byLetter = volumeLetter(a).localeCompare(volumeLetter(b));
    return byLetter !== 0 ? byLetter : a.name.localeCompare(b.name);
  });
  $('chosen-files').textContent = volumes.length
    ? say('chosenFiles', { names: volumes.map((f) => f.name).join(', ') })
    : '';
  onChange();
}

// These files join the ones given.
export function addFiles(files) {
  setFiles([...volumes, ...files]);
}

// Calls take with the files the user picks or drops, and with those the
// installed app is asked to open (from the file manager), checked as if
// picked; a drop while busy() is ignored.
export function watchForFiles(take, busy) {
  $('file-input').addEventListener('change', (event) => {
    take([...event.target.files]);
    event.target.value = '';
  });

  const zone = $('drop-zone');
  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('over');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('over');
    if (busy()) return;
    take([...event.dataTransfer.files]);
  });

  if ('launchQueue' in window) {
    window.launchQueue.setConsumer(async (params) => {
      if (!params.files || params.files.length === 0) return;
      take(await Promise.all(params.files.map((handle) => handle.getFile())));
    });
  }
}
