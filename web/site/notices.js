// The boxes a check showed and the page's own notices, in order, each under
// its title: information, warning or question.
import { $ } from './dom.js';
import { say } from './texts.js';

const kTitleKeys = { information: 'informationTitle', warning: 'warningTitle', question: 'questionTitle' };

export function addNotice(kind, text) {
  const box = document.createElement('div');
  box.className = `notice ${kind}`;
  const title = document.createElement('strong');
  title.textContent = say(kTitleKeys[kind] || kTitleKeys.warning);
  const body = document.createElement('pre');
  body.textContent = text.replace(/\r\n/g, '\n');
  box.append(title, body);
  $('notices').append(box);
}

export function clearNotices() {
  $('notices').replaceChildren();
}
