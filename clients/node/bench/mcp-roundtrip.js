#!/usr/bin/env node
// Screenshot round trip through zandrel-mcp next to the raw protocol (one JSON line to zandrel-desk,
// read up to the line feed), for a client of each protocol era: the 1.x SDK's 2025-era client and the
// 2.x client on the stateless 2026-07-28 revision. Rounds alternate between raw and MCP so that load
// on the machine hits both alike. Needs a display; ZANDREL_DESK names the program.
import { spawn } from 'node:child_process';
import { onLines } from '../lib/lines.js';
import { connect, eras } from '../test/mcp-clients.js';

const rounds = Number(process.argv[2] ?? 30);
const desk = process.env.ZANDREL_DESK ?? 'zandrel-desk';
const args = { maxWidth: 1366 };

function rawDesk() {
  const child = spawn(desk, [], { stdio: ['pipe', 'pipe', 'ignore'] });
  const waiting = [];
  onLines(child.stdout, (line) => waiting.shift()?.(line));
  let id = 0;
  return {
    ready: new Promise((resolve) => waiting.push(resolve)),
    shot() {
      return new Promise((resolve) => {
        waiting.push(resolve);
        child.stdin.write(JSON.stringify({ id: ++id, op: 'screenshot', args }) + '\n');
      });
    },
    close: () => child.stdin.end(),
  };
}

async function timed(run) {
  const start = process.hrtime.bigint();
  await run();
  return Number(process.hrtime.bigint() - start) / 1e6;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const raw = rawDesk();
await raw.ready;
for (const era of eras) {
  // The transport passes only a few variables by default, not DISPLAY.
  const { client } = await connect(era, ['--desk', desk], process.env);
  const mcp = () => client.callTool({ name: 'screenshot', arguments: args });
  const first = [JSON.parse(await raw.shot()), await mcp()];
  if (!first[0].ok || first[1].isError || first[1].content[0].type !== 'image') {
    throw new Error(`a screenshot failed: ${JSON.stringify(first[1]).slice(0, 400)}`);
  }
  const times = { raw: [], mcp: [] };
  for (let i = 0; i < rounds; i++) {
    times.raw.push(await timed(() => raw.shot()));
    times.mcp.push(await timed(mcp));
  }
  await client.close();
  const [r, m] = [median(times.raw), median(times.mcp)];
  console.log(`screenshot round trip, era ${era}, median of ${rounds}: raw protocol ${r.toFixed(1)} ms, zandrel-mcp ${m.toFixed(1)} ms, ratio ${(m / r).toFixed(2)}`);
  // The row for bench/all.sh: what MCP adds to a round trip must stay within 10 %.
  console.log(`ROW MCP screenshot round trip (${era} era)|${m.toFixed(1)} ms|${r.toFixed(1)} ms (raw protocol)|${(m / r).toFixed(2)}|<= 1.1x|${m / r <= 1.1 ? 'yes' : 'no'}`);
}
raw.close();
