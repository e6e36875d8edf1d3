// The tool names of the C++ tool table, read from its source: the table is the one place that
// lists them, one {"name", handler} row each.
import { readFileSync } from 'node:fs';

export const toolTableSource = new URL('../../../desk/server/tools.cc', import.meta.url);

export function cppToolNames() {
  const source = readFileSync(toolTableSource, 'utf8');
  const table = source.match(/kTools\[\]\s*=\s*\{([\s\S]*?)\n\};/);
  if (!table) throw new Error('no kTools table in desk/server/tools.cc');
  return [...table[1].matchAll(/\{\s*"([^"]*)"\s*,/g)].map((m) => m[1]);
}
