// The tool description against the C++ tool table: the same tool names, exactly.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loadDescription } from '../lib/tools.js';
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
