// Types of the zandrel Node client. The per-tool methods are generated into tools.d.ts.
import { EventEmitter } from 'node:events';
import type { DeskTools } from './tools.js';

export type * from './tools.js';

export interface DeskOptions {
  /** The zandrel-desk program; default $ZANDREL_DESK, else one beside this package, else PATH. */
  path?: string;
  args?: string[];
  env?: NodeJS.ProcessEnv;
  cwd?: string;
  /** How long to wait for the ready line; default 30000. */
  readyTimeoutMs?: number;
}

/** A tool failed; `message` is the server's sentence, worded for the bot. */
export declare class DeskError extends Error {
  readonly name: 'DeskError';
  /** The tool that failed. */
  readonly op: string;
}

/** zandrel-desk could not start, or ended before answering. */
export declare class DeskExitError extends Error {
  readonly name: 'DeskExitError';
  readonly code: number | null;
  readonly signal: NodeJS.Signals | null;
  /** What the program wrote to standard error (the last 64 KiB). */
  readonly stderr: string;
}

/** zandrel-desk as a child process; requests are sent one at a time, in call order. */
export declare class Desk {
  constructor(options?: DeskOptions);
  /** Starts the program and resolves once it is ready. */
  static start(options?: DeskOptions): Promise<Desk>;
  readonly program: string;
  readonly pid: number | undefined;
  readonly exited: boolean;
  /** Why the program ended, or null while it runs. */
  readonly exitError: DeskExitError | null;
  ready(): Promise<Desk>;
  /** Runs one tool by its protocol name. */
  call(op: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Ends standard input; resolves once the program has exited. */
  close(): Promise<void>;
  kill(signal?: NodeJS.Signals): void;
}
export interface Desk extends DeskTools {}

export interface DictationOptions {
  /** Silence in milliseconds that ends the run once something was heard; absent or 0: only finish() ends it. */
  endpointMs?: number;
  /** The zandrel-speech program; default $ZANDREL_SPEECH, else one beside this package, else PATH. */
  path?: string;
  env?: NodeJS.ProcessEnv;
}

/** A dictation run failed; `reason` is the program's code ("mic-permission", "no-microphone", …). */
export declare class DictationError extends Error {
  readonly name: 'DictationError';
  readonly reason: string;
}

/** One run of zandrel-speech. */
export declare class Dictation extends EventEmitter {
  constructor(options?: DictationOptions);
  readonly pid: number | undefined;
  /** The final text; "" when the run ended without one (stop()); rejects with DictationError. */
  readonly result: Promise<string>;
  exitCode?: number | null;
  /** Stop listening and deliver the final text. */
  finish(): void;
  /** End at once, without a final event. */
  stop(): void;
  on(event: 'ready', listener: () => void): this;
  on(event: 'partial' | 'final', listener: (text: string) => void): this;
  on(event: 'error', listener: (error: DictationError) => void): this;
  on(event: 'exit', listener: (code: number | null, signal: NodeJS.Signals | null) => void): this;
  once(event: 'ready', listener: () => void): this;
  once(event: 'partial' | 'final', listener: (text: string) => void): this;
  once(event: 'error', listener: (error: DictationError) => void): this;
  once(event: 'exit', listener: (code: number | null, signal: NodeJS.Signals | null) => void): this;
}

export interface ToolDescription {
  name: string;
  description: string;
  args: Record<string, Record<string, unknown>>;
  required: string[];
  result: Record<string, unknown>;
  errors: string[];
  example: { args: Record<string, unknown>; before?: Array<{ op: string; args: Record<string, unknown> }> };
}
export declare function loadDescription(path?: string): {
  program: string;
  conventions: string[];
  agentNotes: string[];
  errors: string[];
  tools: ToolDescription[];
};
export declare function argumentSchema(tool: ToolDescription, options?: { forAgents?: boolean }): Record<string, unknown>;
