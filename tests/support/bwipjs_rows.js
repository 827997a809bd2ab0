// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// bwip-js's modules of the symbology named first on the command line
// (micropdf417 or pdf417) for each line of stdin, "<columns> <data in hex>
// [ECI [level]]": one line of 0 and 1 a row, then an empty line; "error"
// when it refuses the data. With an ECI the data goes through bwip-js's
// parse, the ECI as ^ECInnnnnn (parsefnc) and every byte as ^nnn (parse), so
// that no byte reads as syntax.
const bwipjs = require('bwip-js');
const symbology = process.argv[2];
const input = require('fs').readFileSync(0, 'latin1').split('\n').filter((l) => l.length > 0);
for (const line of input) {
  const [columns, hex, eci, level] = line.split(' ');
  let text = Buffer.from(hex || '', 'hex').toString('latin1');
  const options = { columns: Number(columns), binarytext: true };
  if (level !== undefined) options.eclevel = Number(level);
  if (eci !== undefined) {
    const escaped = Array.from(text, (c) => '^' + String(c.charCodeAt(0)).padStart(3, '0')).join('');
    text = '^ECI' + eci.padStart(6, '0') + escaped;
    options.parse = true;
    options.parsefnc = true;
  }
  try {
    const [symbol] = bwipjs.raw(symbology, text, options);
    const rows = symbol.pixs.length / symbol.pixx;
    for (let y = 0; y < rows; ++y) console.log(symbol.pixs.slice(y * symbol.pixx, (y + 1) * symbol.pixx).join(''));
  } catch (e) {
    console.log('error');
  }
  console.log('');
}
