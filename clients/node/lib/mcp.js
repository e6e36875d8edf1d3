// The desk tools as an MCP server: every tool of the description with its argument schema; images
// as image content; a tool's error sentence as an MCP tool error, so the model reads it and adjusts.
import { readFileSync } from 'node:fs';
import { Server } from '@modelcontextprotocol/sdk/server/index.js';
import { CallToolRequestSchema, ListToolsRequestSchema } from '@modelcontextprotocol/sdk/types.js';
import { Desk, DeskError } from './desk.js';
import { ShownControls } from './expect.js';
import { argumentSchema, loadDescription } from './tools.js';

const version = JSON.parse(readFileSync(new URL('../package.json', import.meta.url), 'utf8')).version;

// Keeps one zandrel-desk running: started once, started again when it has died. A restart loses
// the program's state (element ids, the image mapping, held keys), which the next answer says.
class DeskKeeper {
  #options;
  #desk = null;
  #lost = null;  // why the previous program ended, until a reply has said so

  constructor(options) {
    this.#options = options;
  }

  async get() {
    if (this.#desk && !this.#desk.exited) return this.#desk;
    if (this.#desk) this.#lost = this.#lost ?? this.#desk.exitError.message;
    this.#desk = null;
    const desk = new Desk(this.#options);
    this.#desk = desk;
    await desk.ready();
    return desk;
  }

  noteDeath(error) {
    this.#lost = error.message;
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

function imageContent(result, op) {
  const { image, mime, ...rest } = result;
  const text = `${op === 'zoom' ? 'Zoomed image' : 'Screenshot'} ${result.width}x${result.height}, ${result.sharpness}; ` +
    `coordinates of later tools are pixels of this image. ocr takes file=ocrFile, scale=ocrScale. ` +
    JSON.stringify(rest);
  return [{ type: 'image', data: image, mimeType: mime ?? 'image/jpeg' }, { type: 'text', text }];
}

function resultContent(result, op) {
  if (result && typeof result === 'object' && typeof result.image === 'string') return imageContent(result, op);
  return [{ type: 'text', text: typeof result === 'string' ? result : JSON.stringify(result) }];
}

export function createMcpServer(deskOptions = {}) {
  const description = loadDescription();
  const names = new Set(description.tools.map((tool) => tool.name));
  const keeper = new DeskKeeper(deskOptions);
  const shown = new ShownControls();
  const server = new Server({ name: 'zandrel-desk', version }, {
    capabilities: { tools: {} },
    instructions: description.agentNotes.join('\n'),
  });

  server.setRequestHandler(ListToolsRequestSchema, async () => ({
    tools: description.tools.map((tool) => ({
      name: tool.name,
      description: tool.description,
      inputSchema: argumentSchema(tool, { forAgents: true }),
    })),
  }));

  server.setRequestHandler(CallToolRequestSchema, async (request) => {
    const { name, arguments: args = {} } = request.params;
    if (!names.has(name)) return errorResult(`Unknown desktop tool "${name}"`);
    let desk;
    try {
      desk = await keeper.get();
    } catch (error) {
      keeper.noteDeath(error);
      return errorResult(`zandrel-desk could not be started: ${error.message}`);
    }
    const notice = keeper.takeRestartNotice();
    if (notice) shown.forget();
    try {
      const result = await desk.call(name, shown.withExpect(name, args));
      shown.learn(name, args, result);
      const content = resultContent(result, name);
      if (notice) content.push({ type: 'text', text: notice });
      return { content };
    } catch (error) {
      if (error instanceof DeskError) return errorResult(notice ? `${error.message}\n${notice}` : error.message);
      keeper.noteDeath(error);
      return errorResult(`zandrel-desk stopped during ${name}: ${error.message}. It is started again on the next call.`);
    }
  });

  server.onclose = () => keeper.close();
  return server;
}

function errorResult(text) {
  return { isError: true, content: [{ type: 'text', text }] };
}
