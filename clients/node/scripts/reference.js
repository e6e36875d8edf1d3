// docs/protocol.md: the reference a host developer reads, rendered from the tool description.

// A result schema as a compact shape: {"x": integer, "note"?: string}.
export function shape(schema, indent = '') {
  const types = [schema.type ?? 'any'].flat();
  const parts = types.map((type) => {
    if (type === 'object' && schema.properties) {
      const required = new Set(schema.required ?? []);
      const inner = indent + '  ';
      const keys = Object.entries(schema.properties).map(([key, sub]) =>
        `${inner}"${key}"${required.has(key) ? '' : '?'}: ${shape(sub, inner)}`);
      return `{\n${keys.join(',\n')}\n${indent}}`;
    }
    if (type === 'array' && schema.items) return `[${shape(schema.items, indent)}, …]`;
    if (schema.enum && types.length === 1) return schema.enum.map((v) => JSON.stringify(v)).join(' | ');
    return type;
  });
  return parts.join(' | ');
}

function cell(text) {
  return String(text).replace(/\|/g, '\\|').replace(/\n/g, ' ');
}

function argumentRows(tool) {
  const rows = Object.entries(tool.args).map(([name, arg]) => {
    const type = [arg.type].flat().join(' or ') + (arg.items ? ` of ${arg.items.type}` : '');
    const range = arg.minimum !== undefined ? `${arg.minimum} to ${arg.maximum}` : arg.enum ? arg.enum.join(', ') : '';
    const need = tool.required.includes(name) ? 'required' : arg.default !== undefined ? JSON.stringify(arg.default) : '—';
    return `| \`${name}\` | ${type} | ${cell(need)} | ${cell(range)} | ${cell(arg.description ?? '')} |`;
  });
  if (!rows.length) return ['No arguments.'];
  return ['| argument | type | default | range | meaning |', '|---|---|---|---|---|', ...rows];
}

function toolSection(tool) {
  const example = { id: 1, op: tool.name, args: tool.example.args };
  const lines = [`### ${tool.name}`, '', tool.description, '', ...argumentRows(tool), '',
    'Result:', '', '```', shape(tool.result), '```', ''];
  if (tool.errors.length) lines.push('Errors:', '', ...tool.errors.map((e) => `- \`${e}\``), '');
  if (tool.example.before) {
    lines.push('Example, after ' + tool.example.before.map((b) => `\`${b.op}\``).join(', ') +
      ' (values starting with $ are taken from the reply before):', '');
  } else {
    lines.push('Example:', '');
  }
  lines.push('```', JSON.stringify(example), '```', '');
  return lines;
}

export function renderReference(description) {
  const lines = [
    '# The zandrel-desk protocol',
    '',
    '<!-- Generated from protocol/tools.json by clients/node/scripts/generate.js; edit those, not this file. -->',
    '',
    '`zandrel-desk` reads one JSON request per line on standard input and writes one JSON line per reply on standard output.',
    'It writes `{"ready":true}` once at start, before reading. Started with `--probe-permissions` it prints one line',
    '`{"screenRecording":<bool>,"accessibility":<bool>}` and exits instead.',
    '',
    '- Request: `{"id": <any>, "op": "<tool>", "args": {…}}`. A missing "args" is `{}`; a missing "id" is answered with `null`.',
    '- Reply: `{"id": <the same>, "ok": true, "result": <value>}` or `{"id": <the same>, "ok": false, "error": "<sentence>"}`.',
    '- Empty lines, lines that are not JSON and JSON values other than objects get no reply at all.',
    '- The program exits with status 0 at the end of standard input (after the last reply), or right after a',
    '  `request_permissions` reply whose "restarting" is true.',
    '',
    '## Conventions',
    '',
    ...description.conventions.map((c) => `- ${c}`),
    '',
    '## Errors every tool can give',
    '',
    ...description.errors.map((e) => `- \`${e}\``),
    '',
    'Placeholders in angle brackets are filled with the values received. Sentences that name the operating system or',
    'where to grant a permission are worded for the platform the program runs on.',
    '',
    '## Tools',
    '',
    '| tool | what it does |',
    '|---|---|',
    ...description.tools.map((t) => `| [${t.name}](#${t.name}) | ${cell(t.description.split('. ')[0].replace(/\.$/, ''))}. |`),
    '',
    ...description.tools.flatMap(toolSection),
    '## zandrel-speech',
    '',
    '`zandrel-speech [endpointMs]` listens to the microphone and writes one JSON event per line: `{"ready":true}` once',
    'listening, `{"partial":true,"text":"…"}` for interim text, `{"partial":false,"text":"…"}` once at the end (then it',
    'exits with status 0), or `{"error":"<message for the user>","reason":"<code>"}` (then it exits with status 1).',
    'Reason codes: "speech-permission", "mic-permission", "engine-error", "no-microphone". It ends by itself after',
    '`endpointMs` of silence once something was heard (0 or none: never). Commands on standard input, one per line:',
    '`finish` (stop listening and deliver the final text) and `stop` (exit at once, no final event); end of input is `stop`.',
    '',
  ];
  return lines.join('\n');
}
