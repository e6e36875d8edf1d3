// The controls an agent was shown, by id, so that the MCP server can say with every act on an id
// what the agent believes it names ("expect"). Ids are renumbered on every tree read and a list row
// can come to show another item; zandrel-desk then refuses instead of acting on the wrong control.
const LINE = /^\[(-?\d+)\] (.*)$/;
const POSITION = / at \(-?\d+,-?\d+\)$/;
const ACTS_ON_ID = new Set(['click_element', 'type_into', 'set_value']);

// `[3] Button "Send" at (10,20) disabled` → [3, 'Button "Send"'].
export function parseListing(line) {
  const match = LINE.exec(line);
  if (!match) return null;
  const label = match[2].replace(/ disabled$/, '').replace(POSITION, '');
  return [Number(match[1]), label];
}

export class ShownControls {
  #labels = new Map();

  // Takes in what a reply showed: a tree read replaces every id, a search adds to them.
  learn(op, args, result) {
    if (!result || typeof result !== 'object') return;
    let text = null;
    if (op === 'get_accessibility_tree') {
      this.#labels.clear();
      text = result.elements;
    } else if (op === 'find_element' || (op === 'wait_for' && args?.condition === 'element')) {
      text = result.matches;
    }
    if (typeof text !== 'string') return;
    for (const line of text.split('\n')) {
      const parsed = parseListing(line);
      if (parsed) this.#labels.set(parsed[0], parsed[1]);
    }
  }

  // The arguments with "expect" added for an id this server handed out, unless the agent gave one.
  withExpect(op, args) {
    if (!ACTS_ON_ID.has(op) || args == null || args.id == null || args.expect != null) return args;
    const label = this.#labels.get(Number(args.id));
    return label === undefined ? args : { ...args, expect: label };
  }

  // The program was started again: its ids are gone.
  forget() {
    this.#labels.clear();
  }
}
