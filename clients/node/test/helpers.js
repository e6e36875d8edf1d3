import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';

export function deskPath() {
  assert.ok(process.env.ZANDREL_DESK, 'ZANDREL_DESK must name the zandrel-desk program');
  assert.ok(process.env.DISPLAY, 'no DISPLAY: run this inside tests/desktop');
  return process.env.ZANDREL_DESK;
}

// Polls until check() returns a true value; fails naming what did not happen.
export async function waitUntil(what, check, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) assert.fail(`${what} did not happen within ${timeoutMs} ms`);
    await sleep(100);
  }
}

// Width and height from a JPEG's start-of-frame marker; throws when the bytes are not a JPEG.
export function jpegSize(bytes) {
  assert.ok(bytes[0] === 0xff && bytes[1] === 0xd8, 'no JPEG start-of-image marker');
  assert.ok(bytes.at(-2) === 0xff && bytes.at(-1) === 0xd9, 'no JPEG end-of-image marker');
  for (let at = 2; at + 9 < bytes.length;) {
    assert.equal(bytes[at], 0xff, `no JPEG marker at ${at}`);
    const marker = bytes[at + 1];
    const length = bytes.readUInt16BE(at + 2);
    if (marker >= 0xc0 && marker <= 0xc3) return { width: bytes.readUInt16BE(at + 7), height: bytes.readUInt16BE(at + 5) };
    at += 2 + length;
  }
  assert.fail('no JPEG frame header');
}

// Closes the program's input and fails unless it then exits with status 0 and wrote nothing to
// standard error (the sanitizer build reports leaks and crashes there at exit).
export async function closeCleanly(desk) {
  await desk.close();
  const { code, signal, stderr } = desk.exitError ?? {};
  assert.deepEqual({ code, signal, stderr }, { code: 0, signal: null, stderr: '' }, 'zandrel-desk did not end cleanly');
}
