#pragma once
// Block candidate matching of the repeated-pattern stages: the SADs of one block of an 8-bit
// plane against a list of offsets, the best offsets of such a list (optionally keeping the
// picks apart), the best direction sector of a ring, and per-block match lists of a whole
// plane along its best direction sector.
//
// SADs are unsigned 32-bit; kInvalidSad marks a candidate outside the extended image. Match
// lists hold (dx, dy) signed byte pairs; every entry a selection cannot fill receives
// (0, 0), the block itself, so that a list never points outside the plane's border.
#include <cstdint>

#include "image/plane_buffer.h"
#include "temporal/pattern_scale_params.h"

namespace orvo {

struct PatternStageCpu;

constexpr uint32_t kInvalidSad = 0x7FFFFFFF;

// sads[i] = SAD of the c x c block at (x + dx[i], y + dy[i]) against the one at (x, y), for
// candidates inside the image extended by d samples on every side, else kInvalidSad.
// m: the largest |offset| of the list (when the whole square of radius m is valid the
// tests are skipped). The reference block must lie inside the plane's border and d must not
// exceed it (fatal checks).
void blockSadCandidates(const PlaneBuffer& plane, int64_t x, int64_t y, uint32_t* sads, int64_t m, int64_t c,
                        int64_t d, PatternSadKernel sadKernel, PatternSadPairKernel sadPairKernel,
                        const int32_t* dx, const int32_t* dy, int64_t count);

// k offsets into list (2k bytes). e < 2: the k smallest SADs (those below the k-th smallest
// value t in list order, then those equal to t), sumBest = their sum with t standing in for
// missing ones. e >= 2: k greedy picks of the smallest SAD whose cell keeps a Chebyshev
// distance of at least e from every earlier pick (b: the largest |dx|, |dy|). Both:
// sumWorst = the sum of the a largest valid SADs (the a-th largest standing in for missing
// ones).
// The exclusion grid is scratch on the stage's stack.
void selectBestCandidates(PatternStageCpu& stage, const uint32_t* sads, int8_t* list, int64_t k, int64_t a,
                          int64_t b, int64_t e, uint32_t* sumBest, uint32_t* sumWorst, const int32_t* dx,
                          const int32_t* dy, int64_t count);

// Over ring 1 of the scale's offset set: the sector whose k best SADs sum lowest (sectors
// with fewer than 2k valid entries are skipped, the first wins ties) and its k best offsets
// into list. *sector = -1 and list all (0, 0) when no sector qualifies.
void selectBestSector(PatternStageCpu& stage, const uint32_t* sads, int8_t* list, int32_t* sector, int64_t k,
                      const PatternScaleParams& p);

// For every block of the scale's grid: the sector match list (sectorMatchCount - 1 best
// offsets along the best sector, then (0, 0)) and the sector number. Fills the plane's
// borders with N/4 first.
void buildSectorMatchLists(PatternStageCpu& stage, PlaneBuffer& plane, int8_t* const* lists, int32_t* sectors,
                           const PatternScaleParams& p);

}  // namespace orvo
