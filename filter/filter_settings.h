#pragma once
// The filter settings record: the user's choices for the denoise filter in one fixed-size,
// byte-exact record. It is copied and hashed as a whole, so every field sits at a fixed
// offset and every byte not named here is reserved (zero in both default records).
#include <cstddef>
#include <cstdint>

namespace orvo {

// Frequency levels of the per-level arrays.
constexpr int kFilterLevelCount = 5;
// levelAmounts[3] and levelAmounts[4] are the very-low and ultra-low frequency levels.
constexpr int kVeryLowFrequencyLevel = 3;
constexpr int kUltraLowFrequencyLevel = 4;
constexpr size_t kFilterSettingsSize = 2828;

struct FilterSettings {
    uint8_t spatialEnabled;             // 0: "Spatial Filter:"
    uint8_t reserved1[3];
    float spatialAmount;                // 4
    float levelWeightsA[5];             // 8: level weights A, frequency levels 0..4
    float levelAmounts[5];              // 28: level amounts 0..4 (see veryLowFrequencies())
    float channelWeightsA[3];           // 48
    float channelWeightsB[3];           // 60
    uint8_t artifactRemoval;            // 72: "Artifact Removal:"
    uint8_t reserved73[3];
    float artifactStrength[2];          // 76: artifact strengths 0 and 1
    float artifactWeights[3];           // 84: artifact weights of parameter positions 0..2
    uint8_t edgeSmoothing;              // 96: "Edge Smoothing:"
    uint8_t reserved97[3];
    float edgeSmoothingValues[3];       // 100
    uint8_t detailRecovery;             // 112: "Detail Recovery:"
    uint8_t reserved113[3];
    float detailRecoveryAmount;         // 116
    uint8_t reserved120[8];
    float detailScale;                  // 128
    float detailScales[3];              // 132: detail scales of positions 0..2
    uint8_t sharpening;                 // 144: "Sharpening:"
    uint8_t sharpeningVariant;          // 145: copied into the channel parameter blocks
    uint8_t reserved146[2];
    float sharpeningChannelWeights[3];  // 148
    float sharpeningAmounts[3];         // 160: sharpening amounts of positions 0..2
    uint8_t flagBytes172[32];           // 172: not read by the engine
    uint8_t flagByte204;                // 204: not read by the engine
    uint8_t temporalEnabled;            // 205: "Temporal Filter:"
    uint8_t reserved206[2];
    int32_t temporalRadius;             // 208: "Radius:"
    float temporalThreshold;            // 212
    uint8_t trackNoiseLevel;            // 216
    uint8_t dustAndScratches;           // 217: "Dust and Scratches:"
    uint8_t reserved218[2];
    int32_t dustMode;                   // 220: 1 "Aggressive", else "Normal"
    float dustThreshold;                // 224
    uint8_t reserved228[4];
    int32_t repeatRateAuto;             // 232: 1 "Auto"
    float repeatRate;                   // 236: share of non-repeated frames
    uint8_t flagBytes240[17];           // 240..256: not read by the engine
    uint8_t reserved257[3];
    int32_t spatialQuality;             // 260: 0..2, "Quality Mode:"
    uint8_t reserved264[4];
    uint8_t mixWithOriginal;            // 268: "Mix with Original:"
    uint8_t reserved269[3];
    float mixFactors[4];                // 272: overall, luminance, two colour channels
    uint8_t flagBytes288[8];            // 288: not read by the engine
    float neighbourWeightScale;         // 296
    float dustWeightScale;              // 300
    int32_t temporalQuality;            // 304: 0..1
    uint8_t reserved308[10];
    uint8_t vectorSmoothing;            // 318: "Jitter Filtration:" ("Extended" when set)
    uint8_t reserved319;
    float temporalBlock[4];             // 320
    float temporalBlockValue;           // 336
    int32_t sharpeningModes[3];         // 340: copied into the channel parameter blocks
    float temporalAmount;               // 352
    float gainMatchLimit;               // 356
    int32_t temporalChannelMode;        // 360: 0..2
    uint8_t reserved364[412];
    char tag[4];                        // 776: "50d" and a zero byte, carried, never read
    uint8_t reserved780[2048];

