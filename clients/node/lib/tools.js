// The machine-readable description of every desk tool (protocol/tools.json), resolved into plain
// JSON Schemas. The MCP server, the generated reference and the shape checks all read it through
// here, so a tool is described once.
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

// A packed copy sits in the package; a checkout reads the repository's own.
export function protocolFile(name) {
  const packed = join(here, '..', name);
  return existsSync(packed) ? packed : join(here, '..', '..', '..', 'protocol', name);
}

export function descriptionPath() {
  return protocolFile('tools.json');
}

// How each tool touches the desktop (protocol/tool-annotations.json), by tool name.
export function loadAnnotations(path = protocolFile('tool-annotations.json')) {
  return JSON.parse(readFileSync(path, 'utf8')).tools;
}

export function loadDescription(path = descriptionPath()) {
  return resolve(JSON.parse(readFileSync(path, 'utf8')));
}

function clone(value) {
  return JSON.parse(JSON.stringify(value));
}

// {"$ref": name, ...more} is the shared entry with `more` laid over it: properties merged,
// required lists joined, any other key replaced.
function expandRef(node, shared) {
  if (!(node.$ref in shared)) throw new Error(`tools.json: unknown $ref "${node.$ref}"`);
  const base = clone(shared[node.$ref]);
  const { $ref, ...more } = node;
  for (const [key, value] of Object.entries(more)) {
    if (key === 'properties') base.properties = { ...base.properties, ...value };
    else if (key === 'required') base.required = [...(base.required ?? []), ...value];
    else base[key] = value;
  }
  return base;
}

function expand(node, shared) {
  if (Array.isArray(node)) {
    return node.flatMap((item) => {
      const out = expand(item, shared);
      // A $ref inside a list of sentences stands for the whole shared list.
      return item && typeof item === 'object' && '$ref' in item && Array.isArray(out) ? out : [out];
    });
  }
  if (!node || typeof node !== 'object') return node;
  if ('$ref' in node) return expand(expandRef(node, shared), shared);
  const out = {};
  for (const [key, value] of Object.entries(node)) {
    if (key === '$windowArgs') Object.assign(out, clone(shared.windowArgs));
    else out[key] = expand(value, shared);
  }
  return out;
}

function resolve(description) {
  const shared = description.shared ?? {};
  const tools = description.tools.map((tool) => {
    const resolved = expand(tool, shared);
    if (tool.args && '$windowArgs' in tool.args) resolved.errors = [...resolved.errors, ...shared.windowErrors];
    resolved.errors = [...new Set(resolved.errors)];
    resolved.required ??= [];
    return resolved;
  });
  return {
    program: description.program,
    conventions: description.conventions,
    agentNotes: description.agentNotes ?? [],
    manuals: description.manuals ?? {},
    errors: description.errors,
    tools,
  };
}

// The JSON Schema of a tool's arguments. Arguments only the host can know (its own pid) are left
// out when `forAgents` is set: an agent cannot fill them in.
export function argumentSchema(tool, { forAgents = false } = {}) {
  const properties = {};
  for (const [name, arg] of Object.entries(tool.args)) {
    if (forAgents && arg.host) continue;
    const { host, ...schema } = arg;
    properties[name] = schema;
  }
  const schema = { type: 'object', properties };
  const required = tool.required.filter((name) => name in properties);
  if (required.length) schema.required = required;
  return schema;
}

function typeOf(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'array';
  if (typeof value === 'number') return Number.isInteger(value) ? 'integer' : 'number';
  return typeof value;
}

// Checks a value against the small part of JSON Schema the description uses (type, enum,
// required, properties, items). Returns the list of problems, each naming where it is.
export function shapeProblems(value, schema, at = 'result') {
  const types = [schema.type ?? []].flat();
  const actual = typeOf(value);
  if (types.length && !types.includes(actual) && !(actual === 'integer' && types.includes('number'))) {
    return [`${at} is ${actual}, expected ${types.join(' or ')}`];
  }
  const problems = [];
  if (schema.enum && !schema.enum.includes(value)) problems.push(`${at} is ${JSON.stringify(value)}, expected one of ${JSON.stringify(schema.enum)}`);
  if (actual === 'object') {
    for (const key of schema.required ?? []) if (!(key in value)) problems.push(`${at} lacks "${key}"`);
    for (const [key, sub] of Object.entries(schema.properties ?? {})) {
      if (key in value) problems.push(...shapeProblems(value[key], sub, `${at}.${key}`));
    }
  }
  if (actual === 'array' && schema.items) value.forEach((item, i) => problems.push(...shapeProblems(item, schema.items, `${at}[${i}]`)));
  return problems;
}

// snake_case tool name → the client's method name.
export function methodName(tool) {
  return tool.replace(/_([a-z])/g, (_, letter) => letter.toUpperCase());
}
