// platform/time/Clock.cpp
#include "platform/time/Clock.h"

#include <algorithm>
#include <cmath>

void Clock::setFixedDeltaTime(float seconds) {
    // A zero or negative step would make the physics loop spin forever.
    m_fixedDeltaTime = std::max(seconds, 0.0001f);
}

void Clock::setTimeScale(float scale) {
    m_timeScale = (std::isfinite(scale) && scale > 0) ? scale : 0.0f;
}

void Clock::beginFrame(float realSeconds) {
    if (!std::isfinite(realSeconds) || realSeconds < 0) realSeconds = 0;
    realSeconds = std::min(realSeconds, maximumDeltaTime);
    ++m_frameCount;
    m_unscaledDeltaTime = realSeconds;
    m_unscaledTime += realSeconds;
    m_deltaTime = realSeconds * m_timeScale;
    m_time += m_deltaTime;
    if (m_timeScale == 0) {
        m_smoothDeltaTime = 0;
        m_smoothPrimed = false;
    } else if (!m_smoothPrimed) {
        m_smoothDeltaTime = m_deltaTime;
        m_smoothPrimed = true;
    } else {
        m_smoothDeltaTime += (m_deltaTime - m_smoothDeltaTime) * 0.2f;
    }
}

bool Clock::nextFixedStep() {
    // A tiny tolerance keeps 0.02 steps on 1/60 frames from losing a step to rounding.
    if (m_timeScale == 0) return false;
    if (m_fixedTime + m_fixedDeltaTime > m_time + 1e-7) return false;
    m_fixedTime += m_fixedDeltaTime;
    return true;
}
