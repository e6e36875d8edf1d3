export { Desk, DeskError, DeskExitError } from './lib/desk.js';
export { Dictation, DictationError } from './lib/dictation.js';
export { loadDescription, argumentSchema } from './lib/tools.js';
