// The continuation question: the data continues in a volume the user did
// not give. The page asks with the engine's own text and offers the two
// answers: give the volume ("Ano", a file input), or check the data as it
// stands ("Ne"). While it is open, files picked or dropped are that volume.
import { $ } from './dom.js';

export function isAsking() {
  return !$('continuation').hidden;
}

export function ask(question) {
  $('continuation-text').textContent = question;
  $('continuation').hidden = false;
  // Enter or space on the focused input picks the volume (the "Ano").
  $('continuation-input').focus();
}

export function stopAsking() {
  $('continuation').hidden = true;
}

// volumes(files): the user gave the next volume (or more);
// asItStands(): the user chose to check the data as it stands.
export function watchAnswers(volumes, asItStands) {
  $('continuation-input').addEventListener('change', (event) => {
    volumes([...event.target.files]);
    event.target.value = '';
  });
  $('as-it-stands-button').addEventListener('click', asItStands);
}
