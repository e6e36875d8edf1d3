// Compiled by tsc --noEmit only: the declarations must accept what a host writes.
import { Desk, DeskError, Dictation } from '../index.js';

async function host(): Promise<void> {
  const desk = await Desk.start({ path: 'zandrel-desk' });
  const shot = await desk.screenshot({ maxWidth: 800 });
  const width: number = shot.width;
  const windows = await desk.listWindows();
  const title: string | undefined = windows.windows[0]?.title;
  await desk.typeInto({ id: 3, text: 'hello', submit: true });
  await desk.hotkey({ keys: ['ctrl', 'c'] });
  const front = await desk.frontWindow();
  if (front !== null) console.log(front.handle);
  try {
    await desk.click({ x: 1, y: 2, button: 'right' });
  } catch (error) {
    if (error instanceof DeskError) console.log(error.message, error.op, width, title);
  }
  const dictation = new Dictation({ endpointMs: 1500 });
  dictation.on('partial', (text) => console.log(text.length));
  dictation.on('error', (error) => console.log(error.reason));
  await dictation.result;
  await desk.close();
}
void host;
