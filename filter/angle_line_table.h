#pragma once
// The digital lines of one direction over a w x h float plane (row step w).
//
// A shallow table (|slope| <= 1) advances one column per step, a steep one one row per
// step. Step s of line j lies at sample lines[j].start + stepOffsets[s]; the steps first ..
// first + count - 1 of a line are exactly its steps inside the plane, and every sample of
// the plane lies on exactly one line. For 0 < angle < pi/2 the lines run down and to the
// right (rows grow downwards), for pi/2 < angle < pi up and to the right.
//
// Directions within 0.01 of the horizontal or the vertical build no lines: their box means
// are the row and column box means. A table used only as a plane geometry (for the row and
// column drivers) needs width and height alone; initAxisTable sets that up cheaply.
#include <cstdint>

namespace orvo {

constexpr int64_t kMaxLineSteps = 512;
constexpr int64_t kMaxLines = 1024;

struct AngleLine {
    int32_t start;  // sample index of step 0 (may lie outside the plane)
    int32_t first;  // first step inside the plane
    int32_t count;  // consecutive steps inside the plane
};

struct AngleLineTable {
    int64_t lineLength = 0;  // steps of a full line: w (shallow) or h (steep)
    int32_t stepOffsets[kMaxLineSteps];
    AngleLine lines[kMaxLines];
    int64_t lineCount = 0;
    int64_t width = 0;
    int64_t height = 0;
    float angle = 0.0f;      // radians, 0 <= angle < pi
    uint8_t horizontal = 0;  // no lines: box means run along rows
    uint8_t vertical = 0;    // no lines: box means run down columns
    int32_t shallow = 0;     // 1: one column per step; 0: one row per step
};

// Clears width, height and angle, then builds the table.
void initAngleLineTable(AngleLineTable& table, int64_t w, int64_t h, float angle);

// Fills every field from w, h and angle (an existing table may be rebuilt). A line longer
// than 512 steps or more than 1,024 lines is a fatal check.
void buildAngleLineTable(AngleLineTable& table, int64_t w, int64_t h, float angle);

// Nothing to release; kept so that every table has a matching end of use.
void destroyAngleLineTable(AngleLineTable& table);

// A horizontal (vertical false) or vertical table of w x h without lines: the geometry
// argument of the plane box means and the row and column drivers.
void initAxisTable(AngleLineTable& table, int64_t w, int64_t h, bool vertical);

}  // namespace orvo
