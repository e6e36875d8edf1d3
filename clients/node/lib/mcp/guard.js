// Checks each acting tool against the app allow and deny lists before it runs, and remembers which
// app the controls listed by find_element and get_accessibility_tree belong to, so that an action
// on a control by id is checked against the control's own app.
import { frontOf, listedIds, namedWindow, windowAt } from './policy.js';

const READ_ONLY_STILL_WORK = 'Read-only tools (screenshot, list_windows, get_accessibility_tree, ocr) still work.';

function quoted(window) {
  return `the window "${window.title}"`;
}

export class ActionGuard {
  #policy;
  #elementApps = new Map();  // element id → app of the window it was listed from

  constructor(policy) {
    this.#policy = policy;
  }

  get active() {
    return this.#policy.active;
  }

  #refusal(tool, what, app) {
    return `${tool} was not run: ${what} belongs to ${app}, and ${this.#policy.describe()}. ${READ_ONLY_STILL_WORK}`;
  }

  #judge(tool, what, window) {
    if (window) return this.#policy.permits(window.process) ? null : this.#refusal(tool, what, window.process);
    if (this.#policy.permitsNoApp()) return null;
    return `${tool} was not run: ${what} is no app's window, and ${this.#policy.describe()}. ${READ_ONLY_STILL_WORK}`;
  }

  async #points(tool, args, desk) {
    const points = [];
    if (typeof args.x === 'number' && typeof args.y === 'number') points.push([args.x, args.y]);
    const toX = args.toX ?? args.x2;
    const toY = args.toY ?? args.y2;
    if (tool === 'drag' && typeof toX === 'number' && typeof toY === 'number') points.push([toX, toY]);
    if (!points.length && tool !== 'scroll') {
      const at = await desk.call('cursor_position', {});
      points.push([at.x, at.y]);
    }
    return points;
  }

  // Resolves to a refusal sentence, or null when the tool may run.
  async check(tool, target, args, desk) {
    if (!this.active || !target) return null;
    if (target === 'launch') {
      const name = typeof args.name === 'string' ? args.name : args.app;
      if (typeof name !== 'string' || this.#policy.permitsLaunch(name)) return null;
      return `${tool} was not run: "${name}" names an app that may not be controlled (${this.#policy.describe()}). ${READ_ONLY_STILL_WORK}`;
    }
    if (target === 'element' && args.id !== undefined) {
      const app = this.#elementApps.get(args.id);
      if (app === undefined) {
        return `${tool} was not run: element ${args.id} was not listed by find_element or get_accessibility_tree here, so its app cannot be checked (${this.#policy.describe()}). Read the controls again.`;
      }
      return this.#policy.permits(app) ? null : this.#refusal(tool, `element ${args.id}`, app);
    }
    const { windows } = await desk.call('list_windows', {});
    if (target === 'point') {
      const points = await this.#points(tool, args, desk);
      if (!points.length) return this.#judge(tool, 'the front window', frontOf(windows));
      for (const [x, y] of points) {
        const refusal = this.#judge(tool, `the point (${x}, ${y})`, windowAt(windows, x, y));
        if (refusal) return refusal;
      }
      return null;
    }
    if (target === 'keyboard') return this.#judge(tool, 'the front window, which gets the keys,', frontOf(windows));
    const window = namedWindow(windows, args);
    // No such window: the tool server answers with its own sentence and acts on nothing.
    return window ? this.#judge(tool, quoted(window), window) : null;
  }

  // Before a listing of controls: the window it will read, when the listing itself does not say.
  async listingWindow(tool, args, desk) {
    if (!this.active || tool !== 'find_element') return null;
    const { windows } = await desk.call('list_windows', {});
    return namedWindow(windows, args);
  }

  // After a listing of controls: its ids belong to the app it read.
  noteListing(tool, result, window) {
    if (!this.active) return;
    if (tool === 'get_accessibility_tree') {
      // The ids of an earlier tree are no longer valid after a new one.
      this.#elementApps.clear();
      for (const id of listedIds(result.elements)) this.#elementApps.set(id, result.process);
    } else if (tool === 'find_element' && window) {
      for (const id of listedIds(result.matches)) this.#elementApps.set(id, window.process);
    }
  }

  // A restarted tool server has forgotten every id.
  forget() {
    this.#elementApps.clear();
  }
}
