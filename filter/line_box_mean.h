#pragma once
// Box mean of radius r along the digital lines of an AngleLineTable.
#include <cstdint>

#include "filter/angle_line_table.h"

namespace orvo {

// src and dst are different planes of the table's size. r = 0 copies; a horizontal or
// vertical table runs the row or column box mean (which repeat the edge sample without
// zeroPad). Along oblique lines every output is the mean of the in-plane samples of its
// window: divided by 2r + 1 with zeroPad, by the number of samples in the window otherwise.
void lineBoxMean(const AngleLineTable& table, const float* src, float* dst, int64_t r,
                 bool zeroPad);

}  // namespace orvo
