#!/usr/bin/env node
// Writes the protocol reference (docs/protocol.md) and the typed tool methods (tools.d.ts) from
// protocol/tools.json. With --check it writes nothing and fails when either file is stale.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadDescription, methodName } from '../lib/tools.js';
import { renderReference } from './reference.js';
import { renderTypes } from './types.js';

const packageDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const outputs = [
  [join(packageDir, '..', '..', 'docs', 'protocol.md'), renderReference],
  [join(packageDir, 'tools.d.ts'), renderTypes],
];

const description = loadDescription();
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
  else writeFileSync(path, text);
}
if (stale.length) {
  console.error(`Stale, regenerate with \`npm run generate\` in clients/node: ${stale.join(', ')}`);
  process.exit(1);
}
