#!/usr/bin/env node
// zandrel-mcp: the desk tools for any MCP client, over standard input and output. Options are
// described in lib/mcp/options.js; zandrel-desk is the one given with --desk, else $ZANDREL_DESK,
// else beside this package, else on PATH.
import { serveStdio } from '@modelcontextprotocol/server/stdio';
import { createMcpService } from '../lib/mcp.js';
import { parseOptions, UsageError } from '../lib/mcp/options.js';
import { loadDescription } from '../lib/tools.js';

let options;
try {
  options = parseOptions(process.argv.slice(2), loadDescription().tools.map((tool) => tool.name));
} catch (error) {
  if (!(error instanceof UsageError)) throw error;
  process.stderr.write(`zandrel-mcp: ${error.message}\n`);
  process.exit(2);
}
const service = createMcpService(options);
const connection = serveStdio(service.factory);
// The client closing our input ends the session: close the tool server (which exits at the end of
// its input) rather than linger with it.
process.stdin.on('end', async () => {
  await connection.close();
  await service.close();
  process.exit(0);
});
