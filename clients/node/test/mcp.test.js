// zandrel-mcp driven by MCP clients of both protocol eras over stdio, against the real zandrel-desk
// on a virtual desktop (tests/desktop, with a zenity entry dialog open).
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { loadDescription, shapeProblems } from '../lib/tools.js';
import { deskPath, jpegSize, waitUntil } from './helpers.js';
import { connect, eras, MODERN, negotiatedVersion, server, text } from './mcp-clients.js';

function children(pid) {
  return readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').split(' ').filter(Boolean).map(Number);
}

for (const era of eras) describe(`era ${era}`, () => {
  let client;
  let transport;

  before(async () => {
    ({ client, transport } = await connect(era, ['--desk', deskPath()]));
  });

  after(() => client?.close());

  test('the connection runs on the era of its client', () => {
    const version = negotiatedVersion(era, { client, transport });
    if (era === MODERN) assert.equal(version, MODERN);
    else assert.match(version, /^2025-/);
  });

  test('lists every described tool with an object schema and a description', async () => {
    const { tools } = await client.listTools();
    const described = loadDescription().tools;
    assert.deepEqual(tools.map((t) => t.name), described.map((t) => t.name));
    for (const tool of tools) {
      assert.equal(tool.inputSchema.type, 'object', tool.name);
      assert.ok(tool.description.length > 20, tool.name);
      assert.ok(!('guardPid' in (tool.inputSchema.properties ?? {})), `${tool.name} offers the host-only guardPid`);
    }
    const zoom = tools.find((t) => t.name === 'zoom');
    assert.deepEqual(zoom.inputSchema.required, ['x', 'y']);
  });

  test('screenshot arrives as a JPEG image whose size the text states', async () => {
    const result = await client.callTool({ name: 'screenshot', arguments: { maxWidth: 640 } });
    assert.ok(!result.isError, text(result));
    const image = result.content.find((c) => c.type === 'image');
    assert.equal(image.mimeType, 'image/jpeg');
    const size = jpegSize(Buffer.from(image.data, 'base64'));
    assert.equal(size.width, 640);
    assert.match(text(result), new RegExp(`^Screenshot ${size.width}x${size.height}, `));
    assert.match(text(result), /"ocrScale":/);
  });

  test('data tools answer with structuredContent that fits their output schema, and its text mirror', async () => {
    const { tools } = await client.listTools();
    const schemas = Object.fromEntries(tools.map((t) => [t.name, t.outputSchema]));
    const calls = [['screen_size', {}], ['list_windows', {}], ['front_window', {}], ['cursor_position', {}],
      ['list_apps', {}], ['check_permissions', {}], ['find_element', { query: 'ok' }], ['get_accessibility_tree', { limit: 5 }]];
    for (const [name, args] of calls) {
      const result = await client.callTool({ name, arguments: args });
      assert.ok(!result.isError, `${name}: ${text(result)}`);
      assert.deepEqual(shapeProblems(result.structuredContent, schemas[name]), [], name);
      const mirror = JSON.parse(text(result));
      assert.deepEqual(name === 'front_window' ? { result: mirror } : mirror, result.structuredContent, name);
    }
  });

  test('list_windows answers with the open windows', async () => {
    const result = await client.callTool({ name: 'list_windows', arguments: {} });
    assert.ok(!result.isError, text(result));
    const { windows } = JSON.parse(text(result));
    assert.ok(windows.some((w) => w.title.includes('Node client')), text(result));
  });

  test('a failing tool is an MCP tool error carrying the sentence', async () => {
    const cases = [
      ['zoom', { y: 3 }, 'Missing "x"'],
      ['focus_window', { handle: 4294967295 }, 'Window 4294967295 is not open any more (or is hidden). Call list_windows for the current ones.'],
      ['no_such_tool', {}, 'Unknown desktop tool "no_such_tool"'],
    ];
    for (const [name, args, sentence] of cases) {
      const result = await client.callTool({ name, arguments: args });
      assert.equal(result.isError, true, name);
      assert.equal(text(result), sentence);
    }
  });

  test('a zandrel-desk that died is started again, and the first answer after says so', async () => {
    await client.callTool({ name: 'ping', arguments: {} });
    const [desk] = children(transport.pid);
    assert.ok(desk, 'zandrel-mcp has no zandrel-desk child');
    process.kill(desk, 'SIGKILL');
    await waitUntil('zandrel-desk gone', () => !children(transport.pid).includes(desk));
    const first = await client.callTool({ name: 'ping', arguments: {} });
    assert.ok(!first.isError, text(first));
    assert.match(text(first), /^pong\n\(zandrel-desk had stopped: .*SIGKILL.*It was started again/s);
    const second = await client.callTool({ name: 'ping', arguments: {} });
    assert.equal(text(second), 'pong');
    assert.notEqual(children(transport.pid)[0], desk);
  });
});

test('zandrel-mcp ends, with its zandrel-desk, when the client closes its input', async () => {
  const { spawn } = await import('node:child_process');
  const child = spawn(process.execPath, [server, '--desk', deskPath()], { stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  let stdout = '';
  child.stdout.on('data', (chunk) => { stdout += chunk; });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  const send = (message) => child.stdin.write(JSON.stringify({ jsonrpc: '2.0', ...message }) + '\n');
  send({ id: 1, method: 'initialize', params: { protocolVersion: '2025-06-18', capabilities: {},
    clientInfo: { name: 't', version: '1' } } });
  send({ method: 'notifications/initialized' });
  send({ id: 2, method: 'tools/call', params: { name: 'ping', arguments: {} } });
  // The tool call has started zandrel-desk; note it before the input ends.
  await waitUntil('the ping answered', () => stdout.includes('"id":2'));
  const [desk] = children(child.pid);
  assert.ok(desk, 'zandrel-mcp has no zandrel-desk child');
  child.stdin.end();
  assert.deepEqual(await exited, { code: 0, signal: null });
  assert.equal(stderr, '');
  // Ended, not left behind: gone, or a zombie waiting for the desktop's reaper.
  await waitUntil('zandrel-desk ended', () => {
    try {
      return readFileSync(`/proc/${desk}/stat`, 'utf8').split(') ')[1].startsWith('Z');
    } catch {
      return !existsSync(`/proc/${desk}`);
    }
  });
});
