// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/micro_dimensions.h"

namespace pdf417 {

// Columns, rows, error-correction codewords, then the left, centre and right
// row address patterns and the cluster of the top row (ISO/IEC 24728, the
// version table and the row address start tables).
constexpr std::array<MicroSize, kMicroSizeCount> kMicroSizes = {{
    {1, 11, 7, 1, 0, 9, 0},     {1, 14, 7, 8, 0, 8, 1},     {1, 17, 7, 36, 0, 36, 2},
    {1, 20, 8, 19, 0, 19, 0},   {1, 24, 8, 9, 0, 17, 2},    {1, 28, 8, 25, 0, 33, 0},
    {2, 8, 8, 1, 0, 1, 0},      {2, 11, 9, 1, 0, 9, 0},     {2, 14, 9, 8, 0, 8, 1},
    {2, 17, 10, 36, 0, 36, 2},  {2, 20, 11, 19, 0, 19, 0},  {2, 23, 13, 9, 0, 17, 2},
    {2, 26, 15, 27, 0, 35, 2},  {3, 6, 12, 1, 1, 1, 0},     {3, 8, 14, 7, 7, 7, 0},
    {3, 10, 16, 15, 15, 15, 2}, {3, 12, 18, 25, 25, 25, 0}, {3, 15, 21, 37, 37, 37, 0},
    {3, 20, 26, 1, 17, 33, 0},  {3, 26, 32, 1, 9, 17, 0},   {3, 32, 38, 21, 29, 37, 2},
    {3, 38, 44, 15, 31, 47, 2}, {3, 44, 50, 1, 25, 49, 0},  {4, 4, 8, 47, 19, 43, 1},
    {4, 6, 12, 1, 1, 1, 0},     {4, 8, 14, 7, 7, 7, 0},     {4, 10, 16, 15, 15, 15, 2},
    {4, 12, 18, 25, 25, 25, 0}, {4, 15, 21, 37, 37, 37, 0}, {4, 20, 26, 1, 17, 33, 0},
    {4, 26, 32, 1, 9, 17, 0},   {4, 32, 38, 21, 29, 37, 2}, {4, 38, 44, 15, 31, 47, 2},
    {4, 44, 50, 1, 25, 49, 0},
}};

const MicroSize* FindMicroSize(int columns, int rows) {
  for (const MicroSize& size : kMicroSizes) {
    if (size.columns == columns && size.rows == rows) return &size;
  }
  return nullptr;
}

const MicroSize* ChooseMicroSize(int dataCodewords, int columns, int rows, double rowHeightModules) {
  const MicroSize* best = nullptr;
  double bestArea = 0;
  for (const MicroSize& size : kMicroSizes) {
    if ((columns > 0 && size.columns != columns) || (rows > 0 && size.rows != rows)) continue;
    if (size.DataCodewords() < dataCodewords) continue;
    const double area = MicroRowModules(size.columns) * size.rows * rowHeightModules;
    // Of two as large, the one with fewer codewords: less to print and read.
    if (!best || area < bestArea || (area == bestArea && size.Codewords() < best->Codewords())) {
      best = &size;
      bestArea = area;
    }
  }
  return best;
}

}  // namespace pdf417
