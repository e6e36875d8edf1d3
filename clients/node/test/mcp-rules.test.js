// zandrel-mcp's own rules, against a stand-in tool server (test/fake-desk.js) so that each case is
// exact: annotations and output schemas, the tool and app lists, the result size limit, progress,
// --observe. Both protocol eras for each.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, describe, test } from 'node:test';
import { loadAnnotations, loadDescription } from '../lib/tools.js';
import { callWithProgress, connect, eras, text } from './mcp-clients.js';

const fakeDesk = fileURLToPath(new URL('./fake-desk.js', import.meta.url));
const dir = mkdtempSync(join(tmpdir(), 'zandrel-mcp-rules-'));
// Closed at the end even when a test fails half-way, so that no server outlives the run.
const clients = [];
after(async () => {
  await Promise.all(clients.map((client) => client.close()));
  rmSync(dir, { recursive: true, force: true });
});

const windows = [
  { handle: 1, title: 'Inbox - Mail', process: 'thunderbird', pid: 10, focused: true, minimized: false, x: 0, y: 0, w: 500, h: 400 },
  { handle: 2, title: 'Notes', process: 'gedit', pid: 11, focused: false, minimized: false, x: 400, y: 0, w: 500, h: 400 },
];

let serial = 0;
// Starts zandrel-mcp on the stand-in; returns the client and the requests the stand-in saw.
async function start(era, args = [], scene = {}) {
  const name = join(dir, `scene-${++serial}`);
  writeFileSync(`${name}.json`, JSON.stringify({ windows, ...scene }));
  writeFileSync(`${name}.log`, '');
  const env = { ...process.env, FAKE_DESK_SCENE: `${name}.json`, FAKE_DESK_LOG: `${name}.log` };
  const { client } = await connect(era, ['--desk', fakeDesk, ...args], env);
  clients.push(client);
  const seen = () => readFileSync(`${name}.log`, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line).op);
  return { client, seen };
}

