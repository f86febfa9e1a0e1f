#pragma once
// The calls the engine makes on its motion compensator. The compensator itself belongs to
// the temporal filter; these are the only operations the engine object needs of it.
#include <cstdint>

namespace orvo {

class Image;
class MotionCompensator;

// Destroys a compensator made by the video render.
void destroyMotionCompensator(MotionCompensator* compensator);
struct MotionCompensatorDeleter {
    void operator()(MotionCompensator* compensator) const { destroyMotionCompensator(compensator); }
};
// Clears the compensator's device-failure flag.
void clearMotionDeviceFailure(MotionCompensator* compensator);
// Whether the compensator accepts a frame of this field (1) or not yet (0).
int32_t isMotionCompensatorValid(MotionCompensator* compensator, int32_t field);
// Prepares an arriving frame or field ahead of the render that will read it.
void refreshMotionCompensator(MotionCompensator* compensator, Image& frame, int32_t field);

}  // namespace orvo
