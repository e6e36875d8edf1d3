#!/usr/bin/env node
// A stand-in for zandrel-desk that speaks its line protocol with a scene from $FAKE_DESK_SCENE
// (JSON: windows, replies by op, delays by op in ms) and appends every request it gets to
// $FAKE_DESK_LOG, so the MCP layer's own rules can be tested exactly, without a display.
// Screenshots and zooms are noise pictures, which JPEG cannot make small.
import { appendFileSync, readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import jpeg from 'jpeg-js';
import { onLines } from '../lib/lines.js';

const scene = JSON.parse(readFileSync(process.env.FAKE_DESK_SCENE, 'utf8'));

function noise(width, height, quality) {
  const data = Buffer.alloc(width * height * 4);
  let seed = 12345;
  for (let i = 0; i < data.length; i++) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    data[i] = seed >> 16;
  }
  return jpeg.encode({ data, width, height }, quality).data.toString('base64');
}

function picture(view, width, height) {
  return {
    image: noise(width, height, 90), mime: 'image/jpeg', width, height, view, display: view === 'zoom' ? -1 : 0,
    displays: 1, sharpness: 'native', ocrFile: null, ocrScale: 1,
  };
}

function answer(op, args) {
  if (op === 'list_windows') return { windows: scene.windows ?? [] };
  if (op === 'screenshot') {
    const width = Math.min(Math.floor(args.maxWidth ?? 400), 1000);
    return picture('display', width, Math.floor(width * 0.75));
  }
  if (op === 'zoom') return picture('zoom', 640, 480);
  if (scene.replies && op in scene.replies) return scene.replies[op];
  return { ok: true };
}

process.stdout.write('{"ready":true}\n');
let queue = Promise.resolve();
onLines(process.stdin, (line) => {
  const request = JSON.parse(line);
  queue = queue.then(async () => {
    if (process.env.FAKE_DESK_LOG) appendFileSync(process.env.FAKE_DESK_LOG, JSON.stringify(request) + '\n');
    await sleep(scene.delays?.[request.op] ?? 0);
    const result = answer(request.op, request.args ?? {});
    const reply = result && result.error ? { id: request.id, ok: false, error: result.error } : { id: request.id, ok: true, result };
    process.stdout.write(JSON.stringify(reply) + '\n');
  });
});
