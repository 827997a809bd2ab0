// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// bwip-js's MicroPDF417 modules for each line of stdin, "<columns> <data in
// hex>": one line of 0 and 1 a row, then an empty line; "error" when it
// refuses the data.
const bwipjs = require('bwip-js');
const input = require('fs').readFileSync(0, 'latin1').split('\n').filter((l) => l.length > 0);
for (const line of input) {
  const [columns, hex] = line.split(' ');
  const text = Buffer.from(hex || '', 'hex').toString('latin1');
  try {
    const [symbol] = bwipjs.raw('micropdf417', text, { columns: Number(columns), binarytext: true });
    const rows = symbol.pixs.length / symbol.pixx;
    for (let y = 0; y < rows; ++y) console.log(symbol.pixs.slice(y * symbol.pixx, (y + 1) * symbol.pixx).join(''));
  } catch (e) {
    console.log('error');
  }
  console.log('');
}
