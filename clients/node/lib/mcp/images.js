// Keeps an image result within the size many agent clients accept for one tool result. A screenshot
// is taken again at a smaller size, so the tool server's own mapping from image pixels to the
// screen stays exact; a zoom (whose area cannot be asked for smaller) is encoded again at a lower
// JPEG quality with the same pixels, so its mapping does not change either.
import jpeg from 'jpeg-js';

const QUALITIES = [60, 45, 30, 20];
const SHOT_TRIES = 4;

function base64Bytes(result) {
  return result.image.length;
}

// The largest the base64 image may be once the rest of the MCP result (text mirror, structured
// copy) has its share.
function imageBudget(result, limitBytes) {
  const { image, ...rest } = result;
  return limitBytes - 3 * JSON.stringify(rest).length - 2048;
}

async function smallerScreenshot(result, args, desk, budget) {
  let current = result;
  for (let i = 0; i < SHOT_TRIES && base64Bytes(current) > budget; i++) {
    const factor = Math.sqrt(budget / base64Bytes(current)) * 0.92;
    const maxWidth = Math.max(64, Math.floor(current.width * factor));
    const maxHeight = Math.max(64, Math.floor(current.height * factor));
    current = await desk.call('screenshot', { ...args, maxWidth, maxHeight });
  }
  return current;
}

function lowerQuality(result, budget) {
  const pixels = jpeg.decode(Buffer.from(result.image, 'base64'), { useTArray: true, maxMemoryUsageInMB: 256 });
  for (const quality of QUALITIES) {
    const image = jpeg.encode(pixels, quality).data.toString('base64');
    if (image.length <= budget || quality === QUALITIES.at(-1)) return { result: { ...result, image }, quality };
  }
}

// Resolves to {result, note}: the result itself when it fits, else a smaller one and a sentence
// saying what was done and what the pixels now mean.
export async function fitImage(result, tool, args, desk, limitBytes) {
  const budget = imageBudget(result, limitBytes);
  if (base64Bytes(result) <= budget) return { result, note: null };
  const limit = `to keep the result under ${limitBytes} bytes`;
  if (tool === 'screenshot') {
    const smaller = await smallerScreenshot(result, args, desk, budget);
    return {
      result: smaller,
      note: `Taken again at ${smaller.width}x${smaller.height} instead of ${result.width}x${result.height} ${limit}; ` +
        `its scale is ${smaller.ocrScale} image pixels per screen pixel, and coordinates of later tools are pixels of this smaller image.`,
    };
  }
  const { result: lighter, quality } = lowerQuality(result, budget);
  return {
    result: lighter,
    note: `Encoded again at JPEG quality ${quality} ${limit}; the pixels and their scale (${result.ocrScale} image pixels per screen pixel) are unchanged.`,
  };
}
