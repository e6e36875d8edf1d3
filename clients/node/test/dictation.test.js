// zandrel-speech through the Dictation class, against the private sound server of
// tests/with_microphone.py (which sets PULSE_SERVER and ZANDREL_TEST_SAY).
import assert from 'node:assert/strict';
import { appendFileSync } from 'node:fs';
import { test } from 'node:test';
import { Dictation, DictationError } from '../index.js';

function needEnv(name) {
  assert.ok(process.env[name], `${name} is not set: run this under tests/with_microphone.py`);
  return process.env[name];
}

test('a spoken sentence arrives as ready, partials and a final text', { timeout: 90000 }, async () => {
  const say = needEnv('ZANDREL_TEST_SAY');
  needEnv('ZANDREL_SPEECH');
  const dictation = new Dictation({ endpointMs: 1500 });
  const partials = [];
  dictation.on('partial', (text) => partials.push(text));
  dictation.once('ready', () => appendFileSync(say, 'say\n'));
  const ready = new Promise((resolve) => dictation.once('ready', resolve));
  const exited = new Promise((resolve) => dictation.once('exit', resolve));
  const text = await dictation.result;
  await ready;
  assert.equal(await exited, 0);
  assert.ok(partials.some((p) => p.length > 0), `no partial text; partials: ${JSON.stringify(partials)}`);
  const heard = new Set(text.split(/\s+/));
  const spoken = process.env.ZANDREL_TEST_SENTENCE.split(' ');
  assert.ok(spoken.filter((w) => heard.has(w)).length >= spoken.length / 2, `final text "${text}"`);
});

test('finish() delivers the final text at once, stop() ends without one', { timeout: 60000 }, async () => {
  needEnv('ZANDREL_TEST_SAY');
  for (const [end, expectFinal] of [['finish', true], ['stop', false]]) {
    const dictation = new Dictation({ endpointMs: 0 });
    let finals = 0;
    dictation.on('final', () => finals++);
    await new Promise((resolve) => dictation.once('ready', resolve));
    const exited = new Promise((resolve) => dictation.once('exit', resolve));
    dictation[end]();
    assert.equal(await exited, 0, end);
    assert.equal(finals, expectFinal ? 1 : 0, end);
    assert.equal(await dictation.result, '');
  }
});

test('a microphone that cannot start gives an error event with its reason code', { timeout: 30000 }, async () => {
  const env = { ...process.env, PULSE_SERVER: 'unix:/nonexistent/zandrel-no-server.sock' };
  const dictation = new Dictation({ endpointMs: 1500, env });
  const errors = [];
  dictation.on('error', (error) => errors.push(error));
  const exited = new Promise((resolve) => dictation.once('exit', resolve));
  await assert.rejects(dictation.result, (error) => error instanceof DictationError && error.reason === 'mic-permission');
  assert.equal(await exited, 1);
  assert.equal(errors.length, 1);
  assert.match(errors[0].message, /^The microphone couldn't start: /);
});