for (const era of eras) {
  describe(`era ${era}`, () => {
    test('every tool carries the annotations of its row, and data tools an output schema', async () => {
      const { client } = await start(era);
      const { tools } = await client.listTools();
      const table = loadAnnotations();
      assert.deepEqual(tools.map((t) => t.name), loadDescription().tools.map((t) => t.name));
      for (const tool of tools) {
        const row = table[tool.name];
        assert.deepEqual(tool.annotations, { readOnlyHint: row.readOnly, destructiveHint: row.destructive,
          idempotentHint: row.idempotent, openWorldHint: row.openWorld }, tool.name);
      }
      const byName = Object.fromEntries(tools.map((t) => [t.name, t]));
      assert.equal(byName.screenshot.annotations.readOnlyHint, true);
      assert.equal(byName.type_into.annotations.destructiveHint, true);
      assert.equal(byName.ping.outputSchema, undefined);
      assert.ok(!('image' in byName.screenshot.outputSchema.properties));
      assert.deepEqual(byName.front_window.outputSchema.required, ['result']);
    });

    test('data arrives as structuredContent and as its text mirror', async () => {
      const { client } = await start(era, [], { replies: { front_window: null, cursor_position: { x: 3, y: 4 } } });
      const position = await client.callTool({ name: 'cursor_position', arguments: {} });
      assert.deepEqual(position.structuredContent, { x: 3, y: 4 });
      assert.deepEqual(JSON.parse(text(position)), { x: 3, y: 4 });
      const front = await client.callTool({ name: 'front_window', arguments: {} });
      assert.deepEqual(front.structuredContent, { result: null });
      const shot = await client.callTool({ name: 'screenshot', arguments: { maxWidth: 200 } });
      assert.equal(shot.structuredContent.width, 200);
      assert.ok(!('image' in shot.structuredContent));
    });

    test('--tools and --exclude-tools narrow the list and refuse the others', async () => {
      const { client, seen } = await start(era, ['--tools', 'screenshot,click,ping', '--exclude-tools=click']);
      const { tools } = await client.listTools();
      assert.deepEqual(tools.map((t) => t.name), ['ping', 'screenshot']);
      const refused = await client.callTool({ name: 'click', arguments: { x: 1, y: 1 } });
      assert.equal(refused.isError, true);
      assert.equal(text(refused), 'The desktop tool "click" is switched off for this agent.');
      assert.ok(!seen().includes('click'));
    });

    test('acting tools refuse a denied app\'s window or control; read-only tools still work', async () => {
      const replies = {
        get_accessibility_tree: { window: 'Inbox - Mail', process: 'thunderbird', elements: '[1] push button "Send" at (5,5)', note: '' },
        find_element: { matches: '[2] text "Title" at (450,10)', note: '' },
      };
      const { client, seen } = await start(era, ['--deny-apps', 'Thunder'], { replies });
      const cases = [
        ['click', { x: 10, y: 10 }, /^click was not run: the point \(10, 10\) belongs to thunderbird, and these apps may not be controlled: Thunder\. Read-only tools/],
        ['drag', { x: 600, y: 10, toX: 20, toY: 20 }, /the point \(20, 20\) belongs to thunderbird/],
        ['type_text', { text: 'hi' }, /^type_text was not run: the front window, which gets the keys, belongs to thunderbird/],
        ['focus_window', { title: 'inbox' }, /^focus_window was not run: the window "Inbox - Mail" belongs to thunderbird/],
        ['launch_app', { name: 'thunderbird' }, /^launch_app was not run: "thunderbird" names an app that may not be controlled/],
        ['click_element', { id: 1 }, /^click_element was not run: element 1 was not listed/],
      ];
      for (const [name, args, sentence] of cases) {
        const result = await client.callTool({ name, arguments: args });
        assert.equal(result.isError, true, name);
        assert.match(text(result), sentence, name);
      }
      await client.callTool({ name: 'get_accessibility_tree', arguments: {} });
      assert.match(text(await client.callTool({ name: 'click_element', arguments: { id: 1 } })), /element 1 belongs to thunderbird/);
      await client.callTool({ name: 'find_element', arguments: { app: 'gedit', query: 'title' } });
      for (const [name, args] of [['click_element', { id: 2 }], ['click', { x: 600, y: 10 }], ['focus_window', { handle: 2 }],
        ['screenshot', {}], ['list_windows', {}]]) {
        const result = await client.callTool({ name, arguments: args });
        assert.ok(!result.isError, `${name}: ${text(result)}`);
      }
      assert.deepEqual(seen().filter((op) => !['list_windows', 'get_accessibility_tree', 'find_element'].includes(op)),
        ['click_element', 'click', 'focus_window', 'screenshot']);
    });

    test('an allow list refuses every other app and the bare desktop', async () => {
      const { client } = await start(era, ['--allow-apps', 'gedit']);
      assert.match(text(await client.callTool({ name: 'press_key', arguments: { key: 'a' } })), /belongs to thunderbird, and only these apps may be controlled: gedit/);
      assert.match(text(await client.callTool({ name: 'click', arguments: { x: 950, y: 10 } })), /the point \(950, 10\) is no app's window/);
      assert.ok(!(await client.callTool({ name: 'click', arguments: { x: 950 - 100, y: 10 } })).isError);
    });

    test('images are kept under the result limit, smaller or at a lower quality, saying so', async () => {
      const limit = 150000;
      const { client, seen } = await start(era, ['--max-result-bytes', String(limit)]);
      const shot = await client.callTool({ name: 'screenshot', arguments: { maxWidth: 1000 } });
      assert.ok(JSON.stringify(shot).length < limit, `${JSON.stringify(shot).length} bytes`);
      assert.match(text(shot), /Taken again at \d+x\d+ instead of 1000x750 to keep the result under 150000 bytes; its scale is 1 image pixels per screen pixel/);
      assert.ok(shot.structuredContent.width < 1000);
      assert.ok(seen().filter((op) => op === 'screenshot').length >= 2);
      const zoom = await client.callTool({ name: 'zoom', arguments: { x: 1, y: 1, w: 9, h: 9 } });
      assert.ok(JSON.stringify(zoom).length < limit, `${JSON.stringify(zoom).length} bytes`);
      assert.match(text(zoom), /^Zoomed image 640x480, .*Encoded again at JPEG quality \d+ .*the pixels and their scale \(1 image pixels per screen pixel\) are unchanged/s);
    });

    test('a tool running over a second sends progress to a client that asks', async () => {
      const { client } = await start(era, [], { delays: { launch_app: 2300 } });
      const progress = [];
      const result = await callWithProgress(client, era, { name: 'launch_app', arguments: { name: 'x' } }, (p) => progress.push(p));
      assert.ok(!result.isError, text(result));
      assert.deepEqual(progress.map((p) => p.progress), [1, 2]);
      assert.match(progress[0].message, /^launch_app is still running/);
    });

    test('--observe appends a screenshot to acting tools only', async () => {
      const { client } = await start(era, ['--observe']);
      const click = await client.callTool({ name: 'click', arguments: { x: 5, y: 5 } });
      assert.deepEqual(click.content.map((c) => c.type), ['text', 'image', 'text']);
      assert.match(click.content[2].text, /^The screen after click, \d+ ms later\. Screenshot 400x300/);
      const windows = await client.callTool({ name: 'list_windows', arguments: {} });
      assert.deepEqual(windows.content.map((c) => c.type), ['text']);
    });
  });
}
