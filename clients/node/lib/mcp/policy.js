// The app allow and deny lists: which app an acting tool is about to act on, and whether it may.
// Read-only tools are never checked. Windows, their apps and their bounds come from the tool
// server's own list_windows (bounds in pixels of the latest image, the same pixels the pointer
// tools take), so a point is checked against exactly the windows the pointer would reach.

// Entries match an app name case-insensitively anywhere in it: "firefox" covers "firefox-esr".
function covers(entry, app) {
  return app.toLowerCase().includes(entry.toLowerCase());
}

export class AppPolicy {
  #allow;
  #deny;

  constructor({ allowApps = null, denyApps = [] } = {}) {
    this.#allow = allowApps?.length ? allowApps : null;
    this.#deny = denyApps;
  }

  get active() {
    return this.#allow !== null || this.#deny.length > 0;
  }

  // Whether the agent may act on a window of this app.
  permits(app) {
    if (this.#deny.some((entry) => covers(entry, app))) return false;
    return this.#allow === null || this.#allow.some((entry) => covers(entry, app));
  }

  // Where no app is involved (a point on the bare desktop, no front window): only an allow list
  // refuses, since it names everything the agent may touch.
  permitsNoApp() {
    return this.#allow === null;
  }

  // A name given to launch_app: refused when it names a denied app, or none of the allowed ones.
  permitsLaunch(name) {
    const lower = name.toLowerCase();
    if (this.#deny.some((entry) => covers(entry, lower) || (lower.length >= 3 && covers(lower, entry)))) return false;
    return this.#allow === null || this.#allow.some((entry) => covers(entry, lower) || covers(lower, entry));
  }

  describe() {
    const parts = [];
    if (this.#allow) parts.push(`only these apps may be controlled: ${this.#allow.join(', ')}`);
    if (this.#deny.length) parts.push(`these apps may not be controlled: ${this.#deny.join(', ')}`);
    return parts.join('; ');
  }
}

// ---- the window the tool server would pick for title/name/app arguments --------------------
// The same scores as the tool server's window matching, so the check looks at the window that
// the action will reach.

function squash(text) {
  return text.toLowerCase().replace(/[^\p{Alphabetic}\p{N}]/gu, '');
}

function score(query, window) {
  const needle = query.trim().toLowerCase();
  const squashed = squash(query);
  const words = needle.split(/[ \-_.]+/).filter(Boolean);
  const title = window.title.toLowerCase();
  const owner = window.process.toLowerCase();
  const longSquash = [...squashed].length >= 3;
  if (title === needle) return 100;
  if (owner === needle || squash(window.process) === squashed) return 90;
  if (title.startsWith(needle)) return 80;
  if (title.includes(needle)) return 70;
  if (longSquash && squash(window.process).includes(squashed)) return 60;
  if (words.length >= 2 && words.every((word) => title.includes(word) || owner.includes(word))) return 50;
  if (longSquash && squash(window.title).includes(squashed)) return 45;
  return 0;
}

export function frontOf(windows) {
  return windows.find((w) => w.focused) ?? windows[0] ?? null;
}

// The window that handle/title/name/app arguments name (the front window without any), or null.
export function namedWindow(windows, args) {
  if (args.handle !== undefined) return windows.find((w) => w.handle === args.handle) ?? null;
  const query = ['title', 'name', 'app'].map((key) => args[key]).find((value) => typeof value === 'string');
  const front = frontOf(windows);
  if (query === undefined) return front;
  let best = null;
  let bestScore = 0;
  for (const window of windows) {
    let total = score(query, window);
    if (total === 0) continue;
    if (front && window.handle === front.handle) total += 15;
    if (total > bestScore) [best, bestScore] = [window, total];
  }
  return best;
}

export function windowAt(windows, x, y) {
  return windows.find((w) => !w.minimized && x >= w.x && y >= w.y && x < w.x + w.w && y < w.y + w.h) ?? null;
}

// The ids an element listing gave, "[12] push button ..." one per line.
export function listedIds(text) {
  return [...String(text).matchAll(/^\[(-?\d+)\]/gm)].map((m) => Number(m[1]));
}
