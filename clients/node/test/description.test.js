// The tool description: its examples, its shape checks, and the files generated from it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { argumentSchema, loadDescription, shapeProblems } from '../lib/tools.js';
import { renderReference } from '../scripts/reference.js';
import { renderTypes } from '../scripts/types.js';
import { methodName } from '../lib/tools.js';

const description = loadDescription();

test('docs/protocol.md and tools.d.ts are generated from the current description', () => {
  const outputs = [
    ['../../../docs/protocol.md', renderReference],
    ['../tools.d.ts', renderTypes],
  ];
  for (const [path, render] of outputs) {
    const onDisk = readFileSync(new URL(path, import.meta.url), 'utf8');
    assert.ok(onDisk === render(description, methodName), `${path} is stale: run \`npm run generate\` in clients/node`);
  }
});

test('every example sends the required arguments with the described types', () => {
  for (const tool of description.tools) {
    const schema = argumentSchema(tool);
    const args = Object.fromEntries(Object.entries(tool.example.args).filter(([, v]) => !String(v).startsWith('$')));
    const problems = shapeProblems(args, { ...schema, required: [] }, `${tool.name} example`);
    const missing = (schema.required ?? []).filter((k) => !(k in tool.example.args));
    assert.deepEqual([...problems, ...missing.map((k) => `lacks required "${k}"`)], [], tool.name);
    for (const key of Object.keys(tool.example.args)) assert.ok(key in tool.args, `${tool.name} example sends undescribed "${key}"`);
  }
});

test('shape checks catch wrong types, missing keys and values outside an enum', () => {
  const schema = description.tools.find((t) => t.name === 'front_window').result;
  assert.deepEqual(shapeProblems(null, schema), []);
  assert.deepEqual(shapeProblems({ handle: 1, pid: 2, x: 0, y: 0, w: 3, h: 4 }, schema), []);
  assert.deepEqual(shapeProblems({ handle: '1', pid: 2, x: 0, y: 0, w: 3 }, schema),
    ['result lacks "h"', 'result.handle is string, expected integer']);
  assert.deepEqual(shapeProblems('pang', description.tools[0].result), ['result is "pang", expected one of ["pong"]']);
});
