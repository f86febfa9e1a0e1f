#pragma once
// The interface through which long-running filter work asks whether to stop.
#include <cstdint>

namespace orvo {

class TerminateNotifier {
public:
    virtual bool cancelRequested(uint64_t value) = 0;
    virtual ~TerminateNotifier() = default;
};

}  // namespace orvo
