#!/usr/bin/env node
// Writes the protocol reference (docs/protocol.md), the manual pages (docs/man/*.1) and the typed
// tool methods (tools.d.ts) from protocol/tools.json. With --check it writes nothing and fails when
// any of them is stale.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadDescription, methodName } from '../lib/tools.js';
import { renderReference } from './reference.js';
import { renderTypes } from './types.js';
import { renderManPages } from './manpages.js';

const packageDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const outputs = [
  [join(packageDir, '..', '..', 'docs', 'protocol.md'), renderReference],
  [join(packageDir, 'tools.d.ts'), renderTypes],
];

const description = loadDescription();
const version = JSON.parse(readFileSync(join(packageDir, 'package.json'), 'utf8')).version;
for (const program of ['zandrel-desk', 'zandrel-speech', 'zandrel-open']) {
  outputs.push([join(packageDir, '..', '..', 'docs', 'man', `${program}.1`), (d) => renderManPages(d, version)[program]]);
}
const check = process.argv.includes('--check');
let stale = [];
for (const [path, render] of outputs) {
  const text = render(description, methodName);
  let old = null;
  try {
    old = readFileSync(path, 'utf8');
  } catch {}
  if (old === text) continue;
  if (check) stale.push(relative(process.cwd(), path));
  else {
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, text);
  }
}
if (stale.length) {
  console.error(`Stale, regenerate with \`npm run generate\` in clients/node: ${stale.join(', ')}`);
  process.exit(1);
}
