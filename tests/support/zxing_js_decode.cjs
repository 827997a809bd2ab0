// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Reads each grey picture (binary PGM) with @zxing/library, a second
// independent reader, and prints one line per picture: the text read, as
// UTF-8 in hexadecimal, or "unreadable" and why. Arguments: PATH=LABEL, with
// LABEL the character set the text is in (a WHATWG encoding label).
//
// The reader passes ECIs over and reads bytes as ISO-8859-1, so each of its
// characters is one byte; those bytes are then read in LABEL.
'use strict';
const fs = require('fs');
const { BinaryBitmap, HybridBinarizer, RGBLuminanceSource, PDF417Reader } = require('@zxing/library');

function readPgm(path) {
  const file = fs.readFileSync(path);
  const header = file.toString('latin1', 0, 64).match(/^P5\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) throw new Error(path + ': not a binary PGM');
  const width = Number(header[1]), height = Number(header[2]);
  return { width, height, pixels: new Uint8ClampedArray(file.subarray(header[0].length, header[0].length + width * height)) };
}

for (const argument of process.argv.slice(2)) {
  const split = argument.lastIndexOf('=');
  const path = argument.slice(0, split), label = argument.slice(split + 1);
  const { width, height, pixels } = readPgm(path);
  try {
    const source = new RGBLuminanceSource(pixels, width, height);
    const result = new PDF417Reader().decode(new BinaryBitmap(new HybridBinarizer(source)));
    const text = result.getText();
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
      const code = text.charCodeAt(i);
      if (code > 255) throw new Error('a character past one byte: ' + code);
      bytes[i] = code;
    }
    const read = new TextDecoder(label, { fatal: true }).decode(bytes);
    console.log(Buffer.from(read, 'utf8').toString('hex'));
  } catch (error) {
    console.log('unreadable ' + String(error && error.message ? error.message : error).split('\n')[0]);
  }
}
