// MCP clients of both protocol eras over stdio, started on zandrel-mcp: the 2025-era client of the
// SDK's 1.x line (the initialize handshake) and the 2.x client pinned to the stateless 2026-07-28
// revision.
import { fileURLToPath } from 'node:url';
import { Client as LegacyClient } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport as LegacyTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { Client } from '@modelcontextprotocol/client';
import { StdioClientTransport } from '@modelcontextprotocol/client/stdio';

export const server = fileURLToPath(new URL('../bin/zandrel-mcp.js', import.meta.url));
export const MODERN = '2026-07-28';
export const eras = ['2025', MODERN];

// Connects a client of that era; resolves to {client, transport}.
export async function connect(era, args, env = process.env) {
  const params = { command: process.execPath, args: [server, ...args], env, stderr: 'inherit' };
  const info = { name: `zandrel-mcp-test-${era}`, version: '1.0.0' };
  const [client, transport] = era === MODERN
    ? [new Client(info, { versionNegotiation: { mode: { pin: MODERN } } }), new StdioClientTransport(params)]
    : [new LegacyClient(info), new LegacyTransport(params)];
  // The 1.x client hands the version it agreed on to a transport that asks for it.
  if (era !== MODERN) transport.setProtocolVersion = (version) => { transport.agreedVersion = version; };
  await client.connect(transport);
  return { client, transport };
}

// The protocol revision the connection runs on.
export function negotiatedVersion(era, { client, transport }) {
  return era === MODERN ? client.getNegotiatedProtocolVersion() : transport.agreedVersion;
}

export function text(result) {
  return result.content.filter((c) => c.type === 'text').map((c) => c.text).join('\n');
}

// callTool with a progress callback: the 1.x client takes the options third, the 2.x client second.
export function callWithProgress(client, era, params, onprogress) {
  return era === MODERN ? client.callTool(params, { onprogress }) : client.callTool(params, undefined, { onprogress });
}
