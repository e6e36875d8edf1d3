// The manual pages of the three programs (docs/man/*.1), rendered from the tool description: the
// texts in its "manuals" entry, and for zandrel-desk every tool with its arguments.

// Text with `code` and *placeholder* marks, as roff: bold and italic, with roff's own characters
// escaped and no line starting with a control character.
function roff(text) {
  const escaped = String(text).replace(/\\/g, '\\e').replace(/-/g, '\\-');
  const marked = escaped.replace(/`([^`]*)`/g, '\\fB$1\\fR').replace(/\*([^*]+)\*/g, '\\fI$1\\fR');
  return marked.split('\n').map((line) => (/^[.']/.test(line) ? `\\&${line}` : line)).join('\n');
}

function argumentLines(tool) {
  return Object.entries(tool.args).filter(([, arg]) => !arg.host).flatMap(([name, arg]) => {
    const type = [arg.type].flat().join(' or ');
    const need = tool.required.includes(name) ? 'required' : arg.default !== undefined ? `default ${JSON.stringify(arg.default)}` : 'optional';
    return ['.TP', `.B ${roff(name)}`, roff(`${type}, ${need}. ${arg.description ?? ''}`.trim())];
  });
}

function toolLines(tool) {
  const args = argumentLines(tool);
  return ['.TP', `.B ${roff(tool.name)}`, roff(tool.description), ...(args.length ? ['.RS', ...args, '.RE'] : [])];
}

function page(name, manual, version, extra = []) {
  const lines = [
    `.\\" Generated from protocol/tools.json by clients/node/scripts/generate.js; edit those, not this file.`,
    `.TH ${name.toUpperCase().replace(/-/g, '\\-')} 1 "" "zandrel ${version}" "User Commands"`,
    '.SH NAME', `${roff(name)} \\- ${roff(manual.summary)}`,
    '.SH SYNOPSIS', ...manual.synopsis.flatMap((line, i) => (i ? ['.br', roff(line)] : [roff(line)])),
    '.SH DESCRIPTION', ...manual.description.flatMap((text, i) => (i ? ['.PP', roff(text)] : [roff(text)])),
    ...extra,
    '.SH EXIT STATUS', ...manual.exitStatus.flatMap((text, i) => (i ? ['.br', roff(text)] : [roff(text)])),
  ];
  if (manual.environment.length) lines.push('.SH ENVIRONMENT', ...manual.environment.flatMap(([key, text]) => ['.TP', `.B ${roff(key)}`, roff(text)]));
  if (manual.files.length) lines.push('.SH FILES', ...manual.files.flatMap(([key, text]) => ['.TP', `.B ${roff(key)}`, roff(text)]));
  const others = ['zandrel-desk', 'zandrel-speech', 'zandrel-open'].filter((other) => other !== name);
  lines.push('.SH SEE ALSO', others.map((other) => `.BR ${other} (1)`).join(',\n'));
  return lines.join('\n') + '\n';
}

// {program name: page text}
export function renderManPages(description, version) {
  const manuals = description.manuals;
  const desk = [
    '.SH CONVENTIONS', ...description.conventions.flatMap((text, i) => (i ? ['.PP', roff(text)] : [roff(text)])),
    '.SH TOOLS', ...description.tools.flatMap(toolLines),
    '.SH ERRORS', roff('Errors every tool can give (placeholders in angle brackets are filled with the values received):'),
    ...description.errors.flatMap((text) => ['.IP \\(bu 2', roff(text)]),
  ];
  return {
    'zandrel-desk': page('zandrel-desk', manuals['zandrel-desk'], version, desk),
    'zandrel-speech': page('zandrel-speech', manuals['zandrel-speech'], version),
    'zandrel-open': page('zandrel-open', manuals['zandrel-open'], version),
  };
}
