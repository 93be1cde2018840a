// platform/app/FramePacer.cpp
#include "platform/app/FramePacer.h"

#include <algorithm>

double FramePacer::wait(double now, int fps) {
    if (fps <= 0) {
        m_deadline = -1;
        return 0;
    }
    const double interval = 1.0 / double(fps);
    if (m_deadline < 0) m_deadline = now;
    m_deadline += interval;
    // At 50 fps with the deadline moved to 1.02, a frame at 1.03 waits 0 and keeps the cadence;
    // one at 1.05 restarts it.
    if (now > m_deadline + interval) m_deadline = now;
    return std::max(0.0, m_deadline - now);
}
