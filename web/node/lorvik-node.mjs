// lorvik INPUT OUTPUT on Node, with the core compiled to WebAssembly:
//
//   node lorvik-node.mjs INPUT OUTPUT [--today YYYY-MM-DD]
//
// The same protocol bytes, result and failure texts as the native program;
// the exit status is the result. The engine reads and writes the machine's
// files directly.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const createLorvikNode = require('./lorvik-node-core.js');

// The engine is handed its binary, so that nothing is fetched.
const wasmBinary = readFileSync(new URL('./lorvik-node-core.wasm', import.meta.url));
await createLorvikNode({
  wasmBinary,
  arguments: process.argv.slice(2),
  thisProgram: 'lorvik-node',
  // main's return value ends the process as its exit status.
  quit: (status) => process.exit(status),
});
