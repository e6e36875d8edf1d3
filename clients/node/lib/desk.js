// Desk: the zandrel-desk tool server as a child process, one request at a time.
import { spawn } from 'node:child_process';
import { loadDescription, methodName } from './tools.js';
import { onLines } from './lines.js';
import { locateProgram } from './locate.js';

// A tool answered with an error: `message` is the server's sentence, worded for the bot.
export class DeskError extends Error {
  constructor(message, op) {
    super(message);
    this.name = 'DeskError';
    this.op = op;
  }
}

// The program ended (or could not start) before answering.
export class DeskExitError extends Error {
  constructor(message, { code = null, signal = null, stderr = '' } = {}) {
    super(message);
    this.name = 'DeskExitError';
    this.code = code;
    this.signal = signal;
    this.stderr = stderr;
  }
}

const STDERR_KEPT = 64 * 1024;

export class Desk {
  #child;
  #queue = [];      // requests not yet written: {id, op, args, resolve, reject}
  #current = null;  // the request written and not yet answered
  #nextId = 1;
  #stderr = '';
  #exit = null;     // the DeskExitError once the program is gone
  #ready;
  #onReady;
  #onReadyFailed;

  // options: path (the program), args, env, cwd, readyTimeoutMs (default 30000).
  constructor(options = {}) {
    const program = locateProgram('zandrel-desk', options.path ?? process.env.ZANDREL_DESK);
    this.program = program;
    this.#child = spawn(program, options.args ?? [], {
      env: options.env ?? process.env,
      cwd: options.cwd,
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    this.pid = this.#child.pid;
    this.#child.stdin.on('error', () => {});  // a dead program shows up as 'exit'
    this.#child.stderr.on('data', (chunk) => {
      this.#stderr = (this.#stderr + chunk.toString('utf8')).slice(-STDERR_KEPT);
    });
    this.#ready = new Promise((resolve, reject) => {
      const timeoutMs = options.readyTimeoutMs ?? 30000;
      // A program that never says it is ready is ended, so that nothing waits on it for ever.
      const timer = setTimeout(() => {
        reject(new DeskExitError(`${program} did not say it was ready within ${timeoutMs} ms`));
        this.#child.kill('SIGKILL');
      }, timeoutMs);
      timer.unref();
      this.#onReady = () => { clearTimeout(timer); resolve(this); };
      this.#onReadyFailed = (error) => { clearTimeout(timer); reject(error); };
    });
    this.#ready.catch(() => {});
    onLines(this.#child.stdout, (line) => this.#line(line));
    this.#child.on('error', (error) => this.#gone(new DeskExitError(`Could not start ${program}: ${error.message}`, { stderr: this.#stderr })));
    this.#child.on('close', (code, signal) => this.#gone(this.#exitError(code, signal)));
  }

  // Starts the program and waits for its ready line.
  static start(options) {
    return new Desk(options).ready();
  }

  ready() {
    return this.#ready;
  }

  get exited() {
    return this.#exit !== null;
  }

  // Why the program ended (a DeskExitError), or null while it runs.
  get exitError() {
    return this.#exit;
  }

  // Runs one tool; resolves with its result, rejects with DeskError (the tool's sentence) or
  // DeskExitError (the program died first).
  call(op, args = {}) {
    if (this.#exit) return Promise.reject(this.#exit);
    return new Promise((resolve, reject) => {
      this.#queue.push({ id: this.#nextId++, op, args, resolve, reject });
      this.#pump();
    });
  }

  // Ends standard input, which the program answers by exiting after its last reply.
  close() {
    if (this.#exit) return Promise.resolve();
    return new Promise((resolve) => {
      this.#child.once('close', () => resolve());
      this.#child.stdin.end();
    });
  }

  kill(signal = 'SIGTERM') {
    this.#child.kill(signal);
  }

  #exitError(code, signal) {
    const how = signal ? `was killed by ${signal}` : `exited with status ${code}`;
    const tail = this.#stderr.trim() ? `: ${this.#stderr.trim()}` : '';
    return new DeskExitError(`zandrel-desk ${how}${tail}`, { code, signal, stderr: this.#stderr });
  }

  #pump() {
    if (this.#current || this.#exit || !this.#queue.length) return;
    this.#ready.then(() => {
      if (this.#current || this.#exit || !this.#queue.length) return;
      this.#current = this.#queue.shift();
      const { id, op, args } = this.#current;
      this.#child.stdin.write(JSON.stringify({ id, op, args }) + '\n');
    }, () => {});
  }

  #line(line) {
    let message;
    try {
      message = JSON.parse(line);
    } catch {
      return;  // the program writes only protocol lines; anything else is not ours to answer
    }
    if (message && message.ready === true && !('id' in message)) return this.#onReady();
    const request = this.#current;
    if (!request || !message || message.id !== request.id) return;
    this.#current = null;
    if (message.ok) request.resolve(message.result);
    else request.reject(new DeskError(String(message.error), request.op));
    this.#pump();
  }

  #gone(error) {
    if (this.#exit) return;
    this.#exit = error;
    this.#onReadyFailed(error);
    const pending = [this.#current, ...this.#queue].filter(Boolean);
    this.#current = null;
    this.#queue = [];
    for (const request of pending) request.reject(error);
  }
}

// One method per tool, named after it in camelCase: desk.typeInto({id, text}) is
// desk.call('type_into', {id, text}).
for (const tool of loadDescription().tools) {
  Object.defineProperty(Desk.prototype, methodName(tool.name), {
    value(args = {}) {
      return this.call(tool.name, args);
    },
    writable: true,
    configurable: true,
  });
}
