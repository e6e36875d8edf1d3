// Each tool's documented example, sent to the real zandrel-desk on a virtual desktop (tests/desktop),
// answers with the documented result shape. Tools that the
// program does not have yet are the tool-table test's to report.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { after, test } from 'node:test';
import { Desk, DeskError } from '../index.js';
import { loadDescription, shapeProblems } from '../lib/tools.js';
import { closeCleanly, deskPath, waitUntil } from './helpers.js';
import { cppToolNames } from './table.js';

const TITLE = 'Node examples';
const description = loadDescription();
const built = new Set(cppToolNames());
// These change the desktop for the others (a new app in front, a program that may exit), so
// they run last.
const last = ['launch_app', 'request_permissions'];
const tools = [
  ...description.tools.filter((t) => !last.includes(t.name)),
  ...description.tools.filter((t) => last.includes(t.name)),
];

// The examples click, drag and type at places chosen for the reader, which can close, shade or
// cover the dialog; each starts from an entry dialog of its own in front, as a host's would. A dialog
// that an earlier example clicked may still be closing, so none is reused: the typing tools would
// rightly refuse to type into one that goes away under them.
const dialogs = [];
after(() => dialogs.forEach((d) => d.kill()));

async function dialogInFront(desk) {
  const open = async () => (await desk.listWindows()).windows.some((w) => w.title === TITLE);
  for (const dialog of dialogs.splice(0)) dialog.kill();
  await waitUntil('the earlier entry dialog gone', async () => !(await open()));
  dialogs.push(spawn('zenity', ['--entry', `--title=${TITLE}`, '--text=Type'], { stdio: 'ignore' }));
  await waitUntil('a new entry dialog', open);
  await waitUntil('the entry dialog in front', async () => (await desk.focusWindow({ title: TITLE })).focusedNow);
}

// "$key" takes that key of the reply before.
function fill(args, previous) {
  return Object.fromEntries(Object.entries(args).map(([k, v]) =>
    [k, typeof v === 'string' && v.startsWith('$') ? previous?.[v.slice(1)] : v]));
}

for (const tool of tools) {
  test(`${tool.name}: the example answers with the documented shape`, { skip: !built.has(tool.name) && 'not in the tool table yet' }, async () => {
    const desk = await Desk.start({ path: deskPath() });
    try {
      await dialogInFront(desk);
      let previous = null;
      for (const step of tool.example.before ?? []) previous = await desk.call(step.op, step.args);
      let result;
      try {
        result = await desk.call(tool.name, fill(tool.example.args, previous));
      } catch (error) {
        if (!(error instanceof DeskError)) throw error;
        assert.fail(`${tool.name} example failed: ${error.message}`);
      }
      assert.deepEqual(shapeProblems(result, tool.result), [], JSON.stringify(result).slice(0, 400));
    } catch (error) {
      if (!desk.exited) await desk.close();
      throw error;
    }
    // request_permissions may end the program after its reply, which is a clean end too.
    await closeCleanly(desk);
  });
}
