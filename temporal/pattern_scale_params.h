#pragma once
// The constant parameters of the two block scales of the repeated-pattern stages: 16 x 16
// blocks (index 0) and 32 x 32 blocks (index 1), with their kernels, match-list sizes,
// search radii, self-similarity quantiles, per-band thresholds and the neighbourhood
// confirmation of the filter's block weights. The GPU form of the stage reads them too.
#include <cstdint>

namespace orvo {

using PatternSadKernel = uint32_t (*)(const uint8_t* a, const uint8_t* b, int64_t step);
using PatternSadPairKernel = int (*)(const uint8_t* c1, const uint8_t* c2, const uint8_t* ref, int64_t step,
                                     uint32_t* out);
using PatternAccumulateKernel = void (*)(const float* src, int64_t srcStep, float* dst, int64_t dstStep,
                                         const float* weights, float k);
using PatternCopyCellKernel = void (*)(const uint8_t* src, int64_t srcStep, uint8_t* dst, int64_t dstStep);

struct PatternScaleParams {
    int64_t enabled;            // the filter runs this scale when non-zero
    int64_t sectorMatchCount;   // entries of a sector match list (the block itself included)
    int64_t ringMatchCount;     // entries of a ring match list (the block itself included)
    int64_t worstCount;         // largest valid SADs summed for the worst-match mean
    int64_t scale;              // block scale number (1 or 2)
    int64_t sectorSearchRadius; // margin of the ring-1 candidate search
    int64_t ringSearchRadius;   // margin of the ring-2 candidate search
    int64_t blockSize;          // N
    PatternSadKernel sadKernel;
    PatternSadPairKernel sadPairKernel;
    PatternAccumulateKernel accumulateKernel;  // dst += src * weights * k over N x N floats
    PatternCopyCellKernel copyCellKernel;      // N/2 rows of N/2 floats
    int64_t sectorCount;        // direction sectors searched
    int32_t flag;
    float medianLevel;          // quantile of the lower self-similarity measure
    float upperLevel;           // quantile of the upper self-similarity measure
    float lowFactor[5];         // per band: the filter's lower threshold between the measures
    float highFactor[5];        // per band: the filter's upper threshold
    int64_t neighbourRadius;    // radius, in blocks, of the weight confirmation
    int64_t sectorTolerance;    // divisor of the difference of two sector numbers
    int64_t agreementLow;       // agreement count where the confirmation starts
    int64_t agreementHigh;      // agreement count where it is full
    float neighbourLevel;       // neighbourhood mean weight of full confirmation (> 0: runs)
    int64_t scaleIndex;         // selects SADFilterStatics::sets[scaleIndex]
};

extern const PatternScaleParams patternScaleParams[2];

}  // namespace orvo
