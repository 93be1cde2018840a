// platform/app/FramePacer.h — holds the window's real-time loop to a frame rate when nothing else
// does (vsync not in force): how long to wait after a frame, from a steady cadence of deadlines.
#pragma once

class FramePacer {
public:
    /// Seconds to wait at `now` (seconds on a steady clock, just after a frame was shown) before
    /// the next frame, at `fps` frames a second; 0 when `fps` is 0 (no limit). Deadlines follow one
    /// another 1/fps apart, so a slow frame is made up by shorter waits after it; after a stall of
    /// more than a frame the cadence starts again from `now` rather than rushing frames out.
    double wait(double now, int fps);

private:
    double m_deadline = -1;  ///< when the next frame may start; below 0 before the first frame
};
