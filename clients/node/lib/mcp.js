// The desk tools as an MCP server, for clients of both protocol eras (the 2025 handshake and the
// stateless 2026-07-28 revision; serveStdio picks per connection). Every tool of the description
// with its argument schema, annotations from protocol/tool-annotations.json, and for tools that
// return data an output schema with the data as structuredContent (and as text for older
// clients); images as image content within the result size limit; a tool's error sentence as an
// MCP tool error, so the model reads it and adjusts.
import { readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { Server } from '@modelcontextprotocol/server';
import { Desk, DeskError } from './desk.js';
import { ShownControls } from './expect.js';
import { argumentSchema, loadAnnotations, loadDescription } from './tools.js';
import { servedTools } from './mcp/options.js';
import { AppPolicy } from './mcp/policy.js';
import { ActionGuard } from './mcp/guard.js';
import { fitImage } from './mcp/images.js';

const version = JSON.parse(readFileSync(new URL('../package.json', import.meta.url), 'utf8')).version;

// Tools running longer than this tell a client that asked for progress that they are still at it.
const PROGRESS_EVERY_MS = 1000;
// With --observe the screen is pictured once it has settled (no change but a blinking caret for
// OBSERVE_QUIET_MS), waiting at most OBSERVE_WAIT_MS; a tool server that cannot wait gets a fixed pause.
const OBSERVE_QUIET_MS = 300;
const OBSERVE_WAIT_MS = 3000;

// Keeps one zandrel-desk running: started once, started again when it has died. A restart loses
// the program's state (element ids, the image mapping, held keys), which the next answer says.
class DeskKeeper {
  #options;
  #desk = null;
  #lost = null;  // why the previous program ended, until a reply has said so
  onRestart = () => {};

  constructor(options) {
    this.#options = options;
  }

  async get() {
    if (this.#desk && !this.#desk.exited) return this.#desk;
    if (this.#desk) {
      this.#lost = this.#lost ?? this.#desk.exitError.message;
      this.onRestart();
    }
    this.#desk = null;
    const desk = new Desk(this.#options);
    this.#desk = desk;
    await desk.ready();
    return desk;
  }

  noteDeath(error) {
    this.#lost = error.message;
    this.onRestart();
  }

  // The restart notice, once.
  takeRestartNotice() {
    const lost = this.#lost;
    this.#lost = null;
    return lost ? `(zandrel-desk had stopped: ${lost}. It was started again, so element ids and held keys from before are gone; take a screenshot before using coordinates.)` : null;
  }

  close() {
    return this.#desk?.close();
  }
}

function isImage(result) {
  return result && typeof result === 'object' && typeof result.image === 'string';
}

// The output schema of a tool that returns data: its result schema (an image result without the
// picture itself, which travels as image content); a result that may be null is wrapped as
// {"result": …}, since structured content is always an object.
export function outputSchema(tool) {
  const schema = tool.result;
  const types = [schema.type].flat();
  if (types.length === 1 && types[0] === 'object') {
    if (!schema.properties?.image) return schema;
    const { image, mime, ...properties } = schema.properties;
    return { ...schema, properties, required: schema.required.filter((key) => key in properties) };
  }
  if (types.includes('object')) return { type: 'object', properties: { result: schema }, required: ['result'] };
  return null;
}

function structured(result, wrapped) {
  if (wrapped) return { result };
  if (!isImage(result)) return result;
  const { image, mime, ...rest } = result;
  return rest;
}

function imageContent(result, op, note) {
  const { image, mime, ...rest } = result;
  const text = `${op === 'zoom' ? 'Zoomed image' : 'Screenshot'} ${result.width}x${result.height}, ${result.sharpness}; ` +
    `coordinates of later tools are pixels of this image. ocr takes file=ocrFile, scale=ocrScale. ` +
    (note ? `${note} ` : '') + JSON.stringify(rest);
  return [{ type: 'image', data: image, mimeType: mime ?? 'image/jpeg' }, { type: 'text', text }];
}

function textContent(result) {
  return [{ type: 'text', text: typeof result === 'string' ? result : JSON.stringify(result) }];
}

function errorResult(text) {
  return { isError: true, content: [{ type: 'text', text }] };
}

// Sends a progress notification every second while `work` runs, when the client gave a token.
async function withProgress(request, ctx, name, work) {
  const token = request.params._meta?.progressToken ?? ctx.mcpReq._meta?.progressToken;
  if (token === undefined) return work();
  let seconds = 0;
  const timer = setInterval(() => {
    seconds += PROGRESS_EVERY_MS / 1000;
    ctx.mcpReq.notify({
      method: 'notifications/progress',
      params: { progressToken: token, progress: seconds, message: `${name} is still running (${seconds} s)` },
    }).catch(() => {});
  }, PROGRESS_EVERY_MS);
  try {
    return await work();
  } finally {
    clearInterval(timer);
  }
}

function toolEntry(tool, annotations) {
  return {
    schema: outputSchema(tool),
    wrapped: [tool.result.type].flat().length > 1,
    ...annotations[tool.name],
  };
}

function listedTool(tool, entry) {
  return {
    name: tool.name,
    description: tool.description,
    inputSchema: argumentSchema(tool, { forAgents: true }),
    ...(entry.schema && { outputSchema: entry.schema }),
    annotations: {
      readOnlyHint: entry.readOnly,
      destructiveHint: entry.destructive,
      idempotentHint: entry.idempotent,
      openWorldHint: entry.openWorld,
    },
  };
}

// The served tools and how a call runs: the app check, the call, the image limit, the structured
// data, the screenshot of --observe. One instance serves every connection of the process.
class DeskTools {
  #options;
  #entries;
  #keeper;
  #guard;
  #shown = new ShownControls();
  #limitBytes;

  constructor(options, tools, annotations) {
    this.#options = options;
    this.#entries = new Map(tools.map((tool) => [tool.name, toolEntry(tool, annotations)]));
    this.listing = { tools: tools.map((tool) => listedTool(tool, this.#entries.get(tool.name))) };
    this.#keeper = new DeskKeeper({ path: options.desk });
    this.#guard = new ActionGuard(new AppPolicy(options));
    this.#keeper.onRestart = () => {
      this.#guard.forget();
      this.#shown.forget();
    };
    this.#limitBytes = options.maxResultBytes ?? 1_000_000;
  }

  serves(name) {
    return this.#entries.has(name);
  }

  async #content(desk, name, args, raw) {
    if (!isImage(raw)) return { content: textContent(raw), data: raw };
    const { result, note } = await fitImage(raw, name, args, desk, this.#limitBytes);
    return { content: imageContent(result, name, note), data: result };
  }

  async #observe(desk, name) {
    const started = Date.now();
    try {
      await desk.call('wait_for', { condition: 'settled', quietMs: OBSERVE_QUIET_MS, timeout: OBSERVE_WAIT_MS });
    } catch {
      await sleep(OBSERVE_QUIET_MS);
    }
    const waited = Date.now() - started;
    const shot = await desk.call('screenshot', {});
    const { result, note } = await fitImage(shot, 'screenshot', {}, desk, this.#limitBytes);
    const [image, text] = imageContent(result, 'screenshot', note);
    return [image, { type: 'text', text: `The screen after ${name}, ${waited} ms later. ${text.text}` }];
  }

  async #run(desk, name, args) {
    const entry = this.#entries.get(name);
    const refusal = await this.#guard.check(name, entry.target, args, desk);
    if (refusal) return errorResult(refusal);
    const listed = await this.#guard.listingWindow(name, args, desk);
    const raw = await desk.call(name, this.#shown.withExpect(name, args));
    this.#shown.learn(name, args, raw);
    this.#guard.noteListing(name, raw, listed);
    const { content: parts, data } = await this.#content(desk, name, args, raw);
    const result = { content: parts };
    if (entry.schema) result.structuredContent = structured(data, entry.wrapped);
    if (this.#options.observe && entry.target) result.content.push(...await this.#observe(desk, name));
    return result;
  }

  // Runs a served tool; every failure becomes a tool error whose text is meant for the model.
  async call(request, ctx, name, args) {
    let desk;
    try {
      desk = await this.#keeper.get();
    } catch (error) {
      this.#keeper.noteDeath(error);
      return errorResult(`zandrel-desk could not be started: ${error.message}`);
    }
    const notice = this.#keeper.takeRestartNotice();
    try {
      const result = await withProgress(request, ctx, name, () => this.#run(desk, name, args));
      if (notice) result.content.push({ type: 'text', text: notice });
      return result;
    } catch (error) {
      if (error instanceof DeskError) return errorResult(notice ? `${error.message}\n${notice}` : error.message);
      this.#keeper.noteDeath(error);
      return errorResult(`zandrel-desk stopped during ${name}: ${error.message}. It is started again on the next call.`);
    }
  }

  close() {
    return this.#keeper.close();
  }
}

// options: desk (path), tools, excludeTools, allowApps, denyApps, observe, maxResultBytes.
// Returns {factory, close}: serveStdio's server factory and the end of the shared zandrel-desk.
export function createMcpService(options = {}) {
  const description = loadDescription();
  const served = new Set(servedTools(description.tools.map((tool) => tool.name), { excludeTools: [], ...options }));
  const tools = new DeskTools(options, description.tools.filter((tool) => served.has(tool.name)), loadAnnotations());

  async function call(request, ctx) {
    const { name, arguments: args = {} } = request.params;
    if (tools.serves(name)) return tools.call(request, ctx, name, args);
    const known = description.tools.some((tool) => tool.name === name);
    return errorResult(known ? `The desktop tool "${name}" is switched off for this agent.` : `Unknown desktop tool "${name}"`);
  }

  function factory() {
    const server = new Server({ name: 'zandrel-desk', version }, {
      capabilities: { tools: {} },
      instructions: description.agentNotes.join('\n'),
    });
    server.setRequestHandler('tools/list', async () => tools.listing);
    server.setRequestHandler('tools/call', call);
    return server;
  }

  return { factory, close: () => tools.close() };
}
