// Dictation: one run of zandrel-speech. Events: 'ready'; 'partial' (text); 'final' (text);
// 'error' (DictationError, whose reason is the program's code such as "mic-permission");
// 'exit' (code, signal) once the program has ended.
import { spawn } from 'node:child_process';
import { EventEmitter } from 'node:events';
import { onLines } from './lines.js';
import { locateProgram } from './locate.js';

export class DictationError extends Error {
  constructor(message, reason) {
    super(message);
    this.name = 'DictationError';
    this.reason = reason;
  }
}

export class Dictation extends EventEmitter {
  #child;
  #ended = false;
  #stderr = '';

  // options: endpointMs (silence that ends the run; 0 or absent: only finish() ends it), path, env.
  constructor(options = {}) {
    super();
    const program = locateProgram('zandrel-speech', options.path ?? process.env.ZANDREL_SPEECH);
    const args = options.endpointMs === undefined ? [] : [String(Math.trunc(options.endpointMs))];
    this.#child = spawn(program, args, { env: options.env ?? process.env, stdio: ['pipe', 'pipe', 'pipe'] });
    this.pid = this.#child.pid;
    this.#child.stdin.on('error', () => {});
    this.#child.stderr.on('data', (chunk) => { this.#stderr = (this.#stderr + chunk).slice(-65536); });
    onLines(this.#child.stdout, (line) => this.#line(line));
    this.#child.on('error', (error) => {
      this.#fail(new DictationError(`Could not start ${program}: ${error.message}`, 'spawn-failed'));
      this.#end(null, null);
    });
    this.#child.on('close', (code, signal) => this.#end(code, signal));
    // The final text, or the error; resolves with "" when the run ends without a final event
    // (stop(), or the program died).
    this.result = new Promise((resolve, reject) => {
      this.once('final', resolve);
      this.#rejectResult = reject;
      this.once('exit', () => resolve(''));
    });
    this.result.catch(() => {});
  }

  #rejectResult;

  // Stop listening and deliver the final text.
  finish() {
    this.#send('finish');
  }

  // End at once, without a final event.
  stop() {
    this.#send('stop');
  }

  #send(command) {
    if (!this.#ended && this.#child.stdin.writable) this.#child.stdin.write(command + '\n');
  }

  #line(line) {
    let event;
    try {
      event = JSON.parse(line);
    } catch {
      return;
    }
    if (event.ready === true) this.emit('ready');
    else if (event.partial === true) this.emit('partial', String(event.text ?? ''));
    else if (event.partial === false) this.emit('final', String(event.text ?? ''));
    else if (typeof event.error === 'string') this.#fail(new DictationError(event.error, String(event.reason ?? '')));
  }

  #fail(error) {
    this.#rejectResult(error);
    // An 'error' event without a listener would throw; the result promise carries it anyway.
    if (this.listenerCount('error')) this.emit('error', error);
  }

  #end(code, signal) {
    if (this.#ended) return;
    this.#ended = true;
    this.exitCode = code;
    this.stderr = this.#stderr;
    this.emit('exit', code, signal);
  }
}
