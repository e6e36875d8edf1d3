// zandrel-mcp's command line. Lists are comma-separated; an unknown tool name is an error, so a
// typing mistake in a host's configuration cannot silently leave a tool switched on.
const USAGE = `usage: zandrel-mcp [--desk PATH] [--tools a,b,...] [--exclude-tools a,b,...]
                   [--allow-apps a,b,...] [--deny-apps a,b,...] [--observe] [--max-result-bytes N]`;

function list(value) {
  return value.split(',').map((item) => item.trim()).filter(Boolean);
}

export class UsageError extends Error {
  constructor(message) {
    super(`${message}\n${USAGE}`);
    this.name = 'UsageError';
  }
}

const FLAGS = {
  '--desk': (o, v) => { o.desk = v; },
  '--tools': (o, v) => { o.tools = list(v); },
  '--exclude-tools': (o, v) => { o.excludeTools = list(v); },
  '--allow-apps': (o, v) => { o.allowApps = list(v); },
  '--deny-apps': (o, v) => { o.denyApps = list(v); },
  '--max-result-bytes': (o, v) => {
    const n = Number(v);
    if (!Number.isInteger(n) || n < 10000) throw new UsageError(`--max-result-bytes takes a whole number of at least 10000, not "${v}"`);
    o.maxResultBytes = n;
  },
};

// Returns {desk, tools, excludeTools, allowApps, denyApps, observe, maxResultBytes}; throws
// UsageError. Both "--flag value" and "--flag=value" are taken.
export function parseOptions(argv, toolNames) {
  const options = { observe: false, excludeTools: [], maxResultBytes: 1_000_000 };
  for (let i = 0; i < argv.length; i++) {
    let [flag, value] = argv[i].split(/=(.*)/s, 2);
    if (flag === '--observe' && value === undefined) {
      options.observe = true;
      continue;
    }
    if (flag === '--help' || flag === '-h') throw new UsageError('zandrel-mcp serves the desktop tools over MCP on standard input and output.');
    if (!(flag in FLAGS)) throw new UsageError(`Unknown option "${argv[i]}"`);
    if (value === undefined) {
      if (i + 1 >= argv.length) throw new UsageError(`${flag} needs a value`);
      value = argv[++i];
    }
    FLAGS[flag](options, value);
  }
  const unknown = [...(options.tools ?? []), ...options.excludeTools].filter((name) => !toolNames.includes(name));
  if (unknown.length) throw new UsageError(`No such tool: ${unknown.join(', ')}. The tools are: ${toolNames.join(', ')}`);
  return options;
}

// The tools served, in the description's order.
export function servedTools(toolNames, options) {
  const wanted = options.tools ? new Set(options.tools) : null;
  const excluded = new Set(options.excludeTools);
  return toolNames.filter((name) => (!wanted || wanted.has(name)) && !excluded.has(name));
}
