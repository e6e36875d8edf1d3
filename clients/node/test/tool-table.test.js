// The tool description against the C++ tool table: the same tool names, exactly.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loadAnnotations, loadDescription } from '../lib/tools.js';
import { cppToolNames } from './table.js';

const description = loadDescription();

test('the C++ tool table and protocol/tools.json name the same tools', () => {
  const cpp = cppToolNames();
  const described = description.tools.map((t) => t.name);
  const onlyCpp = cpp.filter((n) => !described.includes(n));
  const onlyDescribed = described.filter((n) => !cpp.includes(n));
  assert.ok(!onlyCpp.length && !onlyDescribed.length,
    `tools in desk/server/tools.cc but not described: [${onlyCpp.join(', ')}]; ` +
    `described but not in desk/server/tools.cc: [${onlyDescribed.join(', ')}]`);
});

test('protocol/tool-annotations.json has one complete row for each described tool', () => {
  const rows = loadAnnotations();
  assert.deepEqual(Object.keys(rows).sort(), description.tools.map((t) => t.name).sort());
  const targets = ['point', 'keyboard', 'element', 'window', 'launch'];
  for (const [name, row] of Object.entries(rows)) {
    for (const hint of ['readOnly', 'destructive', 'idempotent', 'openWorld']) assert.equal(typeof row[hint], 'boolean', `${name}.${hint}`);
    assert.ok(row.target === undefined || targets.includes(row.target), `${name}.target`);
    assert.ok(!(row.readOnly && (row.destructive || row.target)), `${name} is read-only and acts`);
  }
});
