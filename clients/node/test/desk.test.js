// The Desk client against the real zandrel-desk on a virtual desktop (tests/desktop, with a
// zenity entry dialog open).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Desk, DeskError, DeskExitError } from '../index.js';
import { deskPath, waitUntil } from './helpers.js';

test('round trip: typed methods, replies in call order, end of input exits with 0', async () => {
  const desk = await Desk.start({ path: deskPath() });
  // Queued together: each waits for the one before, and each gets its own reply.
  const [pong, size, windows, cursor] = await Promise.all([
    desk.ping(), desk.screenSize(), desk.listWindows(), desk.call('cursor_position'),
  ]);
  assert.equal(pong, 'pong');
  assert.ok(size.width > 0 && size.displays.length >= 1, JSON.stringify(size));
  assert.ok(windows.windows.some((w) => w.title.includes('Node client')), JSON.stringify(windows));
  assert.equal(typeof cursor.x, 'number');
  await desk.close();
  assert.ok(desk.exited);
  await assert.rejects(desk.ping(), (error) => error instanceof DeskExitError && error.code === 0);
});

test('a tool error rejects with DeskError carrying the sentence, and the next call still works', async () => {
  const desk = await Desk.start({ path: deskPath() });
  const cases = [
    ['zoom', {}, 'Missing "x"'],
    ['click', { clicks: 11 }, '"clicks" must be a number from 0 to 10 (got 11.0)'],
    ['focus_window', { title: 'no such window here' }, /^No open window matches "no such window here"\. Open windows: /],
    ['Ping', {}, 'Unknown desktop tool "Ping"'],
  ];
  for (const [op, args, sentence] of cases) {
    await assert.rejects(desk.call(op, args), (error) => {
      assert.ok(error instanceof DeskError, `${op}: ${error}`);
      assert.equal(error.op, op);
      if (sentence instanceof RegExp) assert.match(error.message, sentence);
      else assert.equal(error.message, sentence);
      return true;
    });
  }
  assert.equal(await desk.ping(), 'pong');
  await desk.close();
});

test('the program killed mid-call rejects the call in flight and the queued ones', async () => {
  const desk = await Desk.start({ path: deskPath() });
  // Typing 8 ms a character keeps a call in flight for seconds.
  await waitUntil('the entry dialog in front with the keyboard focus', async () => {
    const shown = await desk.focusWindow({ title: 'Node client' }).catch(() => null);
    return shown?.focusedNow;
  });
  let settled = false;
  const typing = desk.typeText({ text: 'x'.repeat(3000) }).finally(() => { settled = true; });
  const queued = desk.ping();
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(settled, false, 'type_text was no longer in flight when the program was killed');
  desk.kill('SIGKILL');
  for (const call of [typing, queued]) {
    await assert.rejects(call, (error) => {
      assert.ok(error instanceof DeskExitError, String(error));
      assert.equal(error.signal, 'SIGKILL');
      assert.match(error.message, /killed by SIGKILL/);
      return true;
    });
  }
  await assert.rejects(desk.ping(), DeskExitError);
});

test('a program that cannot be started rejects ready() and every call', async () => {
  const desk = new Desk({ path: '/nonexistent/zandrel-desk' });
  await assert.rejects(desk.ready(), /Could not start \/nonexistent\/zandrel-desk: .*ENOENT/);
  await assert.rejects(desk.ping(), DeskExitError);
});

test('a program that never says it is ready is ended, and its calls reject', async () => {
  // sleep reads no requests and writes nothing: it stands for a program hung at start-up.
  const desk = new Desk({ path: 'sleep', args: ['30'], readyTimeoutMs: 300 });
  const call = desk.ping();
  await assert.rejects(desk.ready(), /did not say it was ready within 300 ms/);
  await assert.rejects(call, (error) => error instanceof DeskExitError && error.signal === 'SIGKILL');
});
