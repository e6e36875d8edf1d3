// Splits a byte stream into lines without their line ending. Bytes are gathered until the line
// feed, so a multi-byte character split across chunks is decoded whole.
export function onLines(stream, handle) {
  let pending = [];
  stream.on('data', (chunk) => {
    let start = 0;
    for (let at = chunk.indexOf(10); at !== -1; at = chunk.indexOf(10, start)) {
      pending.push(chunk.subarray(start, at));
      let line = Buffer.concat(pending).toString('utf8');
      if (line.endsWith('\r')) line = line.slice(0, -1);
      pending = [];
      start = at + 1;
      handle(line);
    }
    if (start < chunk.length) pending.push(chunk.subarray(start));
  });
}
