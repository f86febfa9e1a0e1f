#pragma once
// Thrown by the tile and region loops of a pass when the engine's cancel query answers
// yes; the pass workers catch it and report failure.
#include <cstdint>

namespace orvo {

enum class ProcessingError : int32_t { Cancelled = 1 };

}  // namespace orvo