    // The very-low and ultra-low frequency levels (bytes 40 and 44).
    float& veryLowFrequencies() { return levelAmounts[kVeryLowFrequencyLevel]; }
    float veryLowFrequencies() const { return levelAmounts[kVeryLowFrequencyLevel]; }
    float& ultraLowFrequencies() { return levelAmounts[kUltraLowFrequencyLevel]; }
    float ultraLowFrequencies() const { return levelAmounts[kUltraLowFrequencyLevel]; }
};

static_assert(sizeof(FilterSettings) == kFilterSettingsSize);
static_assert(alignof(FilterSettings) == 4);
static_assert(offsetof(FilterSettings, spatialAmount) == 4);
static_assert(offsetof(FilterSettings, levelWeightsA) == 8);
static_assert(offsetof(FilterSettings, levelAmounts) == 28);
static_assert(offsetof(FilterSettings, levelAmounts) + 4 * kVeryLowFrequencyLevel == 40);
static_assert(offsetof(FilterSettings, levelAmounts) + 4 * kUltraLowFrequencyLevel == 44);
static_assert(offsetof(FilterSettings, channelWeightsA) == 48);
static_assert(offsetof(FilterSettings, channelWeightsB) == 60);
static_assert(offsetof(FilterSettings, artifactRemoval) == 72);
static_assert(offsetof(FilterSettings, artifactStrength) == 76);
static_assert(offsetof(FilterSettings, artifactWeights) == 84);
static_assert(offsetof(FilterSettings, edgeSmoothing) == 96);
static_assert(offsetof(FilterSettings, edgeSmoothingValues) == 100);
static_assert(offsetof(FilterSettings, detailRecovery) == 112);
static_assert(offsetof(FilterSettings, detailRecoveryAmount) == 116);
static_assert(offsetof(FilterSettings, detailScale) == 128);
static_assert(offsetof(FilterSettings, detailScales) == 132);
static_assert(offsetof(FilterSettings, sharpening) == 144);
static_assert(offsetof(FilterSettings, sharpeningVariant) == 145);
static_assert(offsetof(FilterSettings, sharpeningChannelWeights) == 148);
static_assert(offsetof(FilterSettings, sharpeningAmounts) == 160);
static_assert(offsetof(FilterSettings, flagBytes172) == 172);
static_assert(offsetof(FilterSettings, flagByte204) == 204);
static_assert(offsetof(FilterSettings, temporalEnabled) == 205);
static_assert(offsetof(FilterSettings, temporalRadius) == 208);
static_assert(offsetof(FilterSettings, temporalThreshold) == 212);
static_assert(offsetof(FilterSettings, trackNoiseLevel) == 216);
static_assert(offsetof(FilterSettings, dustAndScratches) == 217);
static_assert(offsetof(FilterSettings, dustMode) == 220);
static_assert(offsetof(FilterSettings, dustThreshold) == 224);
static_assert(offsetof(FilterSettings, repeatRateAuto) == 232);
static_assert(offsetof(FilterSettings, repeatRate) == 236);
static_assert(offsetof(FilterSettings, flagBytes240) == 240);
static_assert(offsetof(FilterSettings, spatialQuality) == 260);
static_assert(offsetof(FilterSettings, mixWithOriginal) == 268);
static_assert(offsetof(FilterSettings, mixFactors) == 272);
static_assert(offsetof(FilterSettings, flagBytes288) == 288);
static_assert(offsetof(FilterSettings, neighbourWeightScale) == 296);
static_assert(offsetof(FilterSettings, dustWeightScale) == 300);
static_assert(offsetof(FilterSettings, temporalQuality) == 304);
static_assert(offsetof(FilterSettings, vectorSmoothing) == 318);
static_assert(offsetof(FilterSettings, temporalBlock) == 320);
static_assert(offsetof(FilterSettings, temporalBlockValue) == 336);
static_assert(offsetof(FilterSettings, sharpeningModes) == 340);
static_assert(offsetof(FilterSettings, temporalAmount) == 352);
static_assert(offsetof(FilterSettings, gainMatchLimit) == 356);
static_assert(offsetof(FilterSettings, temporalChannelMode) == 360);
static_assert(offsetof(FilterSettings, reserved364) == 364);
static_assert(offsetof(FilterSettings, tag) == 776);
static_assert(offsetof(FilterSettings, reserved780) == 780);

// The default record of the still-image benchmark.
const FilterSettings& stillFilterDefaults();
// The default record of the video benchmark.
const FilterSettings& videoFilterDefaults();

}  // namespace orvo
