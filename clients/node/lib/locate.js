// Finds a program of the project: the path given, else one shipped beside this package, else the
// first on PATH. Returns the name alone when nothing is found, so that spawn reports ENOENT.
import { accessSync, constants } from 'node:fs';
import { delimiter, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const packageDir = join(dirname(fileURLToPath(import.meta.url)), '..');

function executable(path) {
  try {
    accessSync(path, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

export function locateProgram(name, given) {
  if (given) return given;
  for (const dir of [packageDir, join(packageDir, 'bin')]) {
    if (executable(join(dir, name))) return join(dir, name);
  }
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    if (dir && executable(join(dir, name))) return join(dir, name);
  }
  return name;
}
