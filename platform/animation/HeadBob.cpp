// platform/animation/HeadBob.cpp
#include "platform/animation/HeadBob.h"

#include <cmath>

#include "platform/core/TypeRegistry.h"
#include "platform/math/MathUtil.h"
#include "platform/time/Clock.h"

// Computes camera motion for walking and landing. setup() fixes the rest position and distance
// scale that doHeadBob() uses, and the two phases carry over from one call to the next.
// doBobCycle() instead spreads its work over frames, publishing each step through m_offset.
void CurveControlledBob::describe(TypeBuilder<CurveControlledBob>& t) {
    t.name("CurveControlledBob")
        .field("horizontalBobRange", &CurveControlledBob::horizontalBobRange)
        .field("verticalBobRange", &CurveControlledBob::verticalBobRange)
        .field("verticalToHorizontalRatio", &CurveControlledBob::verticalToHorizontalRatio);
}

void CurveControlledBob::setup(Vec3 cameraRestPosition, float bobBaseInterval) {
    m_origin = cameraRestPosition;
    // Both phase steps divide by this, so a zero or negative interval becomes 1.
    m_interval = bobBaseInterval > 0 ? bobBaseInterval : 1.0f;
    m_cycleX = 0;
    m_cycleY = 0;
}

Vec3 CurveControlledBob::doHeadBob(float speed, float deltaTime) {
    const float x = m_origin.x + horizontalBobRange * std::sin(kPi * m_cycleX);
    const float y = m_origin.y + verticalBobRange * std::sin(kPi * m_cycleY);
    // One horizontal cycle spans two phase units; keep the phases small so float precision holds.
    m_cycleX = repeat(m_cycleX + speed * deltaTime / m_interval, 2.0f);
    // With speed 5, interval 5, ratio 2 and a 0.1 s frame, the horizontal phase moves 0.1 and this
    // one 0.2, giving two vertical waves per horizontal one.
    m_cycleY = repeat(m_cycleY + speed * deltaTime / m_interval * verticalToHorizontalRatio, 2.0f);
    return {x, y, m_origin.z};
}

void LerpControlledBob::describe(TypeBuilder<LerpControlledBob>& t) {
    t.name("LerpControlledBob")
        .field("bobDuration", &LerpControlledBob::bobDuration)
        .field("bobAmount", &LerpControlledBob::bobAmount);
}

Routine LerpControlledBob::doBobCycle(const Clock& clock) {
    // Advances by each frame's scaled time, so the dip freezes while the game is paused.
    float t = 0;
    while (t < bobDuration) {
        m_offset = lerpClamped(0.0f, bobAmount, t / bobDuration);
        co_await nextFrame();
        t += clock.deltaTime();
    }
    t = 0;
    while (t < bobDuration) {
        m_offset = lerpClamped(bobAmount, 0.0f, t / bobDuration);
        co_await nextFrame();
        t += clock.deltaTime();
    }
    // The loop exits before its ratio reaches 1, so the last offset it wrote is still short of
    // zero.
    m_offset = 0;
}
