// The motion compensator is not part of this build yet: no render can make one, so none
// of these is reachable with a live compensator. Each stops with a clear error rather than
// acting on an object that does not exist.
#include "filter/motion_link.h"

#include "runtime/fatal_error.h"

namespace orvo {

namespace {
[[noreturn]] void missingCompensator(uint64_t site) {
    fatalErrorExit("Assertion failed", "the motion compensator is not built into this program", nullptr, 0,
                   0x3C0A9E00u, site);
}
}  // namespace

void destroyMotionCompensator(MotionCompensator* compensator) {
    if (compensator) missingCompensator(1);
}
void clearMotionDeviceFailure(MotionCompensator*) { missingCompensator(2); }
int32_t isMotionCompensatorValid(MotionCompensator*, int32_t) { missingCompensator(3); }
void refreshMotionCompensator(MotionCompensator*, Image&, int32_t) { missingCompensator(4); }

}  // namespace orvo
