// Every text the page shows that does not come with a check is kTexts's
// (page-texts.js, written by the build from the program's tables; loaded
// before the modules). The page writes no text of its own.

// The text of key, with its {name} parts filled from values.
export function say(key, values = {}) {
  return kTexts[key].replace(/\{(\w+)\}/g, (part, name) => String(values[name]));
}

// A text as it is, for comparing with what the engine sends.
export function textOf(key) {
  return kTexts[key];
}
