// platform/animation/HeadBob.h — camera bob helpers of a first-person character: the head-bob curve
// that sways the camera with the step cycle, and the short dip after a landing.
#pragma once
#include "platform/core/TypeFwd.h"
#include "platform/math/Vec.h"
#include "platform/time/Routine.h"

class Clock;

/// Sways the camera along a figure of eight as the character moves. The horizontal sway follows
/// sin(π·phase) and the vertical one sin(2π·phase), so the head dips on every step.
struct CurveControlledBob {
    float horizontalBobRange = 0.1f;   ///< metres of sideways sway at the curve's peak
    float verticalBobRange = 0.1f;     ///< metres of vertical sway at the curve's peak
    float verticalToHorizontalRatio = 2.0f;  ///< vertical cycles per horizontal cycle

    static void describe(TypeBuilder<CurveControlledBob>& t);

    /// Remembers the camera's rest position and the distance of one bob cycle.
    void setup(Vec3 cameraRestPosition, float bobBaseInterval);
    /// The camera's local position after advancing the phase by `speed` × `deltaTime`.
    Vec3 doHeadBob(float speed, float deltaTime);

private:
    float m_cycleX = 0;
    float m_cycleY = 0;
    float m_interval = 1;
    Vec3 m_origin;
};

/// A dip of the camera after landing: the offset rises to `bobAmount` and back to 0, each half
/// taking `bobDuration` seconds of scaled time.
struct LerpControlledBob {
    float bobDuration = 0.2f;  ///< seconds of each half of the dip
    float bobAmount = 0.1f;    ///< metres at the bottom of the dip

    static void describe(TypeBuilder<LerpControlledBob>& t);

    float offset() const { return m_offset; }
    /// The dip, as a routine the owner starts on itself.
    Routine doBobCycle(const Clock& clock);

private:
    float m_offset = 0;
};
