// tools.d.ts: one typed method per tool for the Desk class, rendered from the tool description.

function tsType(schema) {
  const types = [schema.type ?? 'unknown'].flat();
  return types.map((type) => {
    if (schema.enum && types.length === 1) return schema.enum.map((v) => JSON.stringify(v)).join(' | ');
    switch (type) {
      case 'integer': case 'number': return 'number';
      case 'string': return 'string';
      case 'boolean': return 'boolean';
      case 'null': return 'null';
      case 'array': return `Array<${schema.items ? tsType(schema.items) : 'unknown'}>`;
      case 'object': {
        if (!schema.properties) return 'Record<string, unknown>';
        const required = new Set(schema.required ?? []);
        const keys = Object.entries(schema.properties).map(([k, sub]) => `${k}${required.has(k) ? '' : '?'}: ${tsType(sub)}`);
        return `{ ${keys.join('; ')} }`;
      }
      default: return 'unknown';
    }
  }).join(' | ');
}

function pascal(name) {
  return name.replace(/(^|_)([a-z])/g, (_, __, c) => c.toUpperCase());
}

export function renderTypes(description, methodName) {
  const lines = ['// Generated from protocol/tools.json by scripts/generate.js; edit those, not this file.', ''];
  const methods = [];
  for (const tool of description.tools) {
    const type = pascal(tool.name);
    const required = new Set(tool.required);
    const args = Object.entries(tool.args).map(([k, a]) => `  /** ${a.description ?? ''} */\n  ${k}${required.has(k) ? '' : '?'}: ${tsType(a)};`);
    lines.push(`export interface ${type}Args {`, ...args, '}', `export type ${type}Result = ${tsType(tool.result)};`, '');
    const optional = required.size ? '' : '?';
    methods.push(`  /** ${tool.description} */`, `  ${methodName(tool.name)}(args${optional}: ${type}Args): Promise<${type}Result>;`);
  }
  lines.push('export interface DeskTools {', ...methods, '}', '');
  return lines.join('\n');
}
