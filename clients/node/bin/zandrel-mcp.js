#!/usr/bin/env node
// zandrel-mcp [--desk PATH]: the desk tools for any MCP client, over standard input and output.
// zandrel-desk is the one given, else $ZANDREL_DESK, else beside this package, else on PATH.
import { StdioServerTransport } from '@modelcontextprotocol/sdk/server/stdio.js';
import { createMcpServer } from '../lib/mcp.js';

const at = process.argv.indexOf('--desk');
const path = at !== -1 ? process.argv[at + 1] : undefined;
const server = createMcpServer({ path });
await server.connect(new StdioServerTransport());
// The client closing our input ends the session: close the tool server (which exits at the end of
// its input) rather than linger with it.
process.stdin.on('end', async () => {
  await server.close();
  process.exit(0);
});
