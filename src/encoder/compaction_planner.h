// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pdf417 {

// The modes the planner may choose between: every mode, with the byte shift
// inside text, or text alone (its four sub-modes, latches and shifts).
enum class PlannerModes { kAll, kTextOnly };

// The fewest data codewords (no length descriptor) that carry `data` from the
// start of a symbol, in text Alpha: a shortest path over the positions of the
// data and the states of the encoder (text sub-mode and whether the last
// codeword is half full, the digits in the current numeric group, the bytes
// in the current byte group). With `out`, appends those codewords too. With
// kTextOnly every byte must be text (IsTextByte).
std::size_t PlanCompaction(std::span<const std::uint8_t> data, PlannerModes modes,
                           std::vector<std::uint16_t>* out);

// The fewest data codewords of every prefix of `data`: costs[i] for the first
// i bytes, costs[0] = 0. Stops after the first prefix that takes more than
// `limit`, so costs.size() - 1 is the longest prefix counted.
void PlanPrefixCosts(std::span<const std::uint8_t> data, PlannerModes modes, std::size_t limit,
                     std::vector<std::size_t>& costs);

}  // namespace pdf417
