// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "output/output_records.h"
#include "support/decode.h"

namespace pdf417::testing {

// Independent programs that read a metafile and draw it, one pixel a logical
// unit. Each is found when the tests are configured; a reader that is not
// installed has an empty program path and its cases are skipped.
struct MetafileReader {
  const char* name;
  // True when the reader draws exactly what GDI draws; false when it is known
  // to draw bars a pixel wider, so only its decoding is checked.
  bool exact;
  // True when it strokes lines as vectors, half over each of two pixel rows, so
  // the frame's band along the border cannot match pixel for pixel.
  bool strokesLines;
  std::vector<std::string> programs;  // all must be installed
  // Draws `file`, a picture of width x height units, as a grey picture, with
  // scratch files in `dir`; `errors` gets what the programs said on standard
  // error, or why they failed.
  bool (*draw)(const std::string& file, int width, int height, const std::string& dir,
               GreyImage& image, std::string& errors);
};

const std::vector<MetafileReader>& WmfReaders();
const std::vector<MetafileReader>& EmfReaders();

// Pixels that differ in being nearer black or white, outside a band of
// `border` pixels along the image's edges; "" when there are none.
std::string DifferencesFrom(const GreyImage& expected, const GreyImage& actual, int border);

// Writes the records' symbol as a file of one format.
using SaveFunction = bool (*)(SymbolRecords&, const Colors&, std::int32_t, const char*);

// For all four orientations, the compact form and both frames: saves the
// symbol with `save` and as a BMP, has each installed reader draw the file,
// and expects no word on standard error, the picture of the BMP pixel for
// pixel where the reader is exact (outside the frame's band where it strokes
// lines as vectors), and the message decoded by zxing-cpp from every picture.
// Skips when no reader is installed.
void ExpectReadersDrawTheBmp(const std::vector<MetafileReader>& readers, const char* extension,
                             SaveFunction save);

}  // namespace pdf417::testing
